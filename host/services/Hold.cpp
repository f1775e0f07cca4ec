// The undo buffer. Records put while a hold is open belong to the hold;
// Accept makes them one undo entry, which owns them until it is dropped
// (buffer cleared, pushed off the end, or discarded by a new edit after an
// undo). Because records are freed only then, a record may keep an object
// alive (or point into one) for as long as its entry can still be undone.
#include "Hold.h"

#include <deque>
#include <utility>

#include "Notify.h"

namespace {

constexpr int kDefaultMaxEntries = 100;

using Records = std::vector<std::unique_ptr<RestoreObj>>;

// Newest first: a later record may point into what an earlier one owns.
void DeleteRecords(Records& records) {
  Records doomed = std::move(records);
  records.clear();
  while (!doomed.empty()) doomed.pop_back();
}

// Sets a flag for the length of a scope, even when a record throws.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// Suspends the hold (a count) for the length of a scope.
class SuspendScope {
 public:
  explicit SuspendScope(int& count) : count_(count) { ++count_; }
  ~SuspendScope() { --count_; }
  SuspendScope(const SuspendScope&) = delete;
  SuspendScope& operator=(const SuspendScope&) = delete;

 private:
  int& count_;
};

// Announces the end of an undo or redo with its entry's name, once the
// entry is filed (which may drop it: the name is copied first). What
// handlers change now is not the replay's.
template <class File>
void FileAndAnnounce(const WStr& entryName, File&& file, int code) {
  const WStr name = entryName;
  file();
  BroadcastNotification(code, const_cast<MCHAR*>(name.data()));
}

}  // namespace

struct Hold::Impl {
  struct Entry {
    WStr name;
    Records records;
  };

  Records open;               // records of the hold being built, in put order
  std::vector<size_t> marks;  // open.size() at each Begin; size() is the nesting depth
  int suspendCount = 0;
  bool restoring = false;
  bool redoing = false;
  std::deque<Entry> undo;  // oldest at the front
  std::deque<Entry> redo;  // next to redo at the back
  int maxEntries = kDefaultMaxEntries;
  // Bumped whenever the buffer is cleared, so an undo or redo that a record
  // interrupts with a clear does not put its entry back afterwards.
  unsigned clearGeneration = 0;

  static void DeleteEntries(std::deque<Entry>& entries) {
    std::deque<Entry> doomed = std::move(entries);
    entries.clear();
    while (!doomed.empty()) {
      Entry e = std::move(doomed.back());
      doomed.pop_back();
      DeleteRecords(e.records);
    }
  }

  void TrimToMax() {
    while (static_cast<int>(undo.size()) > maxEntries) {
      Entry oldest = std::move(undo.front());
      undo.pop_front();
      DeleteRecords(oldest.records);
    }
  }
};

Hold theHold;

Hold::Hold() : impl_(std::make_unique<Impl>()) {}

Hold::~Hold() { Reset(); }

void Hold::Begin() { impl_->marks.push_back(impl_->open.size()); }

void Hold::Put(RestoreObj* rob) {
  std::unique_ptr<RestoreObj> owned(rob);
  if (!owned || !Holding()) return;  // nobody will ever undo it: free it now
  impl_->open.push_back(std::move(owned));
}

void Hold::Accept(const MCHAR* name) {
  Impl& d = *impl_;
  if (d.marks.empty()) return;
  d.marks.pop_back();
  if (!d.marks.empty()) return;  // a nested hold folds into the outer one
  if (d.open.empty()) return;    // nothing changed: no entry

  Impl::Entry entry;
  entry.name = WStr(name);
  entry.records = std::move(d.open);
  d.open.clear();
  Impl::DeleteEntries(d.redo);  // a new edit ends the redo history
  d.undo.push_back(std::move(entry));
  // EndHold after the entry is in place, so a record that throws leaves a
  // consistent buffer.
  Impl::Entry& placed = d.undo.back();
  std::vector<RestoreObj*> recs;
  for (auto& r : placed.records) recs.push_back(r.get());
  d.TrimToMax();
  for (RestoreObj* r : recs) r->EndHold();
}

void Hold::Cancel() {
  Impl& d = *impl_;
  if (d.marks.empty()) return;
  size_t mark = d.marks.back();
  d.marks.pop_back();
  // Only the records of this (innermost) hold are taken back; an outer hold
  // goes on with what it had.
  Records cancelled;
  for (size_t i = mark; i < d.open.size(); ++i) cancelled.push_back(std::move(d.open[i]));
  d.open.resize(mark);
  {
    FlagScope scope(d.restoring);
    try {
      for (auto it = cancelled.rbegin(); it != cancelled.rend(); ++it) (*it)->Restore(FALSE);
    } catch (...) {
      DeleteRecords(cancelled);
      throw;
    }
  }
  DeleteRecords(cancelled);
}

