/*
 * Implements the record of a referenced material on top of RefBase. It holds the material as
 * reference 0 and keeps the file's name for it, the user's override name and a flag word, all
 * saved as chunks. Construction and Update both take the reference, store properties and create
 * RefAnims, and any failure goes through ThrowError, which drops the reference before raising.
 * NotifyRefChanged branches on the operation phase: outside operations it tracks user renames and
 * forwards structure messages to RefBase, and during a load it captures the numbered unique name.
 * ApplyNamePrefix and RecordRename share one rule for the shown name: prefix + "_" + (override
 * name or Name), unless the unprefixed flag is set.
 */
#include "model/RefMaterial.h"

#include <string>

#include "Interface.h"
#include "MaxScript.h"
#include "MtlLib.h"
#include "core/ErrorReport.h"
#include "core/FlagRestore.h"
#include "core/NameUtils.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "core/ValueRestore.h"
#include "model/VantorelRefMessages.h"

namespace {

// Id passed to GetString for the type name; both name getters fall back to "RefMaterial" when it
// yields null.
constexpr int kTypeNameString = 26;

// The material record's own chunks, between the stamp and the entry count.
constexpr USHORT kNameChunk = 0x0009;
constexpr USHORT kFlagsChunk = 0x000A;
// Written only while REFMTL_OVR_NAME is set; Load reads it whenever it is present.
constexpr USHORT kOverrideNameChunk = 0x000B;

}  // namespace

// Leaves Name, Flags and OverrideName empty for Load or Clone to fill.
RefMaterial::RefMaterial(BOOL loading) : RefBase(loading) {}

RefMaterial::RefMaterial(Mtl* material, ReferenceServices* owner) : RefBase(FALSE) {
  Owner = owner;
  try {
    {
      FirstItemScope first(this);
      ReplaceReference(0, material);
    }
    // If the reference did not take, Target stays null and the record keeps no name, properties or
    // RefAnims.
    if (Target) {
      Name = WStr(material->GetName());
      StoreProperties();
      CreateRefAnims();
    }
  } catch (const MAXException& e) {
    ThrowError(material, WStr(L"Error Creating RefMaterial"), &e);
  } catch (...) {
    ThrowError(material, WStr(L"Unknown Error Creating RefMaterial"), nullptr);
  }
}

void RefMaterial::ThrowError(Mtl* material, const WStr& message, const MAXException* exception) {
  WStr text = message + L"\n";
  try {
    // GetDescription may throw on a half-built record; the material's own name then stands in, or
    // "Unknown Name" when there is no material, as in Collect.
    text += GetDescription();
  } catch (...) {
    text += material ? WStr(material->GetName()) : WStr(L"Unknown Name");
  }
  Busy = 0;
  // The material is released before raising, so a failed record holds no reference to it.
  if (Target) DeleteReference(0);
  ThrowErrorText(text, exception);
}

// Any exception from RefBase::Collect is raised again as a RefMaterial error, with no material to
// name.
void RefMaterial::Collect() {
  try {
    RefBase::Collect();
  } catch (const MAXException& e) {
    ThrowError(nullptr, WStr(L"Error Collecting RefMaterial"), &e);
  } catch (...) {
    ThrowError(nullptr, WStr(L"Unknown Error Collecting RefMaterial"), nullptr);
  }
}

void RefMaterial::Update(ReferenceTarget* newTarget) {
  auto* fresh = dynamic_cast<Mtl*>(newTarget);
  // A target that is not a material is ignored, and the record stays on its old material.
  if (!fresh) return;
  BusyScope busy(this);
  try {
    if (Target) {
      // Through the library's own slots, so the library's references to
      // the two materials stay in step.
      MtlBaseLib* library = GetCOREInterface()->GetSceneMtls();
      // Every library slot holding the old material is replaced, not just the first; a null scene
      // library skips the loop.
      for (int k = 0; library && k < library->Count(); ++k)
        if (library->Get(k) == Target) library->Put(k, fresh);
    }
    // The reference swap comes after the library pass, because that pass still needs Target to
    // name the old material.
    ReplaceReference(0, fresh, TRUE);
    // The new material arrives with the file's name, so the user's name is put back before
    // anything else.
    if (Flags & REFMTL_OVR_NAME) ApplyOverrideName();
    RemoveUnusedRefAnims();
    ApplyOverrides();
    // With Busy nonzero, NotifyRefChanged arms no operation end for the sub-anim structure changes
    // that the next steps cause during a load.
    Busy = 1;
    StoreProperties();
    CreateRefAnims();
  } catch (const MAXException& e) {
    ThrowError(fresh, WStr(L"Error Updating RefMaterial"), &e);
  } catch (...) {
    ThrowError(fresh, WStr(L"Unknown Error Updating RefMaterial"), nullptr);
  }
}

