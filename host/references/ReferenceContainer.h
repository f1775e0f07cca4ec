// The host's reference container: a target that only holds references to
// other targets, appended one by one. Tools keep items alive through it;
// its references are real, saved with the scene and cloned.
#pragma once

#include "ReferenceTarget.h"
#include "Tab.h"

constexpr Class_ID REFERENCE_CONTAINER_CLASS_ID(0xa1692edf, 0xd681173f);

class HOST_API ReferenceContainer : public ReferenceTarget {
 public:
  ReferenceContainer() = default;
  ~ReferenceContainer() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return REFERENCE_CONTAINER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;

  // Appends a slot holding target (which may be null); answers its index.
  int AppendRef(ReferenceTarget* target);
  // Drops every slot (their references first).
  void RemoveAllRefs();

  int NumRefs() override { return refs_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  Tab<ReferenceTarget*> refs_;
};

namespace host {
// Registers the container's class (once).
HOST_API void RegisterReferenceContainerClass();
}  // namespace host
