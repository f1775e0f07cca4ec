// The node record's live view of the user's edits: the reference messages
// that reach it from its node, from tracked modifiers and children, and
// the plug-in's own messages the engine sends for changes the host reports
// only as notifications. Each sets an overridden bit and captures the new
// value, or changes the record's references.
#include "Control.h"
#include "Hold.h"
#include "SuperClassIds.h"
#include "core/AnnouncedNodeDeletions.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyShape.h"
#include "core/FlagRestore.h"
#include "core/FreedUsersChildren.h"
#include "core/KeepAlive.h"
#include "core/LiveAnim.h"
#include "core/NodePipeline.h"
#include "core/OwnNodeLinks.h"
#include "core/OperationState.h"
#include "core/ValueRestore.h"
#include "model/ChildrenTakenOutsideUndo.h"
#include "model/LinksNotReplayed.h"
#include "model/NodePropertyEditsDuringUndo.h"
#include "model/NodeSlotOverrideRestore.h"
#include "model/NodeSlotRedoRestore.h"
#include "model/RecordedParentLoop.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"
#include "model/RefNodeSwitches.h"
#include "model/VantorelRefMessages.h"
#include "refanim/ReferenceServices.h"

namespace {

// Part id bits of REFMSG_NODE_DISPLAY_PROP_CHANGED.
constexpr PartID kPartHiddenBit = 0x1;
constexpr PartID kPartFrozenBit = 0x2;

bool IsStructureMessage(RefMessage m) {
  return m == REFMSG_CONTROLREF_CHANGE || m == REFMSG_SUBANIM_STRUCTURE_CHANGED ||
         m == REFMSG_VT_SUBANIM_STRUCTURE_CHANGED;
}
bool IsModifierMessage(RefMessage m) {
  return m == REFMSG_CHANGE || m == REFMSG_OBREF_CHANGE || m == REFMSG_NODE_NAMECHANGE ||
         m == REFMSG_MODIFIER_NAME_CHANGED;
}

// The node a link message tells of: the node linked, or, for its new
// parent's message, the new child.
INode* LinkedNode(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  if (message == REFMSG_VT_NODE_LINKED) return dynamic_cast<INode*>(hTarget);
  if (message == REFMSG_VT_CHILD_LINKED) return reinterpret_cast<INode*>(partID);
  return nullptr;
}

// The operation's own link of a node (see core/OwnNodeLinks.h).
bool IsOwnLink(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  INode* linked = LinkedNode(hTarget, partID, message);
  return linked && IsOwnNodeLink(linked);
}

// A user's callback that its reference's load runs links a node of the
// user's own below this record's node: the link is the user's node's, which
// only this record can keep (the file does not hold the referenced node,
// and the next load deletes it with the children the record does not list).
// So is the link of another reference's node, which that node's record
// keeps; this record notes that it has a child to free before its node
// goes, or the deletion's move of the child to the root would count as the
// user's unlink of it.
bool IsUsersChildLinkDuringLoad(PartID partID, RefMessage message, ReferenceServices* owner) {
  if (message != REFMSG_VT_CHILD_LINKED || !IsUsersCallbackOfPhase()) return false;
  auto* child = reinterpret_cast<INode*>(partID);
  if (!child || IsOwnNodeLink(child)) return false;
  RefNode* childRecord = GetRefNodeFromAnim(child);
  return !childRecord || childRecord->GetOwner() != owner;
}

// While an operation runs its own links are not the user's; the moves the
// host makes for a deletion of the user's (a callback's) are, and are kept
// as that deletion made outside any operation would have them kept.
bool IsUsersLinkDuringOperation(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  if (message != REFMSG_VT_NODE_LINKED && message != REFMSG_VT_CHILD_LINKED) return false;
  if (GetOperationPhase() == VT_PHASE_NONE) return false;
  // The phase's own moves during the user's deletion (the save's, of the
  // nodes that deletion leaves in the way of the file) are not the
  // deletion's, even when they take a node to the deleted node's parent.
  if (IsPhaseOwnWorkFromUsersCallback()) return false;
  INode* linked = LinkedNode(hTarget, partID, message);
  return linked && IsLinkOfUsersNodeDeletion(linked);
}

// What a node's material and layer slots hold, for their undo records.
ReferenceTarget* ShownMaterial(INode* node) { return node->GetMtl(); }
ReferenceTarget* ShownLayer(INode* node) { return node->GetLayer(); }

}  // namespace

