/*
 * Keeps a material's record in step with the material and applies it again after a reload. One
 * table of settings drives capture, comparison, re-application and the override list, each in a
 * single loop, so a setting's order and its override bit come from that table alone. Collect
 * compares the live material with the record and marks each differing setting as overridden and
 * the record as Toggled. NotifyRefChanged records active-map switches and renames as they happen.
 * Override finds the merged material by path, writes the overridden settings into it and takes the
 * rest from it, and queues the map reactivation that PostOverride carries out.
 */
#include "refanim_kinds/RefAnimMtl.h"

#include <string>

#include "Hold.h"
#include "Interface.h"
#include "Mtl.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/FlagRestore.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/KindChunks.h"

namespace {

// The string resource GetTypeName looks up; when the lookup gives nothing, the class name is used
// instead.
constexpr int kTypeNameString = 257;
// The part id with which a material tells that its active map changed.
constexpr PartID kActiveMapPart = 64;

// Flag mirrors one material flag into a bit of flagBits_, Field copies a multi-bit part of
// mtlFlags into its own byte, and ID and ActiveMap each have their own storage and code path.
enum class SettingKind { Flag, Field, ID, ActiveMap };

struct Setting {
  std::uint16_t bit;
  const wchar_t* label;
  SettingKind kind;
  ULONG mask;          // the material flag, or the field's bits
  int shift;           // of a field
  std::uint8_t flagBit;  // the record's bit for a material flag
};

// The settings in the order the record keeps, compares and writes them.
const Setting kSettings[] = {
    {MTLOVR_SAMPLE_TYPE, L"sampleType, ", SettingKind::Field, 0x1C00, 10, 0},
    {MTLOVR_BACKLIGHT, L"backlight, ", SettingKind::Flag, 0x200, 0, 1},
    {MTLOVR_BACKGROUND, L"background, ", SettingKind::Flag, 0x100, 0, 2},
    {MTLOVR_SAMPLE_UV_TILING, L"sampleUVTiling, ", SettingKind::Field, 0xE000, 13, 0},
    {MTLOVR_VIDEO_COLOR_CHECK, L"videoColorCheck, ", SettingKind::Flag, 0x10000, 0, 4},
    {MTLOVR_ID, L"id, ", SettingKind::ID, 0, 0, 0},
    {MTLOVR_ACTIVE_MAP, L"activeMtlBase, ", SettingKind::ActiveMap, 0, 0, 0},
    {MTLOVR_HARDWARE_DISPLAY, L"hardwareDisplay, ", SettingKind::Flag, 0x40000000, 0, 16},
    {MTLOVR_HD_ENABLED, L"hdEnabled, ", SettingKind::Flag, 0x20000, 0, 32},
    {MTLOVR_MTL_DISPLAY, L"mtlDisplay, ", SettingKind::Flag, 8, 0, 128},
};

// Worked example: with sampleType's mask 0x1C00 and shift 10, mtlFlags holding 0x0C00 gives 3.
// Both field masks span three bits, so the cast to a byte loses nothing.
std::uint8_t FieldOf(Mtl* mtl, const Setting& s) { return static_cast<std::uint8_t>((mtl->mtlFlags & s.mask) >> s.shift); }

// Clears the field's bits, then ORs in the shifted value masked to the field, so a value too wide
// for the field drops its high bits instead of spilling into neighbouring flags: 9 written at
// shift 10 with mask 0x1C00 stores 1.
void WriteField(Mtl* mtl, const Setting& s, std::uint8_t value) {
  mtl->mtlFlags = (mtl->mtlFlags & ~s.mask) | ((static_cast<ULONG>(value) << s.shift) & s.mask);
}

// A read that reports IO_OK but delivers fewer bytes than the value's size becomes IO_ERROR, so a
// truncated chunk is never taken as a whole value.
template <class T>
IOResult ReadBytes(ILoad* iload, T& value) {
  ULONG read = 0;
  IOResult res = iload->Read(&value, sizeof value, &read);
  if (res == IO_OK && read != sizeof value) return IO_ERROR;
  return res;
}

}  // namespace

