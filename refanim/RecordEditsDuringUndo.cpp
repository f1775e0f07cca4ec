/*
 * Holds one NotedDuringUndo of records, made on first use; the three functions note into it, clear
 * it, and call FollowEditsAfterUndo on each noted record.
 */
#include "refanim/RecordEditsDuringUndo.h"

#include "core/NotedDuringUndo.h"
#include "refanim/RefAnim.h"

namespace {

NotedDuringUndo<RefAnim>& NotedRecords() {
  static NotedDuringUndo<RefAnim> noted;
  return noted;
}

}  // namespace

void NoteRecordEditDuringUndo(RefAnim* record) { NotedRecords().Note(record); }

void ForgetRecordEditsDuringUndo() { NotedRecords().Forget(); }

void FollowRecordEditsMadeDuringUndo() {
  NotedRecords().FollowEach([](RefAnim* record) { record->FollowEditsAfterUndo(); });
}