void RefNode::FollowAttachedParent() {
  // The load may have met this node's children before the node's own
  // parent was in the scene: a child the user linked below it, but that
  // the file keeps above it, could not go below it then (the link would
  // close a loop). Once the node has moved, its children are put back
  // again, as the node's own parent put it back.
  const KeepAlive hold(this);
  INode* node = GetNode();
  INode* before = node ? node->GetParentNode() : nullptr;
  OverrideParent();
  node = GetNode();
  if (node && node->GetParentNode() != before && IsOverridden(REFNODE_OVR_CHILDREN))
    NotifyDependents(FOREVER, 0, REFMSG_VT_CHILDREN_ATTACHED, NOTIFY_ALL, FALSE);
}

RefResult RefNode::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget, PartID& partID,
                                    RefMessage message, BOOL /*propagate*/) {
  if (message == REFMSG_TARGET_DELETED && hTarget && hTarget != Target && theHold.Holding()) {
    // A child deleted under a hold: its entry empties now, before the host
    // clears the slot and records that by the slot's number (see
    // SetChildEntry). The deletion's undo brings the child back first.
    for (int k = 0; k < Children.Count(); ++k)
      if (Children[k] == hTarget) SetChildEntry(k, nullptr, FALSE);
  }
  const bool fromNode = hTarget && hTarget == Target;
  if (IsUsersLinkDuringOperation(hTarget, partID, message)) {
    // The child's record takes its new parent, and the new parent's record
    // the child, or the next load would put the child back below the
    // deleted node's place, and the parent's record, kept for nothing
    // else, would be let go while the child's still names it. A record
    // its own reference's unload has already gone over (not loaded any
    // more, its node not yet deleted) takes it too: that node comes back
    // where the user's deletion left it.
    if (fromNode)
      HandleNodeMessage(partID, message);
    else if (hTarget != Parent)
      HandleOtherMessage(hTarget, partID, message);
    return REF_STOP;
  }
  if (message == REFMSG_VT_NODE_LINKED && hTarget && !fromNode && hTarget != Parent && !IsUndoOrRedoing() &&
      IsOperationWorkingOnOwner() && IsUsersCallbackOfPhase() && !IsOwnLink(hTarget, partID, message)) {
    // A user's callback that this record's own unload or load runs links a
    // child the record keeps. One the unload freed stands in this node's
    // terms: it goes where it stood below the node. One linked below
    // another node is no child of this node any more. Kept, the next
    // unload would free it in this node's terms and the next load link it
    // back here, and a callback that links it away again each time would
    // carry it on from that spot at every reload. While the record has no
    // node (the unload deleted it, the load has not handed it the new one)
    // the load's link of its children does both. A move to the scene's
    // root (the host's, of the children of a node a callback deletes) is
    // left to the next load, which links the child back; the callback's own
    // unlink of a child that stands below the node is the user's, and the
    // child stays where it stands.
    INode* child = LinkedNode(hTarget, partID, message);
    INode* linkedTo = child ? child->GetParentNode() : nullptr;
    INode* node = GetNode();
    if (linkedTo && !linkedTo->IsRootNode() && IsAnimAlive(node)) {
      PlaceFreedChild(child);
      HandleOtherMessage(hTarget, partID, message);
    } else if (linkedTo && linkedTo->IsRootNode() && IsAnimAlive(node) && !IsNodeDeletionUnderWay(node)) {
      HandleOtherMessage(hTarget, partID, message);
    } else if (linkedTo && linkedTo->IsRootNode() && IsAnimAlive(node) && GetOperationPhase() == VT_PHASE_LOAD) {
      FreeChildOfNodeGoing(child);
    } else if (linkedTo && !linkedTo->IsRootNode() && ListsChild(child)) {
      // Without a node yet: the load places the child where it stands now.
      NoteFreedUsersChildLinked(child);
    }
    return REF_STOP;
  }
  if (!Loaded && !IsUsersEditWhileOut(message)) {
    // A record whose node is out (its reference unloaded, or its master
    // without it) still holds the user's children it links back at the next
    // load. One the user links elsewhere meanwhile is no child of it any
    // more: left in the table, the load would take it back whenever the
    // child's new parent frees it first (a node of the same load, or of a
    // reference that an open loads later). The loads' own links are not
    // the user's, nor are undo and redo, which restore the table themselves.
    // While another reference's load or unload runs, a callback's link is
    // the user's too.
    if (message == REFMSG_VT_NODE_LINKED && hTarget && hTarget != Target && !IsUndoOrRedoing() &&
        (GetOperationPhase() == VT_PHASE_NONE ||
         (!IsOperationWorkingOnOwner() && !IsOwnLink(hTarget, partID, message))))
      HandleOtherMessage(hTarget, partID, message);
    return REF_STOP;
  }
  if (fromNode && message == REFMSG_NODE_PRE_DELETE && IsUsersDeletion()) {
    HandleNodeMessage(partID, message);
    return REF_STOP;
  }
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_NONE && !IsUndoOrRedoing() && !IsOperationWorkingOnOwner()) {
    // A load, unload or dismiss of another reference runs: what changes
    // this record's node meanwhile is a user's callback's edit, taken as
    // outside the operation, except the operation's own links of the
    // node (the user's children of its reference's nodes that it frees
    // and links back) and its reference's nodes coming back, which put
    // this node back below the one the user chose among them.
    if (IsOwnLink(hTarget, partID, message)) return REF_STOP;
    if (hTarget && hTarget == Parent && message == REFMSG_VT_CHILDREN_ATTACHED) {
      if (phase == VT_PHASE_LOAD && IsOverridden(REFNODE_OVR_PARENT)) FollowAttachedParent();
      return REF_STOP;
    }
  } else if (phase == VT_PHASE_LOAD) {
    if (fromNode && !IsUndoOrRedoing() && IsUsersChildLinkDuringLoad(partID, message, Owner)) {
      HandleNodeMessage(partID, message);
      return REF_STOP;
    }
    if (fromNode && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && !OperationEndArmed && !Busy) ArmOperationEnd();
    if (hTarget && hTarget == Parent && message == REFMSG_VT_CHILDREN_ATTACHED && IsOverridden(REFNODE_OVR_PARENT))
      FollowAttachedParent();
    if (fromNode && message == REFMSG_NODE_PRE_DELETE && IsNodeDeletionUnderWay(GetNode()))
      NotifyDependents(FOREVER, 0, REFMSG_VT_NODE_DELETED_ON_LOAD);
    if (!(ModifierOverrideRunning && ModMonitoringEnabled)) return REF_STOP;
  } else if (phase != VT_PHASE_NONE) {
    // The operation's own structure changes are not the user's: the tree
    // is recorded again once the operation has ended, as during a load.
    if (fromNode && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && !OperationEndArmed && !Busy) ArmOperationEnd();
    return REF_STOP;
  } else if (IsUndoOrRedoing()) {
    // Only the recorded tree follows the node.
    if (fromNode && message == REFMSG_SUBANIM_STRUCTURE_CHANGED)
      RefBase::NotifyRefChanged(FOREVER, hTarget, partID, message, FALSE);
    return REF_STOP;
  }
  if (fromNode)
    HandleNodeMessage(partID, message);
  else if (hTarget && hTarget != Parent)
    HandleOtherMessage(hTarget, partID, message);
  return REF_STOP;
}

