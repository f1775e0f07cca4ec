/*
 * Follows one boolean on the recorded animatable: the real-world map size switch, read from a
 * shape directly or through the map size interface otherwise. SetAnim picks the reader and takes
 * the current value. NotifyRefChanged re-reads the value on each part-2 change and marks the
 * record Modified only when the switch's truth flips outside undo. Override writes the kept value
 * into the freshly found animatable when Modified, and otherwise just adopts it.
 */
#include "refanim_kinds/RefAnimRWMS.h"

#include "Object.h"
#include "RealWorldMapSize.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/KindClassifier.h"
#include "refanim_kinds/KindChunks.h"

namespace {

constexpr int kTypeNameString = 58;
constexpr USHORT kValueChunk = 42;
constexpr USHORT kIsShapeChunk = 43;

IRealWorldMapSizeInterface* MapSizeOf(Animatable* anim) {
  return anim ? dynamic_cast<IRealWorldMapSizeInterface*>(anim->GetInterface(RWMS_INTERFACE_ID)) : nullptr;
}

ShapeObject* ShapeOf(Animatable* anim) {
  return anim && anim->SuperClassID() == SHAPE_CLASS_ID ? dynamic_cast<ShapeObject*>(anim) : nullptr;
}

// Only truth counts: a change from 1 to 2 is no flip, while 0 to 1 is.
bool AsBool(int v) { return v != 0; }

}  // namespace

void RefAnimRWMS::ReadRWMSValue() {
  ReferenceTarget* anim = GetAnim();
  // A record flagged as shape reads only the shape; if the cast fails, value_ keeps its old value
  // instead of trying the interface.
  if (isShape_ == 1) {
    if (ShapeObject* shape = ShapeOf(anim)) value_ = shape->GetUsePhysicalScaleUVs();
    return;
  }
  if (IRealWorldMapSizeInterface* mapSize = MapSizeOf(anim)) value_ = mapSize->GetUsePhysicalScaleUVs();
}

void RefAnimRWMS::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  // isShape_ must be set before ReadRWMSValue, which picks the reader by it.
  isShape_ = anim && anim->SuperClassID() == SHAPE_CLASS_ID ? 1 : 0;
  if (GetAnim()) ReadRWMSValue();
}

RefResult RefAnimRWMS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                        BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || TestFlag(REFANIM_REPLACED)) return REF_STOP;
  if (!hTarget || hTarget != GetAnim() || message != REFMSG_CHANGE || partID != kRealWorldMapSizePart) return REF_STOP;
  // During undo or redo, or once Modified, the value is only followed, so a later flip is measured
  // from the current state.
  if (IsUndoOrRedoing() || TestFlag(REFANIM_MODIFIED)) {
    ReadRWMSValue();
    return REF_STOP;
  }
  const int old = value_;
  ReadRWMSValue();
  // Example: old 0, new 1 marks Modified, undoably; old 1, new 1 leaves the flag as it was.
  if (AsBool(old) != AsBool(value_)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

void RefAnimRWMS::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, nullptr, nullptr, &numbers) || !found) return;
  // A found animatable that no longer classifies as this kind is left untouched.
  if (GetRefAnimKind(found, owner) != REFANIM_KIND_RWMS) return;
  auto* target = dynamic_cast<ReferenceTarget*>(found);
  if (!target) return;
  if (TestFlag(REFANIM_MODIFIED)) {
    isShape_ = found->SuperClassID() == SHAPE_CLASS_ID ? 1 : 0;
    if (ShapeObject* shape = ShapeOf(found))
      shape->SetUsePhysicalScaleUVs(value_ ? TRUE : FALSE);
    else if (IRealWorldMapSizeInterface* mapSize = MapSizeOf(found))
      mapSize->SetUsePhysicalScaleUVs(value_ ? TRUE : FALSE);
    // The base SetAnim is used here because this class's SetAnim would overwrite value_ with the
    // file's value that was just replaced.
    RefAnim::SetAnim(target);
  } else {
    // Unmodified: the record just adopts the file's animatable and its value.
    SetAnim(target);
  }
  SetPathByNumber(numbers, FALSE);
}

IOResult RefAnimRWMS::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  out.Value(kValueChunk, value_);
  out.Value(kIsShapeChunk, isShape_);
  return out.Result();
}

IOResult RefAnimRWMS::Load(ILoad* iload) {
  // Unknown chunk ids are skipped with IO_OK, so extra chunks don't fail the load.
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    ULONG read = 0;
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case kValueChunk:
        return in->Read(&value_, sizeof value_, &read);
      case kIsShapeChunk:
        return in->Read(&isShape_, sizeof isShape_, &read);
      default:
        return IO_OK;
    }
  });
}

RefTargetHandle RefAnimRWMS::Clone(RemapDir& remap) {
  auto* copy = new RefAnimRWMS;
  BaseClone(this, copy, remap);
  copy->value_ = value_;
  return copy;
}

WStr RefAnimRWMS::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimRWMS");
}

void* CreateRefAnimRWMSObject(BOOL) { return static_cast<Animatable*>(new RefAnimRWMS); }