RefAnimMtl::~RefAnimMtl() { DeleteAllRefsFromMe(); }

// Null when no anim is bound or the bound anim is not a material, so each caller stops on a null
// result.
Mtl* RefAnimMtl::GetMtl() {
  ReferenceTarget* anim = GetAnim();
  return anim && anim->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(anim) : nullptr;
}

// Reference 0 belongs to the base record; every higher index is the active map.
void RefAnimMtl::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 1)
    RefAnim::SetReference(i, rtarg);
  else
    activeMap_ = rtarg;
}

BOOL RefAnimMtl::IsRealDependency(ReferenceTarget* rtarg) {
  // The active map is a real dependency only while the record is Toggled, and only when it is not
  // the bound anim itself.
  if (rtarg && rtarg == activeMap_ && rtarg != GetAnim()) return TestFlag(REFANIM_TOGGLED);
  return RefAnim::IsRealDependency(rtarg);
}

// ---- capture and change tests ----

void RefAnimMtl::Capture(Mtl* mtl) {
  // The record follows the material: nothing here is the user's edit.
  theHold.Suspend();
  ReplaceReference(1, mtl->GetActiveTexmap());
  theHold.Resume();
  for (const Setting& s : kSettings) {
    switch (s.kind) {
      case SettingKind::Flag:
        SetCharFlag(this, &flagBits_, s.flagBit, mtl->TestMtlFlag(s.mask) ? TRUE : FALSE, FALSE);
        break;
      case SettingKind::Field:
        (s.bit == MTLOVR_SAMPLE_TYPE ? sampleType_ : sampleTiling_) = FieldOf(mtl, s);
        break;
      case SettingKind::ID:
        // Only the low byte of the G-buffer id fits in id_, so an id of 300 is kept as 44.
        id_ = static_cast<std::uint8_t>(mtl->GetGBufID() & 0xFF);
        break;
      // Nothing is needed here, because the active map was already taken above as reference 1.
      case SettingKind::ActiveMap:
        break;
    }
  }
}

// Binding a material resets the name and every value to it. Binding a non-material leaves the
// record's values as they were.
void RefAnimMtl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (Mtl* mtl = GetMtl()) {
    name_ = WStr(mtl->GetName());
    Capture(mtl);
  }
}