bool RefNode::IsUsersEditWhileOut(RefMessage message) {
  if (!OutForSaveOrCopy || IsUndoOrRedoing() || IsOperationWorkingOnOwner()) return false;
  if (!IsModifierMessage(message) && !IsStructureMessage(message)) return true;
  // A node the save lightened for the write holds a stand-in object, which
  // the save's restore replaces by the node's own: a change of the stand-in's
  // stack goes with it, and is not the node's.
  INode* node = GetNode();
  Object* base = node ? GetNodeBaseObject(node) : nullptr;
  if (!base) return true;
  const Class_ID id = base->ClassID();
  return id != EMPTY_BASE_OBJECT_CLASS_ID && id != EMPTY_SHAPE_CLASS_ID;
}

// The plug-in deletes a reference's nodes only while it loads, unloads or
// dismisses that reference, or in operations that span every reference; a
// save's preparation deletes none. Undo and redo take nodes out of the scene
// without this message: during them it comes from a deletion of the user's
// own (a callback's). Any such deletion is remembered, so the next load
// does not bring the node back.
bool RefNode::IsUsersDeletion() const {
  if (GetOperationPhase() == VT_PHASE_PRESAVE) return true;
  return !IsOperationWorkingOnOwner();
}

void RefNode::HandleNodeMessage(PartID& partID, RefMessage message) {
  INode* node = GetNode();
  if (!node) return;
  if (IsModifierMessage(message)) {
    HandleModifierMessage(Target, partID, message);
    return;
  }
  if (IsStructureMessage(message)) {
    if (partID == VT_PART_IGNORE_STRUCTURE) return;
    if (partID == VT_PART_STRUCTURE_CHANGING) {
      RecollectPending = 1;
      return;
    }
    if (ModifierOverrideRunning)
      NoteStackRebuiltByOther();
    else
      CheckOSStructure();
    Recollect();
    // The by-layer switches change with a structure message of their own.
    std::uint32_t flags = 0;
    int ints[5];
    float floats[9];
    RefNodeSwitches::ReadRender(node, flags, ints, floats);
    if (!IsOverridden(REFNODE_OVR_PROPS_RENDER) &&
        (flags & REFNODE_RENDER_BY_LAYER_BITS) != (RenderFlags & REFNODE_RENDER_BY_LAYER_BITS)) {
      RenderFlags = (RenderFlags & ~REFNODE_RENDER_BY_LAYER_BITS) | (flags & REFNODE_RENDER_BY_LAYER_BITS);
      SetOverridden(REFNODE_OVR_PROPS_RENDER, TRUE, TRUE);
    }
    const std::uint16_t byLayer = RefNodeSwitches::ReadDisplayFlags(node) & REFNODE_DISP_BY_LAYER;
    if (!IsOverridden(REFNODE_OVR_PROPS_DISPLAY) && byLayer != (DisplayFlags & REFNODE_DISP_BY_LAYER)) {
      DisplayFlags = static_cast<std::uint16_t>((DisplayFlags & ~REFNODE_DISP_BY_LAYER) | byLayer);
      SetOverridden(REFNODE_OVR_PROPS_DISPLAY, TRUE, TRUE);
    }
    return;
  }
  switch (message) {
    case REFMSG_NODE_WIRECOLOR_CHANGED: {
      // The colour and its bit go with undo, as the hidden and frozen bits
      // do: after an undone colour the record holds the file's colour and
      // no override, so a reload does not bring the undone colour back and
      // later colours of the file show. The host's redo puts back the
      // node's properties as the edit left them, whatever a change made
      // outside the undo history (a post-save callback's) left since: the
      // record's redo gives back the value the edit gave, as the node's
      // other property copies below do.
      const DWORD current = node->GetWireColor();
      if (current == WireColor) return;
      SetValueWithUndo(this, WireColor, current, RedoGives::kChangedValue);
      SetWhenClear(REFNODE_OVR_WIRE_COLOR, TRUE);
      return;
    }
    case REFMSG_NODE_MATERIAL_CHANGED: {
      Mtl* current = node->GetMtl();
      if (current == Material) return;
      if (IsOverridden(REFNODE_OVR_MATERIAL)) {
        SetSlotEntry(NodeSlotKind::kMaterial, 0, current);
      } else {
        // The bit's undo follows the host's undo of the node's slot (see
        // NodeSlotOverrideRestore): the slot's record came first, so on
        // undo this one runs before it and still sees what the change left.
        // The record's copy redoes as the node's slot does (see
        // NodeSlotRedoRestore, put last so that its redo runs last).
        Material = nullptr;
        const bool holding = theHold.Holding() != FALSE;
        if (holding) theHold.Put(new NodeSlotOverrideRestore(this, REFNODE_OVR_MATERIAL, &ShownMaterial, current));
        SetOverridden(REFNODE_OVR_MATERIAL, TRUE, FALSE);
        SetSlotEntry(NodeSlotKind::kMaterial, 0, current);
        if (holding && theHold.Holding())
          theHold.Put(new NodeSlotRedoRestore(this, REFNODE_OVR_MATERIAL, &RefNode::MaterialRefIndex, &ShownMaterial));
      }
      return;
    }
    case REFMSG_NODE_RENDERING_PROP_CHANGED:
    case REFMSG_NODE_GI_PROP_CHANGED:
    case REFMSG_VT_RENDER_PROPS_CHANGED: {
      // A user's callback inside an undo or redo: the undo's restores after
      // it may take back what the record takes now.
      if (IsUndoOrRedoUnderWay()) NoteNodePropertyEditDuringUndo(this);
      // The values go with undo, as the bit does: after an undone edit the
      // record holds what it held before, so the same edit made again is
      // seen as a change, and a reload does not bring the undone one back.
      const bool changed = CaptureRenderWithUndo();
      if (changed && !IsOverridden(REFNODE_OVR_PROPS_RENDER)) SetOverridden(REFNODE_OVR_PROPS_RENDER, TRUE, TRUE);
      return;
    }
    case REFMSG_NODE_DISPLAY_PROP_CHANGED: {
      if (IsUndoOrRedoUnderWay()) NoteNodePropertyEditDuringUndo(this);
      // The hidden and frozen states go with undo, as their bits do (see
      // the render values above).
      auto captureWithUndo = [this](void (RefNode::*capture)(), std::uint16_t displayBit, auto overrideBit) {
        const std::uint16_t before = DisplayFlags;
        (this->*capture)();
        const std::uint16_t now = DisplayFlags;
        DisplayFlags = before;
        SetValueWithUndo(this, DisplayFlags, now, RedoGives::kChangedValue);
        if (!IsOverridden(overrideBit) && (before & displayBit) != (now & displayBit))
          SetOverridden(overrideBit, TRUE, TRUE);
      };
      if (partID & kPartHiddenBit) captureWithUndo(&RefNode::CaptureHidden, REFNODE_DISP_HIDDEN, REFNODE_OVR_HIDDEN);
      if (partID & kPartFrozenBit) captureWithUndo(&RefNode::CaptureFrozen, REFNODE_DISP_FROZEN, REFNODE_OVR_FROZEN);
      if (!(partID & (kPartHiddenBit | kPartFrozenBit))) {
        // The other switches go with undo too, as the host's redo puts
        // them back as the edit left them: a switch set again outside the
        // history between the edit and its undo would otherwise stay in
        // the record after the redo, and a reload would show it.
        std::uint16_t flags = DisplayFlags;
        std::uint8_t v1 = DisplayValue1, v2 = DisplayValue2;
        CaptureDisplay();
        const std::uint16_t nowFlags = DisplayFlags;
        const std::uint8_t nowV1 = DisplayValue1, nowV2 = DisplayValue2;
        DisplayFlags = flags;
        DisplayValue1 = v1;
        DisplayValue2 = v2;
        SetValueWithUndo(this, DisplayFlags, nowFlags, RedoGives::kChangedValue);
        SetValueWithUndo(this, DisplayValue1, nowV1, RedoGives::kChangedValue);
        SetValueWithUndo(this, DisplayValue2, nowV2, RedoGives::kChangedValue);
        if (!IsOverridden(REFNODE_OVR_PROPS_DISPLAY) &&
            (flags != DisplayFlags || v1 != DisplayValue1 || v2 != DisplayValue2))
          SetOverridden(REFNODE_OVR_PROPS_DISPLAY, TRUE, TRUE);
      }
      return;
    }
    case REFMSG_NODE_PRE_DELETE:
      // The message of another node's deletion reaches the record too when
      // the node's object uses that node (it passes the message on): only
      // the node's own deletion is the user's deletion of it.
      if (!IsNodeDeletionUnderWay(node)) return;
      // The host moves the node's children next: the moves are the user's.
      NoteNodeDeletionIsUsers(node);
      // The helper may drop its last reference to this record here: this
      // is the last thing the record does with the message.
      if (Owner) Owner->RememberDeletedNode(this);
      return;
    case REFMSG_VT_NODE_LINKED: {
      SetWhenClear(REFNODE_OVR_PARENT, TRUE);
      ReferenceTarget* recorded = RecordedParentOf(node->GetParentNode());
      if (recorded != Parent) {
        SetSlotEntry(NodeSlotKind::kParent, 0, recorded);
        BreakRecordedParentLoop(this);
      }
      if (theHold.Holding()) theHold.Put(new LinkReplayRestore(node));
      Matrix3 tm = node->GetNodeTM(0);
      node->SetNodeTM(0, tm);
      return;
    }
    case REFMSG_VT_CHILD_LINKED: {
      SetWhenClear(REFNODE_OVR_CHILDREN, TRUE);
      auto* child = reinterpret_cast<INode*>(partID);
      if (child && !GetRefNodeFromAnim(child)) {
        INode* none = nullptr;
        Children.Append(none);
        SetChildEntry(Children.Count() - 1, child);
        if (!theHold.Holding()) NoteChildTakenOutsideUndo(this);
      }
      return;
    }
    case REFMSG_VT_GROUP_CHANGED:
      SetWhenClear(REFNODE_OVR_GROUPING, TRUE);
      CaptureGroupFlags();
      return;
    case REFMSG_VT_LAYER_CHANGED: {
      // The record's undo is that of the host's move and nothing more: a
      // move made outside the undo history (no hold, undo off, a post-save
      // callback) gets no entry, as the host's undo does not take it back
      // and a record taken back alone would move the node at the next
      // reload. The bit's undo follows the host's undo of the node's slot
      // (see NodeSlotOverrideRestore), and so do the recorded layer's undo
      // and redo (see NodeSlotRedoRestore).
      const bool first = !IsOverridden(REFNODE_OVR_LAYER);
      const bool holding = theHold.Holding() != FALSE;
      if (first) {
        if (holding) theHold.Put(new NodeSlotOverrideRestore(this, REFNODE_OVR_LAYER, &ShownLayer, node->GetLayer()));
        SetOverridden(REFNODE_OVR_LAYER, TRUE, FALSE);
      }
      CollectLayer();
      if (first && holding && theHold.Holding())
        theHold.Put(new NodeSlotRedoRestore(this, REFNODE_OVR_LAYER, &RefNode::LayerRefIndex, &ShownLayer));
      return;
    }
    case REFMSG_VT_DISPLAY_PROPS_CHANGED:
      // With undo: an undone display edit (a hide, for one, is announced
      // this way too) must leave no display override behind, or the next
      // reload would put the display group the record read then over the
      // file's.
      SetWhenClear(REFNODE_OVR_PROPS_DISPLAY, TRUE);
      CaptureDisplay();
      return;
    case REFMSG_VT_USER_PROPS_CHANGED: {
      // The text is kept with undo like the bit: after an undone edit the
      // record holds the file's text again, so the next comparison finds
      // no edit of the user's and later changes of the file show.
      SetWhenClear(REFNODE_OVR_PROPS_USER, TRUE);
      MSTR buffer;
      node->GetUserPropBuffer(buffer);
      SetValueWithUndo(this, UserPropBuffer, SparseWStr(buffer), RedoGives::kChangedValue);
      return;
    }
    case REFMSG_VT_BONE_PROPS_CHANGED:
      SetWhenClear(REFNODE_OVR_PROPS_BONE, TRUE);
      CaptureBone();
      return;
    default:
      return;
  }
}

