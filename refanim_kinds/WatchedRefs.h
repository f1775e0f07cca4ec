// What the records that watch an animatable's references share: the bound
// on a reference count read from a scene file, reading such a count, and
// the question whether a reference is used by anyone besides the animatable
// (and the watching record itself, whose weak reference says nothing about
// the target's own life).
#pragma once

#include "DependentIterator.h"
#include "ReferenceTarget.h"
#include "SceneIO.h"
#include "Tab.h"

// More watched references than this in a file is damage, not a scene.
constexpr int REFANIM_MAX_WATCHED_REFS = 1048576;

// Reads one 32-bit int filling the open chunk's next bytes; IO_ERROR when
// the chunk is short.
inline IOResult ReadWatchedInt(ILoad* iload, int& value) {
  ULONG read = 0;
  IOResult res = iload->Read(&value, sizeof value, &read);
  if (res == IO_OK && read != sizeof value) return IO_ERROR;
  return res;
}

// Whether a count read from a file may size a table.
inline bool IsWatchedCountInRange(int count) { return count >= 0 && count <= REFANIM_MAX_WATCHED_REFS; }

// A record's watched references: most records watch one reference or none,
// so one is kept in place and only more take a heap block. Reads, sizes
// and empties as a Tab does; an index outside throws the same error; a
// grown table's new entries are null.
class WatchedRefTable {
 public:
  WatchedRefTable() = default;
  ~WatchedRefTable() { ZeroCount(); }
  WatchedRefTable(const WatchedRefTable&) = delete;
  WatchedRefTable& operator=(const WatchedRefTable&) = delete;

  int Count() const { return count_; }
  ReferenceTarget*& operator[](int i) {
    Check(i);
    return count_ == 1 ? one_ : many_[i];
  }
  ReferenceTarget* const& operator[](int i) const {
    Check(i);
    return count_ == 1 ? one_ : many_[i];
  }
  void SetCount(int n) {
    if (n < 0) n = 0;
    if (n == count_) return;
    if (n <= 1) {
      ReferenceTarget* first = count_ > 0 ? (*this)[0] : nullptr;
      ZeroCount();
      if (n == 1) one_ = first;
    } else {
      auto** items = new ReferenceTarget*[static_cast<size_t>(n)]();
      for (int i = 0; i < count_ && i < n; ++i) items[i] = (*this)[i];
      ZeroCount();
      many_ = items;
    }
    count_ = n;
  }
  void ZeroCount() {
    if (count_ > 1) delete[] many_;
    one_ = nullptr;
    count_ = 0;
  }

 private:
  void Check(int i) const {
    if (i < 0 || i >= count_) ThrowTabIndexError();
  }

  union {
    ReferenceTarget* one_ = nullptr;  // while the count is 1
    ReferenceTarget** many_;          // while the count is above 1
  };
  int count_ = 0;
};

// Reference i of a watching record: the animatable at 0 (and below), the
// watched reference i - 1 from 1 on, nothing beyond the table.
template <typename Table>
RefTargetHandle WatchedReference(ReferenceTarget* anim, const Table& watched, int i) {
  if (i < 1) return anim;
  if (i <= watched.Count()) return watched[i - 1];
  return nullptr;
}

// Stores a watched reference i (from 1 on; beyond the table nothing is
// stored). Answers false for reference 0 and below, which the base record
// keeps.
template <typename Table>
bool StoreWatchedReference(Table& watched, int i, RefTargetHandle rtarg) {
  if (i < 1) return false;
  if (i <= watched.Count()) watched[i - 1] = rtarg;
  return true;
}

// Whether target has a dependent other than anim and watcher.
inline bool HasOtherDependent(ReferenceTarget* target, ReferenceMaker* anim, ReferenceMaker* watcher) {
  if (!target) return false;
  DependentIterator it(target);
  for (ReferenceMaker* maker = it.Next(); maker; maker = it.Next())
    if (maker != anim && maker != watcher) return true;
  return false;
}
