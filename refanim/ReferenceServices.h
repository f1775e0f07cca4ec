// What the records of a reference ask of the reference they belong to: the
// few services the RefBase records and their RefAnims call on their owner.
// The scene helper that stands for the reference (engine/VantorelHelper.h)
// implements it; the records hold their owner as this type only, so they
// never depend on the engine. The owner pointer is the helper itself: code
// that knows the helper compares it with a record's owner directly.
#pragma once

#include "INode.h"
#include "WStr.h"
#include "core/OperationState.h"
#include "core/StringTabUtils.h"

class RefAnim;
class RefNode;

class ReferenceServices {
 public:
  // The helper node's name when the name prefix is switched on, else empty.
  virtual WStr GetNamePrefix() = 0;
  // TRUE while a merge runs, else TRUE unless the helper's node is in the
  // main scene.
  virtual BOOL IsHelperOutsideMainScene() = 0;
  // The reference's "Persist in scene" switch.
  virtual BOOL IsPersistRef() = 0;
  // The user deleted the record's node: its name is remembered (undoable)
  // and the record leaves the reference's node table.
  virtual void RememberDeletedNode(RefNode* record) = 0;
  // Forgets every remembered deleted node of that name (undoable).
  virtual void ForgetDeletedNode(const WStr& name) = 0;
  // Makes node a referenced node of the reference; null when it already has
  // a record. A new name renames it (with the name prefix); the name is no
  // longer remembered as deleted.
  virtual RefNode* AddNodeAsRefNode(INode* node, const WStr* newName) = 0;
  // Queues a record for the post-override pass of the running load.
  virtual void AddRefAnim(RefAnim* record) = 0;
  // The pass number the records cache their location-dependence answers by.
  virtual int GetCollectGeneration() const = 0;
  // The root of the scene (main or nested) that holds the helper's node.
  virtual INode* GetHelperSceneRoot() = 0;
  // The names of the referenced nodes the user deleted.
  virtual StringTab& NodesToDelete() = 0;
  // The node of the reference's record of that name (a record's own name,
  // without the name prefix); null when no record of the name has a node.
  virtual INode* FindReferencedNode(const WStr& name) = 0;
  // TRUE while the running load pairs the nodes its merge brought in with
  // their records and node is one of them; FALSE at any other time.
  virtual BOOL IsNodeOfRunningMerge(INode* node) = 0;
  // The helper's handle: what a load or unload notes as the reference it
  // works on (core/OperationState.h).
  virtual AnimHandle GetReferenceHandle() = 0;

 protected:
  // Records never own or delete their reference.
  ~ReferenceServices() = default;
};

// TRUE when a change of an item of a record may be the plug-in's own work:
// an operation runs, it is no load or unload of another reference, and no
// user's callback that an operation on every reference runs makes it
// (core/OperationState.h). helperOf answers the record's helper (null:
// none); it is called only when the operation names a reference, so
// outside operations this is one read.
template <class HelperOf>
BOOL IsOperationWorkingOnHelper(HelperOf helperOf) {
  if (GetOperationPhase() == VT_PHASE_NONE) return FALSE;
  // No reference noted: every reference counts, without asking the owner.
  // A user's callback the phase runs is still told apart.
  if (GetWorkedReference() == 0) return IsOperationWorkingOn(0);
  ReferenceServices* helper = helperOf();
  return IsOperationWorkingOn(helper ? helper->GetReferenceHandle() : 0);
}
