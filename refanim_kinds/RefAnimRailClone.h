// The record of a RailClone object: a record that watches the object's
// references, for which a change of the object counts as the user's only
// while the product's "Style Editor" window is active. After every scene
// save it touches the object's style state (block 3, parameter 0), as the
// product expects after a save.
#pragma once

#include "Notify.h"
#include "refanim_kinds/RefAnimWithRefs.h"

constexpr Class_ID REFANIM_RAILCLONE_CLASS_ID(0x30038, 0);

class RefAnimRailClone : public RefAnimWithRefs {
 public:
  RefAnimRailClone() = default;
  // Drops a post-save registration still pending.
  ~RefAnimRailClone() override;

  Class_ID ClassID() override { return REFANIM_RAILCLONE_CLASS_ID; }
  RefTargetHandle Clone(RemapDir& remap) override;
  // Arms the post-save touch during the pre-save collect (once per save).
  void Collect(Animatable* root) override;
  void ReleaseTempState() override;
  void MarkUserModified() override;
  WStr GetTypeName() override;

  BOOL IsPostSaveArmed() const { return postSaveArmed_ ? TRUE : FALSE; }

 private:
  static void OnPostSave(void* param, NotifyInfo* info);
  void Disarm();

  bool postSaveArmed_ = false;
};

// The registry's creator of the class.
void* CreateRefAnimRailCloneObject(BOOL loading);
