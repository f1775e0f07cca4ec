// The record of a TextPlus object, which drives one scene node per text
// element (its element nodes, held in its element list). While the user
// has changed the object, a collect takes the element nodes out of the
// object (they are kept in the record) before a save, unload or
// duplication; they come back after the save (a post-save handler), after
// the duplication (the post-duplicate list) or, at a reload, the element
// nodes of the reloaded object move over to the user's object, which the
// base override puts in place.
#pragma once

#include <vector>

#include "INodeTab.h"
#include "Notify.h"
#include "refanim_kinds/RefAnimWithRefs.h"

constexpr Class_ID REFANIM_TEXTPLUS_CLASS_ID(0x3002E, 0);

class RefAnimTextPlus : public RefAnimWithRefs {
 public:
  // Unregisters its post-save handler.
  ~RefAnimTextPlus() override;

  Class_ID ClassID() override { return REFANIM_TEXTPLUS_CLASS_ID; }
  // Chunk 41 (the base record's chunks), 42 element count and the kept
  // parameter 16.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base record's SetAnim (no watched references), then the count.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void ReleaseTempState() override;
  void Override(Animatable* root) override;
  WStr GetTypeName() override;

  int GetElementCount() const { return elementCount_; }
  int GetKeptParam16() const { return param16_; }
  // The element nodes taken out, in list order (null where one is gone).
  INodeTab GetTakenNodes() const;
  bool IsPostSaveArmed() const { return postSaveArmed_; }

 private:
  static void OnPostSave(void* param, NotifyInfo* info);
  void ArmPostSave();
  void DisarmPostSave();

  int elementCount_ = 0;
  int param16_ = 0;
  // By handle: the save and the duplicate they are taken out for run user
  // code (notifications) that may delete them before they go back.
  std::vector<AnimHandle> taken_;
  bool postSaveArmed_ = false;
};

void* CreateRefAnimTextPlusObject(BOOL loading);
