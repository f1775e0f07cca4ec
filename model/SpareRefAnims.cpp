#include "model/SpareRefAnims.h"

#include <algorithm>
#include <utility>

#include "Animatable.h"
#include "DependentIterator.h"
#include "refanim/RefAnim.h"

namespace {

// A list whose room exceeds this many records goes with its set rather
// than waiting for the next one.
constexpr std::size_t kKeptListRoom = 4096;

// Emptied lists of finished sets, with their room. A set made while
// another is alive (an update started from a callback) takes lists of its
// own.
std::vector<std::vector<RefAnim*>>& ListPool() {
  static thread_local std::vector<std::vector<RefAnim*>> pool;
  return pool;
}

void TakeList(std::vector<RefAnim*>& list) {
  std::vector<std::vector<RefAnim*>>& pool = ListPool();
  if (pool.empty()) return;
  list = std::move(pool.back());
  pool.pop_back();
}

void GiveList(std::vector<RefAnim*>& list) {
  if (list.capacity() == 0 || list.capacity() > kKeptListRoom) return;
  list.clear();
  ListPool().push_back(std::move(list));
}

}  // namespace

SpareRefAnims::SpareRefAnims() {
  TakeList(records_);
  TakeList(holding_);
}

SpareRefAnims::~SpareRefAnims() {
  Release();
  GiveList(records_);
  GiveList(holding_);
}

namespace {

// Neither an override flag nor another's lock.
bool MayWait(RefAnim* record) {
  return record && (record->GetFlags() & REFANIM_OVERRIDE_FLAGS) == 0 && !record->TestAFlag(A_LOCK_TARGET);
}

bool HoldsNothing(RefAnim* record) {
  const int count = record->NumRefs();
  for (int i = 0; i < count; ++i)
    if (record->GetReference(i)) return false;
  return true;
}

// The holder's one reference is the only one: the drop frees the record.
bool HeldByOnly(RefAnim* record, ReferenceMaker* holder) {
  DependentIterator it(record);
  return it.Next() == holder && it.Next() == nullptr;
}

}  // namespace

bool SpareRefAnims::CanSpare(RefAnim* record) { return MayWait(record) && HoldsNothing(record); }

SpareRefAnims::Fit SpareRefAnims::FitOf(RefAnim* record, ReferenceMaker* holder) {
  if (!MayWait(record)) return Fit::kNo;
  if (HoldsNothing(record)) return Fit::kAsIs;
  return HeldByOnly(record, holder) ? Fit::kOnceCleared : Fit::kNo;
}

SpareRefAnims::Fit SpareRefAnims::FitOfEntry(RefAnim* record) {
  if (!HeldByItsTableOnly(record) || record->TestAFlag(A_LOCK_TARGET)) return Fit::kNo;
  return HoldsNothing(record) ? Fit::kAsIs : Fit::kOnceCleared;
}

bool SpareRefAnims::HasDependents(RefAnim* record) {
  DependentIterator it(record);
  return it.Next() != nullptr;
}

void SpareRefAnims::Reserve(int count) { records_.reserve(static_cast<std::size_t>(count)); }

void SpareRefAnims::DropIndex() {
  byNumbers_->clear();
  indexed_ = false;
}

void SpareRefAnims::AddHolding(RefAnim* record) {
  Add(record);
  if (!holding_.empty() && holding_.back() > record) sortedHolding_ = false;
  holding_.push_back(record);
}

bool SpareRefAnims::IsHoldingSorted(RefAnim* record) {
  if (!sortedHolding_) {
    std::sort(holding_.begin(), holding_.end());
    sortedHolding_ = true;
  }
  return std::binary_search(holding_.begin(), holding_.end(), record);
}

std::size_t SpareRefAnims::HashOf(const RefPathNumbers& numbers) {
  // FNV-1a over the path's numbers.
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = kOffsetBasis;
  for (int number : numbers) {
    hash ^= static_cast<std::uint32_t>(number);
    hash *= kPrime;
  }
  return static_cast<std::size_t>(hash);
}

RefAnim* SpareRefAnims::TakeAt(std::size_t index) {
  RefAnim* record = records_[index];
  records_[index] = nullptr;
  --remaining_;
  next_ = index + 1;
  record->ClearAFlag(A_LOCK_TARGET);
  return record;
}

RefAnim* SpareRefAnims::Take(const RefPathNumbers& numbers) {
  if (remaining_ == 0) return nullptr;
  if (next_ < records_.size() && records_[next_] && SameRefPath(records_[next_]->PathNumbers(), numbers))
    return TakeAt(next_);
  // A node's item has a handful of records: past the expected one, a look
  // through them all costs less than building the lookup.
  if (records_.size() <= kLookedThroughCount) {
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (records_[i] && SameRefPath(records_[i]->PathNumbers(), numbers)) return TakeAt(i);
    return nullptr;
  }
  if (!byNumbers_) byNumbers_ = std::make_unique<std::unordered_multimap<std::size_t, std::size_t>>();
  std::unordered_multimap<std::size_t, std::size_t>& byNumbers = *byNumbers_;
  if (!indexed_) {
    byNumbers.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (records_[i]) byNumbers.emplace(HashOf(records_[i]->PathNumbers()), i);
    indexed_ = true;
  }
  // Of several records with the same path, the first in table order.
  auto [first, last] = byNumbers.equal_range(HashOf(numbers));
  auto best = byNumbers.end();
  for (auto it = first; it != last; ++it) {
    RefAnim* record = records_[it->second];
    if (record && SameRefPath(record->PathNumbers(), numbers) && (best == byNumbers.end() || it->second < best->second))
      best = it;
  }
  if (best == byNumbers.end()) return nullptr;
  const std::size_t index = best->second;
  byNumbers.erase(best);
  return TakeAt(index);
}

void SpareRefAnims::Release() {
  // The list is emptied before the first record goes (a record's deletion
  // may run other code), and kept for the next set.
  std::vector<RefAnim*> records;
  records.swap(records_);
  remaining_ = 0;
  next_ = 0;
  if (indexed_) byNumbers_->clear();
  indexed_ = false;
  holding_.clear();
  sortedHolding_ = true;
  for (RefAnim* record : records) {
    if (!record) continue;
    record->ClearAFlag(A_LOCK_TARGET);
    record->MaybeAutoDelete();
  }
  if (records_.capacity() == 0) {
    records.clear();
    records_.swap(records);
  }
}