void RefNode::PlaceFreedChild(INode* child) {
  INode* node = GetNode();
  if (!IsAnimAlive(node) || !ListsChild(child) || !TakeFreedUsersChild(child)) return;
  Matrix3 tm = child->GetNodeTM(0) * node->GetNodeTM(0);
  child->SetNodeTM(0, tm);
}

void RefNode::FreeChildOfNodeGoing(INode* child) {
  // The host moved the child to the scene's root where it stands. The next
  // load links it back in the node's terms, as the save's file and an
  // unload hold it: it waits in them, or it would come back shifted by the
  // node's offset from the root.
  INode* node = GetNode();
  if (!IsAnimAlive(node) || !ListsChild(child)) return;
  Matrix3 tm = child->GetNodeTM(0) * Inverse(node->GetNodeTM(0));
  child->SetNodeTM(0, tm);
  NoteFreedUsersChild(child);
}

void RefNode::LetGoOfChildrenShownElsewhere() {
  INode* node = Loaded ? GetNode() : nullptr;
  if (!node) return;
  for (int k = 0; k < Children.Count(); ++k) {
    INode* child = Children[k];
    // The entry stays, empty, so later slots keep their numbers.
    if (child && child->GetParentNode() != node) SetChildEntry(k, nullptr);
  }
}

