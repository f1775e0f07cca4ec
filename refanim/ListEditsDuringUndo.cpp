#include "refanim/ListEditsDuringUndo.h"

#include <vector>

#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "refanim/RefAnimListCtrl.h"

namespace {

std::vector<AnimHandle>& NotedLists() {
  static std::vector<AnimHandle> noted;
  return noted;
}

}  // namespace

void NoteListEditDuringUndo(RefAnimListCtrl* record) {
  const AnimHandle handle = Animatable::GetHandleByAnim(record);
  for (AnimHandle noted : NotedLists())
    if (noted == handle) return;
  NotedLists().push_back(handle);
}

void ForgetListEditsDuringUndo() { NotedLists().clear(); }

void FollowListEditsMadeDuringUndo() {
  if (GetOperationPhase() != VT_PHASE_NONE) return;
  std::vector<AnimHandle> noted;
  noted.swap(NotedLists());
  for (AnimHandle handle : noted) {
    // An earlier record's follow may run a user's code that deletes this one.
    auto* record = dynamic_cast<RefAnimListCtrl*>(Animatable::GetAnimByHandle(handle));
    if (IsAnimAlive(record)) record->FollowListAfterUndo();
  }
}