void RefMaterial::ApplyOverrideName() {
  if (Mtl* material = GetMaterial()) material->SetName(OverrideName);
}

void RefMaterial::ApplyNamePrefix(WStr prefix) {
  Mtl* material = GetMaterial();
  // An unloaded record has no material to rename.
  if (!material || (Flags & REFMTL_NAME_UNPREFIXED)) return;
  // Example: prefix "lvl" and OverrideName "Brick" give "lvl_Brick"; a null prefix gives "Brick"
  // alone.
  WStr base = (Flags & REFMTL_OVR_NAME) ? OverrideName : Name;
  material->SetName(prefix.isNull() ? base : prefix + L"_" + base);
}

BOOL RefMaterial::CanTransferReference(int i) {
  return i == 0 && GetOperationPhase() != VT_PHASE_NONE ? TRUE : FALSE;
}

// A persistent record always counts as a dependency; otherwise the same test as HoldsForUse
// applies.
BOOL RefMaterial::IsRealDependency(ReferenceTarget* rtarg) {
  if (IsPersistRef()) return TRUE;
  return HoldsForUse(rtarg);
}

BOOL RefMaterial::HoldsForUse(ReferenceTarget* rtarg) {
  if (rtarg && rtarg == Target) {
    // While unloading, saving or duplicating, the material counts as held only with REFMTL_LOC_DEP
    // set; at any other time it always counts.
    if (InUnloadSaveOrDuplicate()) return (Flags & REFMTL_LOC_DEP) ? TRUE : FALSE;
    return TRUE;
  }
  return RefBase::HoldsForUse(rtarg);
}

RefResult RefMaterial::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                        RefMessage message, BOOL propagate) {
  const bool fromMaterial = hTarget && hTarget == Target;
  const int phase = GetOperationPhase();
  // Undo or redo outside an operation: only a structure change of the material rebuilds the
  // sub-anim tree, and nothing propagates.
  if (phase == VT_PHASE_NONE && IsUndoOrRedoing()) {
    if (fromMaterial && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) RebuildSubAnimTree();
    return REF_STOP;
  }
  if (phase == VT_PHASE_NONE) {
    if (!fromMaterial) {
      // This message is a query: partID carries the address of a ReferenceTarget* that receives
      // the material.
      if (message == REFMSG_VT_GET_TARGET && partID) *reinterpret_cast<ReferenceTarget**>(partID) = Target;
      return REF_STOP;
    }
    // A material rename outside any operation is the user's; RecordRename decides whether it
    // changes the override name.
    if (message == REFMSG_NODE_NAMECHANGE) {
      RecordRename();
      return REF_STOP;
    }
    // Only these structure messages reach RefBase; every other message from the material stops
    // here.
    if (message == REFMSG_CONTROLREF_CHANGE || message == REFMSG_SUBANIM_STRUCTURE_CHANGED ||
        message == REFMSG_VT_SUBANIM_STRUCTURE_CHANGED)
      return RefBase::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
    return REF_STOP;
  }
  if (phase == VT_PHASE_LOAD) {
    if (message == REFMSG_VT_MTL_UNIQUE_NAME && GetMaterial()) {
      // The load numbers the name after it gave it the prefix; the override
      // name is kept below the prefix, as a user's prefixed rename is, or
      // the next load would put the prefix on it a second time.
      OverrideName = WStr(GetMaterial()->GetName());
      if (!(Flags & REFMTL_NAME_UNPREFIXED)) StripNamePrefix(GetNamePrefix(), OverrideName);
      SetShortFlag(this, &Flags, REFMTL_OVR_NAME, TRUE, TRUE);
    } else if (fromMaterial && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && !OperationEndArmed && !Busy) {
      ArmOperationEnd();
    }
  }
  // Every path stops the message at the record.
  return REF_STOP;
}

void RefMaterial::RecordRename() {
  Mtl* material = GetMaterial();
  if (!material) return;
  const WStr current(material->GetName());
  // The name goes on the undo stack with the rename: the host's undo and
  // redo give the material the name before and after it, whatever it was
  // named outside the history since, and the record follows them.
  if (Flags & REFMTL_NAME_UNPREFIXED) {
    SetValueWithUndo(this, OverrideName, current, RedoGives::kChangedValue);
    return;
  }
  WStr prefix = GetNamePrefix();
  WStr expected = (Flags & REFMTL_OVR_NAME) ? OverrideName : Name;
  // Example: prefix "lvl" and Name "Brick" with no override give "lvl_Brick"; a material still
  // named that has not been renamed, and nothing changes.
  if (!prefix.isNull()) expected = prefix + L"_" + expected;
  if (current == expected) return;
  // Set only when it is not already set, so a later rename adds no second flag change.
  if (!(Flags & REFMTL_OVR_NAME)) SetShortFlag(this, &Flags, REFMTL_OVR_NAME, TRUE, TRUE);
  WStr name = current;
  const int stripped = StripNamePrefix(prefix, name);
  SetValueWithUndo(this, OverrideName, name, RedoGives::kChangedValue);
  // Whether the override counts as unprefixed follows StripNamePrefix's result, and only when
  // there is a prefix.
  if (!prefix.isNull() && stripped != 0) SetShortFlag(this, &Flags, REFMTL_NAME_UNPREFIXED, TRUE, TRUE);
}

