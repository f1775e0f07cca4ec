#include "model/NodePropertyEditsDuringUndo.h"

#include <vector>

#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "model/RefNode.h"

namespace {

std::vector<AnimHandle>& NotedRecords() {
  static std::vector<AnimHandle> noted;
  return noted;
}

}  // namespace

void NoteNodePropertyEditDuringUndo(RefNode* record) {
  const AnimHandle handle = Animatable::GetHandleByAnim(record);
  for (AnimHandle noted : NotedRecords())
    if (noted == handle) return;
  NotedRecords().push_back(handle);
}

void ForgetNodePropertyEditsDuringUndo() { NotedRecords().clear(); }

void FollowNodePropertyEditsMadeDuringUndo() {
  if (GetOperationPhase() != VT_PHASE_NONE) return;
  std::vector<AnimHandle> noted;
  noted.swap(NotedRecords());
  for (AnimHandle handle : noted) {
    // The follow runs no user's code, but a record may be gone since the
    // callback noted it (a later callback of the same undo deleted it).
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(handle));
    if (IsAnimAlive(record)) record->FollowPropertiesAfterUndo();
  }
}
