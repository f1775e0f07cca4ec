/*
 * Holds one NotedDuringUndo of list controller records, made on first use; noting, forgetting and
 * following all go through it, and following calls each noted record's FollowListAfterUndo.
 */
#include "refanim/ListEditsDuringUndo.h"

#include "core/NotedDuringUndo.h"
#include "refanim/RefAnimListCtrl.h"

namespace {

NotedDuringUndo<RefAnimListCtrl>& NotedLists() {
  static NotedDuringUndo<RefAnimListCtrl> noted;
  return noted;
}

}  // namespace

void NoteListEditDuringUndo(RefAnimListCtrl* record) { NotedLists().Note(record); }

void ForgetListEditsDuringUndo() { NotedLists().Forget(); }

void FollowListEditsMadeDuringUndo() {
  NotedLists().FollowEach([](RefAnimListCtrl* record) { record->FollowListAfterUndo(); });
}
