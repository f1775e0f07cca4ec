/*
 * One NotedDuringUndo list serves all three functions; following it calls
 * FollowPropertiesAfterUndo on each record the list hands back, and Forget empties it.
 */
#include "model/NodePropertyEditsDuringUndo.h"

#include "core/NotedDuringUndo.h"
#include "model/RefNode.h"

namespace {

NotedDuringUndo<RefNode>& NotedRecords() {
  static NotedDuringUndo<RefNode> noted;
  return noted;
}

}  // namespace

void NoteNodePropertyEditDuringUndo(RefNode* record) { NotedRecords().Note(record); }

void ForgetNodePropertyEditsDuringUndo() { NotedRecords().Forget(); }

void FollowNodePropertyEditsMadeDuringUndo() {
  NotedRecords().FollowEach([](RefNode* record) { record->FollowPropertiesAfterUndo(); });
}
