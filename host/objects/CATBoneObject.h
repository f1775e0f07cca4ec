// The object of a CAT bone or hub node. Its parameter block 0 holds the
// node's transform controller (0); a hub's block also lists the limbs that
// hang from it (11) and the spines and tails that lead on from it (9).
// Bones and hubs draw nothing here; the object only carries the rig's
// structure, so it keeps its block's changes to itself.
#pragma once

#include "CATInterfaceIds.h"
#include "Object.h"

class IParamBlock2;

enum CATBoneParamID : short {
  catbone_controller = 0,
  catbone_spines = 9,
  catbone_limbs = 11,
};

class HOST_API CATBoneObject : public GeomObject {
 public:
  CATBoneObject(bool loading, bool hub);

  Class_ID ClassID() override { return hub_ ? CAT_HUB_OBJECT_CLASS_ID : CAT_BONE_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = hub_ ? L"HubObject" : L"CATBone"; }
  void InitNodeName(WStr& s) override { s = hub_ ? L"Hub" : L"Bone"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  bool IsHub() const { return hub_; }

 private:
  bool hub_;
  IParamBlock2* params_ = nullptr;
};

namespace host {
HOST_API void RegisterCATBoneObjectClasses();
}  // namespace host
