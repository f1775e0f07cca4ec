/*
 * Provides the helpers node records use to track modifier stacks. It covers reading and setting a
 * modifier's three enable states as bits, and recognizing a derived object or stack modifier
 * behind a reference. It also implements the RefModifier record with its owned copy of a modifier
 * context. Create and CreatePlaceholder build records, Copy duplicates one with its own context,
 * and Save and Load move State, Name and the context through chunks; Index and Toggles are not
 * saved. VisitModsResetFlag stamps objects with the operation serial so each is handled once per
 * operation.
 */
#include "model/RefModifier.h"

#include "core/AnimPropertyUtils.h"
#include "DerivedObject.h"
#include "SuperClassIds.h"
#include "core/ClassTests.h"
#include "core/OperationState.h"
#include "core/SceneChunks.h"

int ModifierOverrideRunning = 0;

namespace {

constexpr USHORT kStateChunk = 0x0000;
constexpr USHORT kNameChunk = 0x0001;
constexpr USHORT kContextChunk = 0x0002;

// The context chunk holds a transform then a box, as they lie in memory.
constexpr ULONG kTransformBytes = 52;
constexpr ULONG kBoxBytes = 24;
// The asserts tie the raw byte counts to the types that are written and read whole.
static_assert(sizeof(Matrix3) == kTransformBytes);
static_assert(sizeof(Box3) == kBoxBytes);

}  // namespace

// Example: enabled and enabled in render but not in views gives 0x5; a null modifier gives 0.
DWORD GetModifierToggles(Modifier* mod) {
  if (!mod) return 0;
  DWORD bits = 0;
  if (mod->IsEnabled()) bits |= REFMOD_TOGGLE_ENABLED;
  if (mod->IsEnabledInViews()) bits |= REFMOD_TOGGLE_VIEWS;
  if (mod->IsEnabledInRender()) bits |= REFMOD_TOGGLE_RENDER;
  return bits;
}

void SetModifierToggles(Modifier* mod, DWORD toggles) {
  if (!mod) return;
  const bool on = (toggles & REFMOD_TOGGLE_ENABLED) != 0;
  // Only states that differ are switched, so a modifier already matching gets no enable or disable
  // call.
  if (on != (mod->IsEnabled() != FALSE)) on ? mod->EnableMod() : mod->DisableMod();
  const bool views = (toggles & REFMOD_TOGGLE_VIEWS) != 0;
  if (views != (mod->IsEnabledInViews() != FALSE)) views ? mod->EnableModInViews() : mod->DisableModInViews();
  const bool render = (toggles & REFMOD_TOGGLE_RENDER) != 0;
  if (render != (mod->IsEnabledInRender() != FALSE)) render ? mod->EnableModInRender() : mod->DisableModInRender();
}

IDerivedObject* AsDerivedObject(ReferenceTarget* obj) {
  if (!obj || obj->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT));
}

BOOL IsStackModifier(ReferenceTarget* target) {
  if (!target) return FALSE;
  const SClass_ID sc = target->SuperClassID();
  // Both the superclass and the dynamic cast must agree before the target counts as a modifier.
  return (sc == OSM_CLASS_ID || sc == WSM_CLASS_ID) && dynamic_cast<Modifier*>(target) ? TRUE : FALSE;
}

Modifier* TrackedModifierOf(ReferenceTarget* target) {
  if (IDerivedObject* d = AsDerivedObject(target)) return d->NumModifiers() > 0 ? d->GetModifier(0) : nullptr;
  return IsStackModifier(target) ? static_cast<Modifier*>(target) : nullptr;
}

RefModifier* RefModifier::Create(ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  if (!target) return nullptr;
  ::Modifier* mod = TrackedModifierOf(target);
  auto* record = new RefModifier;
  record->Index = index;
  record->State = state;
  if (name)
    record->Name = *name;
  else if (mod)
    record->Name = GetModifierName(mod);
  // Toggles come from the modifier found, and are 0 when the target holds none.
  record->Toggles = GetModifierToggles(mod);
  return record;
}

// Index -1 and the fixed name mark a level boundary, not a modifier; Modifier stays null.
RefModifier* RefModifier::CreatePlaceholder() {
  auto* record = new RefModifier;
  record->Name = REFMOD_PLACEHOLDER_NAME;
  record->Index = -1;
  record->State = REFMOD_STATE_PLACEHOLDER;
  return record;
}

