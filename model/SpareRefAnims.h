// The records without an override that a reload's update of an edited
// item takes out of its table before the item's overrides are re-applied.
// Making such a record again for the new item gives the record it was: the
// same path, no flags, the new animatable. So instead of being dropped
// and made anew, each waits here, alive but in no table, and the walk
// that records the new item gives it the place a new record would take
// (RefBase::CreateRefAnims with the set). The table, seen from scripts and
// the saved file, is the one the drop and the new records would leave.
//
// Only a record that holds no reference is set aside (one whose table is
// its only holder lets go of its references where its drop would have
// freed it): nothing reaches it while it waits (no animatable lists it
// among its dependents), just as nothing would reach a dropped one. A record is kept alive by the host's
// target lock (A_LOCK_TARGET) while it waits; what the walk does not take
// is released when the set goes, however the update ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "refanim/RefAnim.h"
#include "refanim/RefPath.h"

class ReferenceMaker;

class SpareRefAnims {
 public:
  // The lists come from the ones earlier sets left behind: an update sets
  // records aside for every edited node of a reload, one node after another.
  SpareRefAnims();
  ~SpareRefAnims();
  SpareRefAnims(const SpareRefAnims&) = delete;
  SpareRefAnims& operator=(const SpareRefAnims&) = delete;

  // Whether record can wait here: no override flag, holding no reference,
  // and not locked by anyone else.
  static bool CanSpare(RefAnim* record);
  // How record can wait here, held by holder: not at all, as it is
  // (CanSpare), or, held by holder alone and without an override flag, once
  // it let go of the references it still holds (the caller has it let go of
  // them where dropping it would have freed it).
  enum class Fit { kNo, kAsIs, kOnceCleared };
  static Fit FitOf(RefAnim* record, ReferenceMaker* holder);
  // Whether anything still references record.
  static bool HasDependents(RefAnim* record);
  // FitOf for an entry without an override flag of a table, held by the
  // table's owner, which nothing else may hold (kNo where anything else
  // does): no other holder's place among its dependents then changes when
  // the owner drops it and takes it back.
  static Fit FitOfEntry(RefAnim* record);
  // Whether an entry of a table is held by the table's owner alone.
  static bool HeldByItsTableOnly(RefAnim* record) { return record->NumDependents() == 1; }
  void Reserve(int count);
  // Locks the record; the caller then drops its own reference. Records are
  // added in the order the walk is expected to meet them.
  void Add(RefAnim* record) {
    record->SetAFlag(A_LOCK_TARGET);
    records_.push_back(record);
    ++remaining_;
    if (indexed_) DropIndex();
  }
  // Add for a record that still holds references (Fit::kOnceCleared).
  void AddHolding(RefAnim* record);
  // Whether record was added by AddHolding.
  bool IsHolding(RefAnim* record) {
    if (holding_.size() <= kLookedThroughHolding) {
      for (RefAnim* held : holding_)
        if (held == record) return true;
      return false;
    }
    return IsHoldingSorted(record);
  }
  bool Empty() const { return remaining_ == 0; }
  // The first record not taken yet whose path numbers are numbers, its
  // lock cleared: the caller references it at once. Null when none.
  RefAnim* Take(const RefPathNumbers& numbers);
  // Unlocks and releases the records not taken (each is freed when nothing
  // else holds it).
  void Release();

 private:
  // Up to this many records, a miss looks through them in order rather
  // than by path numbers.
  static constexpr std::size_t kLookedThroughCount = 32;

  // Up to this many holding records, IsHolding looks through them.
  static constexpr std::size_t kLookedThroughHolding = 8;

  bool IsHoldingSorted(RefAnim* record);
  void DropIndex();
  static std::size_t HashOf(const RefPathNumbers& numbers);
  RefAnim* TakeAt(std::size_t index);

  // Null once taken.
  std::vector<RefAnim*> records_;
  // The records added by AddHolding, in address order once sortedHolding_.
  std::vector<RefAnim*> holding_;
  bool sortedHolding_ = true;
  std::size_t remaining_ = 0;
  // The walk meets the records in their table order unless the item's
  // structure changed: the next record in that order is tried first, and
  // a lookup by path numbers is built on the first miss.
  std::size_t next_ = 0;
  // Made on the first lookup that needs it (most sets never do).
  std::unique_ptr<std::unordered_multimap<std::size_t, std::size_t>> byNumbers_;
  bool indexed_ = false;
};
