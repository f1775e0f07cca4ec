#include "refanim_kinds/RefAnimLinkedXForm.h"

#include "INode.h"
#include "ParamBlock2.h"
#include "core/OperationState.h"

namespace {
constexpr ParamID kControlNodeParam = 0;
}  // namespace

INode* RefAnimLinkedXForm::ReadControlNode() {
  ReferenceTarget* mod = GetAnim();
  IParamBlock2* pb = mod && mod->NumParamBlocks() > 0 ? mod->GetParamBlock(0) : nullptr;
  return pb ? pb->GetINode(kControlNodeParam, 0) : nullptr;
}

void RefAnimLinkedXForm::SetReference(int i, RefTargetHandle rtarg) {
  RefAnimMod::SetReference(i, rtarg);
  // An undo or redo gives the record back the modifier whose control node
  // it remembers; the node may not be back in the modifier's block yet
  // (both deleted at once), and read then it would be taken for the
  // user's pick once the node is back. Letting go of the modifier keeps
  // the node too, for the undo that brings the modifier back.
  if (i == 0 && rtarg && !IsUndoOrRedoing()) control_ = ReadControlNode();
}

RefResult RefAnimLinkedXForm::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                               BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
  INode* before = control_;
  control_ = ReadControlNode();
  if (IsUndoOrRedoing()) return REF_STOP;
  if (control_ != before) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

RefTargetHandle RefAnimLinkedXForm::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLinkedXForm;
  BaseClone(this, copy, remap);
  return copy;
}

void* CreateRefAnimLinkedXFormObject(BOOL) { return static_cast<Animatable*>(new RefAnimLinkedXForm); }
