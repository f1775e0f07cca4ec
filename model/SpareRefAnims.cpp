#include "model/SpareRefAnims.h"

#include "Animatable.h"
#include "DependentIterator.h"
#include "refanim/RefAnim.h"

bool SpareRefAnims::CanSpare(RefAnim* record) {
  if (!record || (record->GetFlags() & REFANIM_OVERRIDE_FLAGS) != 0 || record->TestAFlag(A_LOCK_TARGET)) return false;
  const int count = record->NumRefs();
  for (int i = 0; i < count; ++i)
    if (record->GetReference(i)) return false;
  return true;
}

bool SpareRefAnims::CanSpareOnceCleared(RefAnim* record, ReferenceMaker* holder) {
  if (!record || (record->GetFlags() & REFANIM_OVERRIDE_FLAGS) != 0 || record->TestAFlag(A_LOCK_TARGET)) return false;
  // The holder's one reference is the only one: the drop frees the record.
  DependentIterator it(record);
  return it.Next() == holder && it.Next() == nullptr;
}

bool SpareRefAnims::HasDependents(RefAnim* record) {
  DependentIterator it(record);
  return it.Next() != nullptr;
}

void SpareRefAnims::Reserve(int count) { records_.reserve(static_cast<std::size_t>(count)); }

void SpareRefAnims::Add(RefAnim* record) {
  record->SetAFlag(A_LOCK_TARGET);
  records_.push_back(record);
  ++remaining_;
  if (indexed_) {
    byNumbers_.clear();
    indexed_ = false;
  }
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
  if (!indexed_) {
    byNumbers_.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (records_[i]) byNumbers_.emplace(HashOf(records_[i]->PathNumbers()), i);
    indexed_ = true;
  }
  // Of several records with the same path, the first in table order.
  auto [first, last] = byNumbers_.equal_range(HashOf(numbers));
  auto best = byNumbers_.end();
  for (auto it = first; it != last; ++it) {
    RefAnim* record = records_[it->second];
    if (record && SameRefPath(record->PathNumbers(), numbers) && (best == byNumbers_.end() || it->second < best->second))
      best = it;
  }
  if (best == byNumbers_.end()) return nullptr;
  const std::size_t index = best->second;
  byNumbers_.erase(best);
  return TakeAt(index);
}

void SpareRefAnims::Release() {
  std::vector<RefAnim*> records;
  records.swap(records_);
  remaining_ = 0;
  next_ = 0;
  byNumbers_.clear();
  indexed_ = false;
  for (RefAnim* record : records) {
    if (!record) continue;
    record->ClearAFlag(A_LOCK_TARGET);
    record->MaybeAutoDelete();
  }
}