void RefAnimMtl::Collect(Animatable* root) {
  RefAnim::Collect(root);
  // A new collect starts a new cycle. The load-phase structure message cannot reactivate the map
  // until PostOverride has run again.
  postOverrideDone_ = 0;
  Mtl* mtl = GetMtl();
  if (!mtl) return;
  bool changed = false;
  for (const Setting& s : kSettings) {
    bool differs = false;
    switch (s.kind) {
      case SettingKind::Flag: {
        const bool now = mtl->TestMtlFlag(s.mask) != 0;
        differs = now != (TestCharFlag(&flagBits_, s.flagBit) != 0);
        if (differs) SetCharFlag(this, &flagBits_, s.flagBit, now ? TRUE : FALSE, FALSE);
        break;
      }
      case SettingKind::Field: {
        std::uint8_t& kept = s.bit == MTLOVR_SAMPLE_TYPE ? sampleType_ : sampleTiling_;
        const std::uint8_t now = FieldOf(mtl, s);
        differs = now != kept;
        kept = now;
        break;
      }
      case SettingKind::ID: {
        const ULONG now = mtl->GetGBufID();
        // The full id is compared with the stored byte, so an id above 255 never equals it and is
        // marked overridden on each Collect.
        differs = now != static_cast<ULONG>(id_);
        id_ = static_cast<std::uint8_t>(now & 0xFF);
        break;
      }
      case SettingKind::ActiveMap:
        break;
    }
    // Collect only ever sets override bits. A setting once seen as changed stays overridden even
    // if it later returns to its earlier value.
    if (differs) {
      SetShortFlag(this, &overrideBits_, s.bit, TRUE, FALSE);
      changed = true;
    }
  }
  // Toggled is set only when it is not set yet, so a repeated Collect adds no further flag change.
  if (changed && !TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
}

// ---- the user's edits ----

RefResult RefAnimMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  Mtl* mtl = GetMtl();
  // A Modified or Replaced record keeps the whole material and ignores the material's messages. A
  // record that is not bound to this target ignores them as well.
  if (!mtl || hTarget != GetAnim() || TestFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) return REF_STOP;
  const int phase = GetOperationPhase();
  if (phase == VT_PHASE_NONE) {
    // Outside any load phase, a change on the active-map part outside undo or redo is the user
    // picking another map.
    if (message == REFMSG_CHANGE && partID == kActiveMapPart && !IsUndoOrRedoing()) {
      Texmap* map = mtl->GetActiveTexmap();
      // Only a real switch counts; a repeated message that names the same map sets nothing.
      if (static_cast<ReferenceTarget*>(map) != activeMap_) {
        ReplaceReference(1, map);
        if (!TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
        SetShortFlag(this, &overrideBits_, MTLOVR_ACTIVE_MAP, TRUE, FALSE);
      }
    } else if (message == REFMSG_NODE_NAMECHANGE) {
      const WStr now(mtl->GetName());
      // During an undo or redo the name follows the material without marking the record Renamed.
      if (IsUndoOrRedoing()) {
        name_ = now;
      } else if (now != name_) {
        name_ = now;
        if (!TestFlag(REFANIM_RENAMED)) SetFlag(REFANIM_RENAMED, TRUE, TRUE);
      }
    }
  } else if (phase == VT_PHASE_LOAD && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && postOverrideDone_ == 1) {
    // After PostOverride has run, a structure change in the load phase that left the material
    // showing another map brings the recorded map back.
    if (static_cast<ReferenceTarget*>(mtl->GetActiveTexmap()) != activeMap_) ReactivateMap();
  }
  return REF_STOP;
}

void RefAnimMtl::ReactivateMap() {
  Mtl* mtl = GetMtl();
  // An activation that does not take, and tells of a structure change
  // again, must not start another one from inside this one.
  if (!mtl || reactivating_) return;
  reactivating_ = true;
  Interface* ip = GetCOREInterface();
  if (activeMap_)
    ip->ActivateTexture(static_cast<Texmap*>(activeMap_), mtl, -1);
  else
    ip->DeActivateTexture(mtl->GetActiveTexmap(), mtl, -1);
  reactivating_ = false;
}

// ---- re-application ----

void RefAnimMtl::Override(Animatable* root) {
  // Modified or Replaced records re-insert their own material through the base class; only the
  // plain case patches the merged material.
  if (TestFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  // The base class's recorded path locates the merged anim under root. Without it, or when it is
  // not a material, nothing is applied.
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers) || !found) return;
  if (found->SuperClassID() != MATERIAL_CLASS_ID) return;
  auto* mtl = static_cast<Mtl*>(static_cast<ReferenceTarget*>(found));
  // The recorded name is written only for a Renamed record whose path has more than one step.
  // Otherwise the record takes the merged material's name.
  if (TestFlag(REFANIM_RENAMED) && GetPathSize() > 1)
    mtl->SetName(name_);
  else
    name_ = WStr(mtl->GetName());
  // Only a Toggled record has override bits to honour; an untoggled record captures everything
  // afresh.
  if (TestFlag(REFANIM_TOGGLED)) {
    for (const Setting& s : kSettings) {
      const bool overridden = TestShortFlag(&overrideBits_, s.bit) != 0;
      switch (s.kind) {
        case SettingKind::Flag:
          if (overridden)
            mtl->SetMtlFlag(s.mask, TestCharFlag(&flagBits_, s.flagBit) ? TRUE : FALSE);
          else
            SetCharFlag(this, &flagBits_, s.flagBit, mtl->TestMtlFlag(s.mask) ? TRUE : FALSE, FALSE);
          break;
        case SettingKind::Field: {
          std::uint8_t& kept = s.bit == MTLOVR_SAMPLE_TYPE ? sampleType_ : sampleTiling_;
          if (overridden)
            WriteField(mtl, s, kept);
          else
            kept = FieldOf(mtl, s);
          break;
        }
        case SettingKind::ID:
          if (overridden)
            mtl->SetGBufID(static_cast<ULONG>(id_));
          else
            id_ = static_cast<std::uint8_t>(mtl->GetGBufID() & 0xFF);
          break;
        case SettingKind::ActiveMap:
          if (overridden) {
            // The map cannot be activated yet, so PostOverride does it later through
            // ReactivateMap.
            QueuePostOverride();
          } else {
            // Without undo, as in Capture, because following the merged material is not the user's
            // edit.
            theHold.Suspend();
            ReplaceReference(1, mtl->GetActiveTexmap());
            theHold.Resume();
          }
          break;
      }
    }
  } else {
    Capture(mtl);
  }
  // Calls the base SetAnim and not this class's, which would capture again. That capture would
  // replace reference 1 with the merged material's map and lose a recorded map still waiting for
  // PostOverride.
  RefAnim::SetAnim(mtl);
  FinishOverride(numbers);
}

