#include "refanim_kinds/RefAnimLayerCtrl.h"

#include <algorithm>

#include "DependentIterator.h"
#include "LayerController.h"
#include "MaxScript.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/ReplacementPrimitives.h"

namespace {

constexpr int kTypeNameString = 72;

// Dependents of this superclass keep their reference to the recorded
// controller when the clone takes its place.
constexpr SClass_ID kKeepsRecordedSuperClass = 0x900F;

// References from this index on are shared between the recorded controller
// and its clone instead of being copied.
constexpr int kFirstSharedRef = 2;

}  // namespace

ILayerControl* RefAnimLayerCtrl::LayerInterface() {
  ReferenceTarget* anim = GetAnim();
  return anim ? dynamic_cast<ILayerControl*>(anim->GetInterface(IID_LAYER_CONTROL)) : nullptr;
}

void RefAnimLayerCtrl::MarkModified() {
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimLayerCtrl::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  if (i == 0 && GetAnim()) CollectLayers();
}

void RefAnimLayerCtrl::CollectLayers() {
  ILayerControl* layers = LayerInterface();
  if (!layers) return;
  const int count = std::max(0, layers->Count());
  layerCount_ = count;
  activeLayer_ = layers->GetActiveLayer();
  names_.assign(static_cast<size_t>(count), WStr());
  firstFlags_.assign(static_cast<size_t>(count), 0);
  secondFlags_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    names_[at] = layers->GetLayerName(i);
    firstFlags_[at] = layers->GetLayerMute(i) ? 1 : 0;
    secondFlags_[at] = layers->GetLayerLocked(i) ? 1 : 0;
  }
}

int RefAnimLayerCtrl::CheckLayerCount() {
  ILayerControl* layers = LayerInterface();
  if (!layers || layers->Count() == layerCount_) return 0;
  MarkModified();
  return 1;
}

RefResult RefAnimLayerCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                             BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE) return REF_STOP;
  if (TestFlag(REFANIM_REPLACED) || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  if (!hTarget || hTarget != GetAnim()) return REF_STOP;
  if (IsUndoOrRedoing()) return REF_STOP;

  // The comparisons run against the last collect and never collect again:
  // once Modified, the record keeps the user's whole controller.
  if (message == REFMSG_CHANGE) {
    if (CheckLayerCount()) return REF_STOP;
    ILayerControl* layers = LayerInterface();
    if (!layers || layerCount_ <= 0) return REF_STOP;
    for (int i = 0; i < layerCount_; ++i) {
      if (layers->GetLayerMute(i) != (firstFlags_[static_cast<size_t>(i)] != 0)) {
        MarkModified();
        return REF_STOP;
      }
    }
  } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
    if (CheckLayerCount()) return REF_STOP;
    ILayerControl* layers = LayerInterface();
    if (!layers || layerCount_ <= 0) return REF_STOP;
    for (int i = 0; i < layerCount_; ++i) {
      if (layers->GetLayerName(i) != names_[static_cast<size_t>(i)]) {
        MarkModified();
        return REF_STOP;
      }
    }
    for (int i = 0; i < layerCount_; ++i) {
      if (layers->GetLayerLocked(i) != (secondFlags_[static_cast<size_t>(i)] != 0)) {
        MarkModified();
        return REF_STOP;
      }
    }
  }
  return REF_STOP;
}

RefTargetHandle RefAnimLayerCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLayerCtrl;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimLayerCtrl::Override(Animatable* root) {
  ReferenceTarget* anim = GetAnim();
  ReferenceTarget* clone = anim ? CloneRefHierarchy(anim) : nullptr;
  if (anim && clone) {
    // The recorded controller may lose its last real holder while its
    // dependents move to the clone; it must outlive the walk.
    TargetLock lock(anim);
    // The clone shares the recorded controller's layer tracks above the
    // base layer instead of holding copies of them.
    for (int i = kFirstSharedRef; i < anim->NumRefs() && i < clone->NumRefs(); ++i)
      clone->ReplaceReference(i, anim->GetReference(i), TRUE);
    DependentIterator dependents(anim);
    while (ReferenceMaker* maker = dependents.Next()) {
      if (maker->SuperClassID() == kKeepsRecordedSuperClass) continue;
      for (int i = 0; i < maker->NumRefs(); ++i)
        if (maker->GetReference(i) == anim && maker->CanTransferReference(i)) maker->ReplaceReference(i, clone, TRUE);
    }
    ReplaceReference(0, clone, TRUE);
    lock.Release();
  }
  RefAnim::Override(root);
}

void RefAnimLayerCtrl::PrintData() {
  RefAnim::PrintData();
  // The listener writes through, so nothing is left to flush after this.
  ListenerPrint(WStr(L"\n"));
}

WStr RefAnimLayerCtrl::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimLayerCtrl");
}

void* CreateRefAnimLayerCtrlObject(BOOL) { return static_cast<Animatable*>(new RefAnimLayerCtrl); }