bool RefNode::ListsChild(INode* child) const {
  for (int k = 0; child && k < Children.Count(); ++k)
    if (Children[k] == child) return true;
  return false;
}

void RefNode::TakeUsersChild(INode* child) {
  if (!child || GetRefNodeFromAnim(child) || ListsChild(child)) return;
  SetWhenClear(REFNODE_OVR_CHILDREN, TRUE);
  INode* none = nullptr;
  Children.Append(none);
  SetChildEntry(Children.Count() - 1, child);
}

void RefNode::TakeOtherReferencesChild(INode* child) {
  RefNode* childRecord = child ? GetRefNodeFromAnim(child) : nullptr;
  INode* node = GetNode();
  if (!childRecord || !node || childRecord->GetParent() != node) return;
  childRecord->SetSlotEntry(NodeSlotKind::kParent, 0, this);
  SetWhenClear(REFNODE_OVR_CHILDREN, TRUE);
}

void RefNode::HandleOtherMessage(RefTargetHandle hTarget, PartID& partID, RefMessage message) {
  if (IsModifierMessage(message)) {
    HandleModifierMessage(hTarget, partID, message);
    return;
  }
  switch (message) {
    case REFMSG_VT_NODE_LINKED:
    case REFMSG_VT_NODE_ADOPTED: {
      for (int k = 0; k < Children.Count(); ++k) {
        if (Children[k] != hTarget) continue;
        INode* child = Children[k];
        bool drop =
            message == REFMSG_VT_NODE_LINKED ? child->GetParentNode() != Target : GetRefNodeFromAnim(child) != nullptr;
        // The entry stays, empty, so later slots keep their numbers.
        if (drop) SetChildEntry(k, nullptr);
      }
      return;
    }
    case REFMSG_VT_GET_TARGET:
      if (partID) *reinterpret_cast<ReferenceTarget**>(partID) = Target;
      return;
    default:
      return;
  }
}