namespace {
// The pointer's value in decimal, used to tell records apart in listings.
WStr AddressText(const void* p) {
  WStr text;
  text.printf(L" - %lld", static_cast<long long>(reinterpret_cast<std::intptr_t>(p)));
  return text;
}
WStr FlagLine(const MCHAR* label, int value) {
  WStr text;
  text.printf(L" - %d", value);
  return WStr(label) + text;
}
}  // namespace

// Flags print as masked values, not booleans: with both set, OverriddenName shows 2 and
// OverriddenLocDep shows 1.
WStr RefMaterial::GetDescription() {
  // Names are data: put into the text, never used as a format.
  return WStr(L"Material Name: ") + Name + AddressText(Target) + L"\n\n" +
         FlagLine(L"\nOverriddenName: ", Flags & REFMTL_OVR_NAME) +
         FlagLine(L"\nOverriddenLocDep: ", Flags & REFMTL_LOC_DEP) + L"\n" + RefBase::GetDescription();
}

// Mode 1 prints the framed long form with flags, and any other mode prints one line; RefBase's
// data follows either way.
void RefMaterial::PrintData(int mode) {
  if (mode == 1) {
    ListenerPrint(WStr(L"\n\n***************************\nRefMaterial: ") + Name + AddressText(Target) + L"\n\n" +
                  FlagLine(L"\nOverriddenName: ", Flags & REFMTL_OVR_NAME) +
                  FlagLine(L"\nOverriddenLocDep: ", Flags & REFMTL_LOC_DEP) + L"\n");
  } else {
    ListenerPrint(WStr(L"\nRefMaterial: ") + Name + AddressText(Target) + L"\n");
  }
  RefBase::PrintData(mode);
}

// An unlocalized request always gives "RefMaterial"; a localized one uses the string resource,
// falling back when it is missing.
void RefMaterial::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kTypeNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"RefMaterial");
}

WStr RefMaterial::GetTypeName() {
  const MCHAR* name = GetString(kTypeNameString);
  return name ? WStr(name) : WStr(L"RefMaterial");
}

// Any set flag counts as an override, including REFMTL_LOC_DEP on its own.
BOOL RefMaterial::HasOverrides() { return RefBase::HasOverrides() || Flags != 0 ? TRUE : FALSE; }

// The loading constructor builds an empty record; BaseClone fills RefBase's part, and the three
// own fields are then copied by hand.
RefTargetHandle RefMaterial::Clone(RemapDir& remap) {
  auto* clone = new RefMaterial(FALSE);
  BaseClone(this, clone, remap);
  clone->Name = Name;
  clone->Flags = Flags;
  clone->OverrideName = OverrideName;
  return clone;
}

// Chunk order is stamp, name, flags, override name (only with REFMTL_OVR_NAME), then RefAnim
// count; FirstIOError keeps the first failure as the result.
IOResult RefMaterial::Save(ISave* isave) {
  FirstIOError err;
  SaveStampChunk(isave, err);
  WriteStringChunk(isave, kNameChunk, Name, err);
  WriteValueChunk(isave, kFlagsChunk, Flags, err);
  if (Flags & REFMTL_OVR_NAME) WriteStringChunk(isave, kOverrideNameChunk, OverrideName, err);
  SaveRefAnimCountChunk(isave, err);
  return err.Result();
}

IOResult RefMaterial::Load(ILoad* iload) {
  // Called once per chunk id; ids not listed are passed over with IO_OK.
  return LoadRecordChunks(iload, [&](USHORT id) -> IOResult {
    ULONG read = 0;
    switch (id) {
      case kNameChunk:
        return iload->ReadWStringChunk(Name);
      case kFlagsChunk:
        return iload->Read(&Flags, sizeof Flags, &read);
      case kOverrideNameChunk:
        return iload->ReadWStringChunk(OverrideName);
      default:
        return IO_OK;
    }
  });
}

// Null unless the record is a RefMaterial, which the class ID check confirms before the static
// cast.
RefMaterial* GetRefMaterialFromMtl(Animatable* material) {
  RefBase* record = GetRefBaseFromAnim(material);
  if (!record || record->ClassID() != REFMATERIAL_CLASS_ID) return nullptr;
  return static_cast<RefMaterial*>(record);
}

void* CreateRefMaterialObject(BOOL loading) {
  // The cast goes through ReferenceTarget so the void* points at the Animatable part, as a caller
  // casting it back to Animatable* needs.
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new RefMaterial(loading)));
}