void RefAnimMtl::PostOverride() {
  ReactivateMap();
  // Set only after the reactivation, so structure messages sent during it find the flag at 0 and
  // do not start another one.
  postOverrideDone_ = 1;
}

// ---- copies, files and texts ----

RefTargetHandle RefAnimMtl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMtl;
  BaseClone(this, copy, remap);
  // The copy keeps the user's overrides: every setting comes along.
  copy->name_ = name_;
  copy->overrideBits_ = overrideBits_;
  copy->flagBits_ = flagBits_;
  copy->sampleType_ = sampleType_;
  copy->sampleTiling_ = sampleTiling_;
  copy->id_ = id_;
  // The map goes through the remap, so a map already cloned in the same operation is shared rather
  // than cloned twice.
  if (activeMap_) copy->ReplaceReference(1, remap.CloneRef(activeMap_));
  return copy;
}

IOResult RefAnimMtl::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  out.String(REFANIM_MTL_CHUNK_NAME, name_);
  // Six bytes: the override bits low byte first, then the flag bits, sample type, sample tiling
  // and id. Load reads the first two back as one 16-bit value.
  const std::uint8_t bytes[6] = {static_cast<std::uint8_t>(overrideBits_ & 0xFF),
                                 static_cast<std::uint8_t>(overrideBits_ >> 8),
                                 flagBits_,
                                 sampleType_,
                                 sampleTiling_,
                                 id_};
  out.Value(REFANIM_MTL_CHUNK_SETTINGS, bytes);
  return out.Result();
}

IOResult RefAnimMtl::Load(ILoad* iload) {
  // A damaged record is reported, not taken as read.
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case REFANIM_MTL_CHUNK_NAME:
        return in->ReadWStringChunk(name_);
      case REFANIM_MTL_CHUNK_SETTINGS: {
        std::uint16_t bits = 0;
        std::uint8_t flags = 0;
        std::uint8_t rest[3] = {};
        IOResult res = ReadBytes(in, bits);
        if (res == IO_OK) res = ReadBytes(in, flags);
        if (res == IO_OK) res = ReadBytes(in, rest);
        // Nothing is assigned unless all six bytes were read, so a short chunk keeps the earlier
        // values and reports the error.
        if (res == IO_OK) {
          overrideBits_ = bits;
          flagBits_ = flags;
          sampleType_ = rest[0];
          sampleTiling_ = rest[1];
          id_ = rest[2];
        }
        return res;
      }
      default:
        // A chunk with any other id is passed over without error.
        return IO_OK;
    }
  });
}

WStr RefAnimMtl::GetDataString() {
  std::wstring text = RefAnim::GetDataString().data();
  text += L"\nMtl overrides: ";
  for (const Setting& s : kSettings)
    if (overrideBits_ & s.bit) text += s.label;
  return WStr(text.c_str());
}

WStr RefAnimMtl::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimMtl");
}

// The loading flag is not used; a record is built the same way in both cases.
void* CreateRefAnimMtlObject(BOOL) { return static_cast<Animatable*>(new RefAnimMtl); }
