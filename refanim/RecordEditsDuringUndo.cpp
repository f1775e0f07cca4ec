#include "refanim/RecordEditsDuringUndo.h"

#include <vector>

#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "refanim/RefAnim.h"

namespace {

std::vector<AnimHandle>& NotedRecords() {
  static std::vector<AnimHandle> noted;
  return noted;
}

}  // namespace

void NoteRecordEditDuringUndo(RefAnim* record) {
  const AnimHandle handle = Animatable::GetHandleByAnim(record);
  for (AnimHandle noted : NotedRecords())
    if (noted == handle) return;
  NotedRecords().push_back(handle);
}

void ForgetRecordEditsDuringUndo() { NotedRecords().clear(); }

void FollowRecordEditsMadeDuringUndo() {
  if (GetOperationPhase() != VT_PHASE_NONE) return;
  std::vector<AnimHandle> noted;
  noted.swap(NotedRecords());
  for (AnimHandle handle : noted) {
    // An earlier record's follow may change the scene and so reach a
    // user's code that deletes this one.
    auto* record = dynamic_cast<RefAnim*>(Animatable::GetAnimByHandle(handle));
    if (IsAnimAlive(record)) record->FollowEditsAfterUndo();
  }
}