void RefNode::FollowPropertiesAfterUndo() {
  INode* node = GetNode();
  if (!node) return;
  const std::uint16_t flags = DisplayFlags;
  const std::uint8_t v1 = DisplayValue1, v2 = DisplayValue2;
  // A hide's or freeze's restore puts back the record's whole copy of the
  // switches, the other state's among them: both are read again. Their bits
  // need nothing more: the callback's message set the bit of a state it
  // changed, and only the undo of a first hide or freeze clears it, with
  // the host's restore of that state right after.
  CaptureHidden();
  CaptureFrozen();
  CaptureDisplay();
  const std::uint16_t changed = flags ^ DisplayFlags;
  if ((changed & ~(REFNODE_DISP_HIDDEN | REFNODE_DISP_FROZEN)) || v1 != DisplayValue1 || v2 != DisplayValue2)
    SetWhenClear(REFNODE_OVR_PROPS_DISPLAY, TRUE);
  if (CaptureRenderWithUndo()) SetWhenClear(REFNODE_OVR_PROPS_RENDER, TRUE);
}

void RefNode::RecordRename(const WStr& newName) {
  SetWhenClear(REFNODE_OVR_NAME, TRUE);
  OverrideNodeName = newName;
  if (IsOverridden(REFNODE_NAME_UNPREFIXED)) return;
  WStr prefix = GetNamePrefix();
  if (prefix.isNull()) return;
  WStr lead = prefix + L"_";
  const std::wstring name(OverrideNodeName.data());
  const std::wstring head(lead.data());
  if (name.compare(0, head.size(), head) == 0)
    OverrideNodeName = WStr(name.substr(head.size()).c_str());
  else
    SetOverridden(REFNODE_NAME_UNPREFIXED, TRUE, TRUE);
}
