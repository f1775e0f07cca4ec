#include "refanim_kinds/RefAnimRWMS.h"

#include "Object.h"
#include "RealWorldMapSize.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/KindClassifier.h"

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

bool AsBool(int v) { return v != 0; }

}  // namespace

void RefAnimRWMS::ReadRWMSValue() {
  ReferenceTarget* anim = GetAnim();
  if (isShape_ == 1) {
    if (ShapeObject* shape = ShapeOf(anim)) value_ = shape->GetUsePhysicalScaleUVs();
    return;
  }
  if (IRealWorldMapSizeInterface* mapSize = MapSizeOf(anim)) value_ = mapSize->GetUsePhysicalScaleUVs();
}

void RefAnimRWMS::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  isShape_ = anim && anim->SuperClassID() == SHAPE_CLASS_ID ? 1 : 0;
  if (GetAnim()) ReadRWMSValue();
}

RefResult RefAnimRWMS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                        BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || TestFlag(REFANIM_REPLACED)) return REF_STOP;
  if (!hTarget || hTarget != GetAnim() || message != REFMSG_CHANGE || partID != kRealWorldMapSizePart) return REF_STOP;
  if (IsUndoOrRedoing() || TestFlag(REFANIM_MODIFIED)) {
    ReadRWMSValue();
    return REF_STOP;
  }
  const int old = value_;
  ReadRWMSValue();
  if (AsBool(old) != AsBool(value_)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

void RefAnimRWMS::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, nullptr, nullptr, &numbers) || !found) return;
  if (GetRefAnimKind(found, owner) != REFANIM_KIND_RWMS) return;
  auto* target = dynamic_cast<ReferenceTarget*>(found);
  if (!target) return;
  if (TestFlag(REFANIM_MODIFIED)) {
    isShape_ = found->SuperClassID() == SHAPE_CLASS_ID ? 1 : 0;
    if (ShapeObject* shape = ShapeOf(found))
      shape->SetUsePhysicalScaleUVs(value_ ? TRUE : FALSE);
    else if (IRealWorldMapSizeInterface* mapSize = MapSizeOf(found))
      mapSize->SetUsePhysicalScaleUVs(value_ ? TRUE : FALSE);
    RefAnim::SetAnim(target);
  } else {
    SetAnim(target);
  }
  SetPathByNumber(numbers, FALSE);
}

IOResult RefAnimRWMS::Save(ISave* isave) {
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  ULONG written = 0;
  isave->BeginChunk(kValueChunk);
  IOResult wrote = isave->Write(&value_, sizeof value_, &written);
  isave->EndChunk();
  if (res == IO_OK) res = wrote;
  isave->BeginChunk(kIsShapeChunk);
  wrote = isave->Write(&isShape_, sizeof isShape_, &written);
  isave->EndChunk();
  return res == IO_OK ? wrote : res;
}

IOResult RefAnimRWMS::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case kValueChunk:
        res = iload->Read(&value_, sizeof value_, &read);
        break;
      case kIsShapeChunk:
        res = iload->Read(&isShape_, sizeof isShape_, &read);
        break;
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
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
