/*
 * Records a texture map's name and the low byte of its effects channel id, and writes the settings
 * the user changed into the map found after a reload. SetAnim captures both values. Collect sets
 * Toggled when the id byte has changed. NotifyRefChanged sets Renamed on a name change, and calls
 * MarkUserModified for the edit reports of two map classes. Override hands a modified or replaced
 * record to the base. Otherwise it writes the renamed name and the toggled id into the map found
 * by path, and refreshes the other values from that map. Save and Load keep both values after the
 * base chunks.
 */
#include "refanim_kinds/RefAnimTexmap.h"

#include "Mtl.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/KindChunks.h"

namespace {

constexpr int kTypeNameString = 258;
// A map class that tells of the user's edits with its own message.
constexpr Class_ID kMessagingMapClassID(0x7F9A7B9D, 0x6FCDF00D);
// A map class whose parameter 2 stands for the whole map.
constexpr Class_ID kWholeMapParamClassID(0x8884FF06, 0x9FF5B675);
constexpr ParamID kWholeMapParam = 2;

Texmap* AsTexmap(ReferenceTarget* anim) {
  return anim && anim->SuperClassID() == TEXMAP_CLASS_ID ? static_cast<Texmap*>(anim) : nullptr;
}

// Only bits 0–7 are kept: ids 4 and 260 (0x104) both give 4, so Collect sees no change between
// them.
std::uint8_t IDByte(Texmap* map) { return static_cast<std::uint8_t>(map->GetGBufID() & 0xFF); }

}  // namespace

void RefAnimTexmap::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (Texmap* map = AsTexmap(GetAnim())) {
    name_ = WStr(map->GetName());
    id_ = IDByte(map);
  }
}

void RefAnimTexmap::Collect(Animatable* root) {
  RefAnim::Collect(root);
  Texmap* map = AsTexmap(GetAnim());
  // A missing map or an unchanged byte leaves the record and its flags as they are.
  if (!map || IDByte(map) == id_) return;
  id_ = IDByte(map);
  // The flag is set only on the first change. Later changes update id_ alone.
  if (!TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
}

RefResult RefAnimTexmap::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                          BOOL) {
  Texmap* map = AsTexmap(GetAnim());
  // Every path answers REF_STOP. Messages during an operation phase, or from anything but the
  // recorded map, are ignored.
  if (GetOperationPhase() != VT_PHASE_NONE || !map || hTarget != GetAnim()) return REF_STOP;
  // Once the map is modified or replaced, nothing more is tracked.
  if (TestFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) return REF_STOP;
  if (message == REFMSG_NODE_NAMECHANGE) {
    const WStr now(map->GetName());
    // A rename that is undone or redone only brings name_ up to date and never marks Renamed.
    if (IsUndoOrRedoing()) {
      name_ = now;
    } else if (now != name_) {
      name_ = now;
      if (!TestFlag(REFANIM_RENAMED)) SetFlag(REFANIM_RENAMED, TRUE, TRUE);
    }
  } else if (IsUndoOrRedoing()) {
    return REF_STOP;
  } else if (message == REFMSG_TEXMAP_EDITED && map->ClassID() == kMessagingMapClassID) {
    MarkUserModified();
  } else if (message == REFMSG_CHANGE && map->ClassID() == kWholeMapParamClassID) {
    IParamBlock2* pb = map->NumParamBlocks() > 0 ? map->GetParamBlock(0) : nullptr;
    int tab = -1;
    // Only parameter 2 of the first block counts as an edit of the whole map. A missing block
    // marks nothing.
    if (pb && pb->LastNotifyParamID(tab) == kWholeMapParam) MarkUserModified();
  }
  return REF_STOP;
}

void RefAnimTexmap::Override(Animatable* root) {
  // A modified or replaced map is restored by the base, which ignores the recorded name and id.
  if (TestFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  // If the path lookup fails or finds no texture map, the map is left as it is and FinishOverride
  // is not called.
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers) || !found) return;
  if (found->SuperClassID() != TEXMAP_CLASS_ID) return;
  auto* map = static_cast<Texmap*>(static_cast<ReferenceTarget*>(found));
  // Each value is either written into the reloaded map or refreshed from it, so the record and the
  // map agree afterwards.
  if (TestFlag(REFANIM_RENAMED))
    map->SetName(name_);
  else
    name_ = WStr(map->GetName());
  if (TestFlag(REFANIM_TOGGLED))
    map->SetGBufID(static_cast<ULONG>(id_));
  else
    id_ = IDByte(map);
  // Binds the record to the reloaded map before FinishOverride receives the numbers the path
  // lookup returned.
  RefAnim::SetAnim(map);
  FinishOverride(numbers);
}

RefTargetHandle RefAnimTexmap::Clone(RemapDir& remap) {
  auto* copy = new RefAnimTexmap;
  BaseClone(this, copy, remap);
  // A Toggled copy writes the same id after a reload.
  copy->name_ = name_;
  copy->id_ = id_;
  return copy;
}

IOResult RefAnimTexmap::Save(ISave* isave) {
  KindChunkWriter out(isave);
  // The base chunks are written first, and Load reads them back through REFANIM_CHUNK_BASE.
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  out.String(REFANIM_TEXMAP_CHUNK_NAME, name_);
  out.Value(REFANIM_TEXMAP_CHUNK_ID, id_);
  return out.Result();
}

IOResult RefAnimTexmap::Load(ILoad* iload) {
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case REFANIM_TEXMAP_CHUNK_NAME:
        return in->ReadWStringChunk(name_);
      case REFANIM_TEXMAP_CHUNK_ID: {
        ULONG read = 0;
        std::uint8_t byte = 0;
        // The id is stored as one byte. If the read fails, id_ keeps its earlier value.
        IOResult res = in->Read(&byte, 1, &read);
        if (res == IO_OK) id_ = byte;
        return res;
      }
      default:
        // Unknown chunks are skipped rather than failing the load.
        return IO_OK;
    }
  });
}

WStr RefAnimTexmap::GetTypeName() {
  // Falls back to the class name when the string table has no entry.
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimTexmap");
}

void* CreateRefAnimTexmapObject(BOOL) { return static_cast<Animatable*>(new RefAnimTexmap); }
