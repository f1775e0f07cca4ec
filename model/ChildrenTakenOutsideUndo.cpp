#include "model/ChildrenTakenOutsideUndo.h"

#include <unordered_set>
#include <vector>

#include "core/OperationState.h"
#include "model/RefNode.h"

namespace {

// By the records' handles: a record freed since is not found again. A set:
// a script with undo off may link many nodes below many referenced nodes.
std::unordered_set<AnimHandle>& Noted() {
  static std::unordered_set<AnimHandle> noted;
  return noted;
}

}  // namespace

void NoteChildTakenOutsideUndo(RefNode* record) {
  if (record) Noted().insert(Animatable::GetHandleByAnim(record));
}

void ForgetChildrenTakenOutsideUndo() { Noted().clear(); }

void FollowChildrenTakenOutsideUndo() {
  // Nothing is followed while an operation of the plug-in runs (a user's
  // callback may undo meanwhile): the children of the records it works on
  // wait at the scene's root for its load.
  if (GetOperationPhase() != VT_PHASE_NONE || Noted().empty()) return;
  // Taken first: a record freed meanwhile leaves the list here, and one
  // noted meanwhile is followed at the next undo or redo.
  const std::vector<AnimHandle> handles(Noted().begin(), Noted().end());
  for (AnimHandle handle : handles) {
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(handle));
    if (record)
      record->LetGoOfChildrenShownElsewhere();
    else
      Noted().erase(handle);
  }
}
