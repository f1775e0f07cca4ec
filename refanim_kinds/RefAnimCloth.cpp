/*
 * Reacts to changes of the recorded cloth modifier, and to changes of the node's modifier stack,
 * by having the owning RefNode lock its modifiers. Every path returns REF_STOP, and this code
 * never sets a flag on the record.
 */
#include "refanim_kinds/RefAnimCloth.h"

#include "ClothModifier.h"
#include "core/OperationState.h"
#include "model/RefNode.h"

RefResult RefAnimCloth::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                         BOOL) {
  // Changes made during undo or redo, during any operation phase, or after the record is Modified
  // are ignored.
  if (IsUndoOrRedoing() || GetOperationPhase() != VT_PHASE_NONE || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
  const bool settings = partID == CLOTH_PART_SETTINGS;
  // Object-property changes count only when the target's class is GARMENT_MOD_CLASS_ID; settings
  // changes count for any class.
  const bool objectProps = partID == CLOTH_PART_OBJECT_PROPS && hTarget->ClassID() == GARMENT_MOD_CLASS_ID;
  if (!settings && !objectProps) return REF_STOP;
  if (RefNode* node = GetRefNode()) node->LockModifiers();
  return REF_STOP;
}

RefTargetHandle RefAnimCloth::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCloth;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimCloth::ModStackChanged() {
  if (RefNode* node = GetRefNode()) node->LockModifiers();
}

void* CreateRefAnimClothObject(BOOL) { return static_cast<Animatable*>(new RefAnimCloth); }
