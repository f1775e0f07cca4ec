// The record of a linked-transform modifier: the modifier moves its
// selection with a control node (parameter 0 of its first block). Picking
// another control node is the user's change of the modifier; the record
// remembers the node last read (not a reference, not saved).
#pragma once

#include "refanim_kinds/RefAnimMod.h"

constexpr Class_ID REFANIM_LINKEDXFORM_CLASS_ID(0x3001D, 0);

class RefAnimLinkedXForm : public RefAnimMod {
 public:
  Class_ID ClassID() override { return REFANIM_LINKEDXFORM_CLASS_ID; }
  // Binding a modifier reads the control node, except in an undo or redo,
  // which gives back the modifier the node was read of; letting go keeps it.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  WStr GetTypeName() override { return TypeNameOf(60, L"RefAnimLinkedXForm"); }

  INode* GetControlNode() const { return control_; }

 private:
  INode* ReadControlNode();
  INode* control_ = nullptr;
};

void* CreateRefAnimLinkedXFormObject(BOOL loading);
