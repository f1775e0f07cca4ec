// The record of a Data Channel modifier. Edits inside the modifier's
// operators are not recorded; a change of the list of operators (one added,
// removed or put in another's place) makes the record Modified, and after a
// reload the record puts the user's modifier back in place of the file's
// at the same stack position; a record that is not Modified moves onto the
// file's modifier instead, so each modifier has exactly one record.
//
// The record compares the list with the operators it last captured (plain
// pointers, not references, not saved): captured when it binds a modifier,
// and again whenever a modifier comes in as reference 0 while the record is
// not Modified (a scene load restoring the reference, a clone), so an
// untouched list never reads as changed.
#pragma once

#include "Tab.h"
#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_DATACHANNEL_CLASS_ID(0xB0035, 0);

class RefAnimDataChannel : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_DATACHANNEL_CLASS_ID; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Always REF_STOP; nothing is marked.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Binds, captures the operators, and (outside a load or an advanced
  // reset) counts the modifier as the user's.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  WStr GetTypeName() override;

  const Tab<ReferenceTarget*>& GetOperators() const { return operators_; }

 private:
  // The operator table of the modifier's first block (parameter 2); an
  // entry the block names "Deleted" reads as empty.
  static bool ReadOperators(ReferenceTarget* mod, Tab<ReferenceTarget*>& out);
  void CollectOperators();
  void CheckOperators();
  Tab<ReferenceTarget*> operators_;
};

void* CreateRefAnimDataChannelObject(BOOL loading);
