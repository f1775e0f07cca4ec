// An operation's hold on the helper it works on, kept by the helper's
// animatable handle. Between its steps an operation calls code it does not
// control: host notifications reach every registered handler (other
// plug-ins' too), and the host's merge and node deletions send them. Such
// code may delete the helper. The watch answers whether the helper still
// exists without touching it, so that the operation can stop, report and
// put its own state back instead of reading freed memory.
#pragma once

#include "Animatable.h"
#include "MAXException.h"
#include "Tab.h"
#include "core/DeletionLock.h"

class VantorelHelper;

class HelperWatch {
 public:
  explicit HelperWatch(VantorelHelper* helper);
  // The helper, or null once it was deleted (also while an undo record
  // still keeps its memory). Inline: the walks over a helper's records ask
  // it before each record.
  VantorelHelper* Get() const {
    return anim_ && Animatable::GetAnimByHandle(handle_) == anim_ ? helper_ : nullptr;
  }
  bool Gone() const { return Get() == nullptr; }
  // Throws HelperGoneError when the helper was deleted.
  void Check() const {
    if (Gone()) ThrowGone();
  }

 private:
  [[noreturn]] static void ThrowGone();

  VantorelHelper* helper_;
  // The helper as the host's animatable, compared with what its handle
  // answers.
  Animatable* anim_;
  AnimHandle handle_;
};

// The failure of an operation whose helper was deleted under it.
class HelperGoneError : public MAXException {
 public:
  HelperGoneError();
};

// Calls work(record) for each record of one of the watched helper's tables,
// by place, as ForEachRecord does, for work that calls out to the host: the
// record is locked while its work runs (a handler that deletes the helper
// does not free it under its own member function), and the helper is looked
// up again before the table is read. Each lock ends with its record's work,
// however the work ends. Throws HelperGoneError once the helper is gone.
template <class Record, class Work>
void ForEachRecordWatched(const HelperWatch& watch, Tab<Record*>& table, Work work) {
  for (int i = 0;; ++i) {
    watch.Check();
    if (i >= table.Count()) return;
    if (Record* record = table[i]) {
      const DeletionLock lock(record);
      work(record);
    }
  }
}