RefModifier* RefModifier::Copy() const {
  auto* copy = new RefModifier;
  copy->Modifier = Modifier;
  copy->State = State;
  copy->Name = Name;
  copy->Index = Index;
  copy->Toggles = Toggles;
  // Goes through SetModContext so the copy owns its own transform and box instead of sharing
  // ContextCopy's.
  if (ContextCopy) copy->SetModContext(ContextCopy);
  return copy;
}

void RefModifier::SetModContext(const ModContext* mc) {
  if (!mc) {
    delete ContextCopy;
    ContextCopy = nullptr;
    return;
  }
  if (!ContextCopy) ContextCopy = new ModContext(new Matrix3(), new Box3(), nullptr);
  // Each part is made when absent, so a stored context with a null tm or box gets one before the
  // copy.
  if (!ContextCopy->tm) ContextCopy->tm = new Matrix3();
  if (!ContextCopy->box) ContextCopy->box = new Box3();
  *ContextCopy->tm = mc->tm ? *mc->tm : Matrix3();
  // Without a source box the stored box stays unchanged, which may be a fresh default one.
  if (mc->box) *ContextCopy->box = *mc->box;
}

BOOL RefModifier::GetModifierAndContext(::Modifier*& mod, ModContext*& mc) {
  mod = nullptr;
  mc = nullptr;
  // A wrapper answers with its own context; ContextCopy is used only for a bare stack modifier.
  if (IDerivedObject* wrapper = AsDerivedObject(Modifier)) {
    if (wrapper->NumModifiers() < 1) return FALSE;
    mod = wrapper->GetModifier(0);
    mc = wrapper->GetModContext(0);
    return mod ? TRUE : FALSE;
  }
  if (!IsStackModifier(Modifier)) return FALSE;
  mod = static_cast<::Modifier*>(Modifier);
  mc = ContextCopy;
  return TRUE;
}

IOResult RefModifier::Save(ISave* isave) const {
  FirstIOError err;
  WriteValueChunk(isave, kStateChunk, State, err);
  WriteStringChunk(isave, kNameChunk, Name, err);
  if (ContextCopy) {
    // A missing part is written as a default value, so the chunk always holds both byte counts.
    const Matrix3 tm = ContextCopy->tm ? *ContextCopy->tm : Matrix3();
    const Box3 box = ContextCopy->box ? *ContextCopy->box : Box3();
    isave->BeginChunk(kContextChunk);
    ULONG written = 0;
    err.Keep(isave->Write(&tm, kTransformBytes, &written));
    err.Keep(isave->Write(&box, kBoxBytes, &written));
    isave->EndChunk();
  }
  return err.Result();
}

IOResult RefModifier::Load(ILoad* iload) {
  // Index and Toggles are not in the file, so they restart at 0 on every load.
  Index = 0;
  Toggles = 0;
  return ReadChunkLevel(iload, [&](USHORT id) -> IOResult {
    ULONG read = 0;
    switch (id) {
      case kStateChunk:
        return iload->Read(&State, sizeof State, &read);
      case kNameChunk:
        return iload->ReadWStringChunk(Name);
      case kContextChunk: {
        // A repeated context chunk replaces the earlier copy instead of leaking it.
        delete ContextCopy;
        ContextCopy = new ModContext(new Matrix3(), new Box3(), nullptr);
        IOResult r = iload->Read(ContextCopy->tm, kTransformBytes, &read);
        if (r == IO_OK) r = iload->Read(ContextCopy->box, kBoxBytes, &read);
        return r;
      }
      default:
        return IO_OK;
    }
  });
}

BOOL VisitModsResetFlag(Animatable* obj) {
  if (!obj) return FALSE;
  const int serial = GetOperationSerial();
  if (auto* mark = static_cast<ModsResetFlag*>(GetAnimProperty(obj, APROP_MODS_RESET_FLAG))) {
    // Already stamped with this operation's serial: FALSE tells the caller to skip the object.
    if (mark->Serial == serial) return FALSE;
    mark->Serial = serial;
    return TRUE;
  }
  // On the first visit the marker is attached carrying the current serial.
  AddAnimProperty(obj, new ModsResetFlag(serial));
  return TRUE;
}