int Hold::Holding() const {
  const Impl& d = *impl_;
  return !d.marks.empty() && d.suspendCount == 0 && !d.restoring && !d.redoing ? TRUE : FALSE;
}

int Hold::Restoring() const { return impl_->restoring ? TRUE : FALSE; }
int Hold::Redoing() const { return impl_->redoing ? TRUE : FALSE; }

void Hold::Suspend() { ++impl_->suspendCount; }

void Hold::Resume() {
  if (impl_->suspendCount > 0) --impl_->suspendCount;
}

int Hold::IsSuspended() const { return impl_->suspendCount > 0 ? TRUE : FALSE; }

bool Hold::Undo() {
  Impl& d = *impl_;
  if (d.undo.empty() || !d.marks.empty() || d.restoring || d.redoing) return false;
  Impl::Entry entry = std::move(d.undo.back());
  d.undo.pop_back();
  unsigned generation = d.clearGeneration;
  auto file = [&] {
    if (d.clearGeneration == generation) {
      d.redo.push_back(std::move(entry));
    } else {
      DeleteRecords(entry.records);
    }
  };
  {
    FlagScope scope(d.restoring);
    try {
      for (auto it = entry.records.rbegin(); it != entry.records.rend(); ++it) (*it)->Restore(TRUE);
    } catch (...) {
      file();
      throw;
    }
  }
  FileAndAnnounce(entry.name, file, NOTIFY_SCENE_UNDO);
  return true;
}

bool Hold::Redo() {
  Impl& d = *impl_;
  if (d.redo.empty() || !d.marks.empty() || d.restoring || d.redoing) return false;
  Impl::Entry entry = std::move(d.redo.back());
  d.redo.pop_back();
  unsigned generation = d.clearGeneration;
  auto file = [&] {
    if (d.clearGeneration == generation) {
      d.undo.push_back(std::move(entry));
      d.TrimToMax();
    } else {
      DeleteRecords(entry.records);
    }
  };
  {
    FlagScope scope(d.redoing);
    try {
      for (auto& r : entry.records) r->Redo();
    } catch (...) {
      file();
      throw;
    }
  }
  FileAndAnnounce(entry.name, file, NOTIFY_SCENE_REDO);
  return true;
}

// A clear is a point no undo goes back past. Records already put into a
// hold that is still open describe changes made before that point: they
// are dropped with the entries (an open hold could otherwise bring them back
// later, over a scene the clearing operation has rebuilt, pointing into
// objects whose own records are gone). Their hold has ended for them, so
// they are told so first (EndHold, in put order, as Accept does), while
// everything they point into is still alive: a record that finishes its
// work when its hold ends (or clears a "held" mark of its owner) does so.
// What EndHold changes happens before the clear, so it puts no record. The
// holds stay open and collect what comes after the clear.
void Hold::ClearBuffer() {
  Impl& d = *impl_;
  ++d.clearGeneration;
  Records ended = std::move(d.open);
  d.open.clear();
  for (size_t& mark : d.marks) mark = 0;
  auto drop = [&] {
    DeleteRecords(ended);
    Impl::DeleteEntries(d.redo);
    Impl::DeleteEntries(d.undo);
  };
  try {
    SuspendScope suspended(d.suspendCount);
    for (auto& r : ended) r->EndHold();
  } catch (...) {
    drop();
    throw;
  }
  drop();
}

int Hold::NumUndoEntries() const { return static_cast<int>(impl_->undo.size()); }
int Hold::NumRedoEntries() const { return static_cast<int>(impl_->redo.size()); }

WStr Hold::UndoEntryName(int i) const {
  const auto& u = impl_->undo;
  if (i < 0 || i >= static_cast<int>(u.size())) return WStr();
  return u[u.size() - 1 - static_cast<size_t>(i)].name;
}

WStr Hold::RedoEntryName(int i) const {
  const auto& r = impl_->redo;
  if (i < 0 || i >= static_cast<int>(r.size())) return WStr();
  return r[r.size() - 1 - static_cast<size_t>(i)].name;
}

void Hold::SetMaxEntries(int n) {
  impl_->maxEntries = n < 1 ? 1 : n;
  impl_->TrimToMax();
}

int Hold::GetMaxEntries() const { return impl_->maxEntries; }

int Hold::HoldDepth() const { return static_cast<int>(impl_->marks.size()); }

void Hold::Reset() {
  Impl& d = *impl_;
  d.marks.clear();
  d.suspendCount = 0;
  DeleteRecords(d.open);  // discarded, not restored: the state is being thrown away
  ClearBuffer();
  d.maxEntries = kDefaultMaxEntries;
}

int GetSystemSetting(int id) {
  if (id != SYSSET_CLEAR_UNDO) return 0;
  theHold.ClearBuffer();
  return TRUE;
}
