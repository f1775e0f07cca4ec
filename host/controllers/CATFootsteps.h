// The footsteps of a limb that leaves footprints, kept by the limb's IK
// target: one track per set of footprints CAT laid, each track holding its
// footprint nodes in table parameter 12 of its block.
#pragma once

#include "CATRefList.h"
#include "INodeTab.h"

class IParamBlock2;

constexpr Class_ID CAT_FOOTSTEPS_CLASS_ID(0x5a3c1007, 0x1f20a007);
constexpr Class_ID CAT_FOOTSTEP_TRACK_CLASS_ID(0x5a3c1008, 0x1f20a008);

enum CATFootstepTrackParamID : short {
  catstep_footprints = 12,
};

class HOST_API CATFootstepTrack : public ReferenceTarget {
 public:
  explicit CATFootstepTrack(bool loading);
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_FOOTSTEP_TRACK_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Footstep Track"; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;

 private:
  IParamBlock2* params_ = nullptr;
};

class HOST_API CATFootsteps : public CATRefList<ReferenceTarget> {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_FOOTSTEPS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Footsteps"; }
  WStr SubAnimName(int i, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override { return SaveCount(isave); }
  IOResult Load(ILoad* iload) override { return LoadCount(iload); }

  // Lays a new track of count footprints, one step apart along +Y from
  // start (scene nodes named prefix1, prefix2, ...); answers them.
  INodeTab LayTrack(const WStr& prefix, int count, const Point3& start);
};

namespace host {
HOST_API void RegisterCATFootstepsClasses();
}  // namespace host
