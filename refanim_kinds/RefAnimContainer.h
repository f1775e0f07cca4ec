// The record of a Container helper below a referenced node. When the
// reference is unloaded it unloads the container; after a reload it brings
// the container that ends up in the scene (the merged one, or the user's
// when the record is Modified) back to the loaded state. The container's
// content is not walked: only its custom attributes get records.
//
// The user's change of the container (REFMSG_CHANGE from the recorded
// container while no operation runs) marks the record Modified.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_CONTAINER_CLASS_ID(0x90032, 0);

class RefAnimContainer : public RefAnim {
 public:
  RefAnimContainer() = default;
  ~RefAnimContainer() override = default;

  Class_ID ClassID() override { return REFANIM_CONTAINER_CLASS_ID; }
  RefTargetHandle Clone(RemapDir& remap) override;
  // Always REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // The base collect; during an unload the recorded container is unloaded
  // as well.
  void Collect(Animatable* root) override;
  // Nothing unless a container is recorded and a Container helper stands
  // at the record's path. A helper without the container interface is left
  // alone.
  void Override(Animatable* root) override;
  WStr GetTypeName() override;
};

// The registry's creator of the class.
void* CreateRefAnimContainerObject(BOOL loading);
