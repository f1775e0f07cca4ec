#include "NodeChildren.h"

#include "INode.h"

namespace host {

namespace {
constexpr int kSpareHoles = 64;  // empty slots allowed beyond the child count
int LowBit(int k) { return k & -k; }
}  // namespace

INode* NodeChildren::At(int i) const {
  if (i < 0 || i >= live_) return nullptr;
  return slots_[static_cast<size_t>(SlotOf(i))];
}

int NodeChildren::IndexOf(const INode* child) const {
  if (!child) return -1;
  int slot = child->childSlot_;
  if (slot < 0 || slot >= static_cast<int>(slots_.size()) || slots_[static_cast<size_t>(slot)] != child) return -1;
  return CountBefore(slot);
}

std::vector<INode*> NodeChildren::All() const {
  std::vector<INode*> out;
  out.reserve(static_cast<size_t>(live_));
  for (INode* c : slots_)
    if (c) out.push_back(c);
  return out;
}

void NodeChildren::Insert(INode* child, int at) {
  if (!child) return;
  if (at < 0 || at >= live_) {
    AppendSlot(child);
    return;
  }
  int next = SlotOf(at);
  int prev = at > 0 ? SlotOf(at - 1) : -1;
  if (next - prev <= 1) {
    // No empty slot between the neighbours: open a gap before index at.
    Repack(at, live_ / 2 + 8);
    next = SlotOf(at);
    prev = at > 0 ? SlotOf(at - 1) : -1;
    Place(child, prev + (next - prev) / 2);
    return;
  }
  // Insertions in ascending order take the slot right after the previous
  // child, insertions at one index (descending) the slot right before the
  // next, so a run of either kind uses up the whole gap.
  Place(child, lastInserted_ == prev ? prev + 1 : next - 1);
}

void NodeChildren::Remove(INode* child) {
  if (IndexOf(child) < 0) return;
  int slot = child->childSlot_;
  slots_[static_cast<size_t>(slot)] = nullptr;
  AddCount(slot, -1);
  child->childSlot_ = -1;
  --live_;
  if (live_ == 0) {
    slots_.clear();
    tree_.clear();
    lastInserted_ = -1;
    return;
  }
  // Empty slots at the end go at once (a Fenwick tree can lose its last
  // entries without touching the others).
  while (!slots_.empty() && !slots_.back()) {
    slots_.pop_back();
    tree_.pop_back();
  }
  if (static_cast<int>(slots_.size()) - live_ > live_ + kSpareHoles) Repack(-1, 0);
}

int NodeChildren::SlotOf(int index) const {
  const int n = static_cast<int>(slots_.size());
  if (n == live_) return index;  // no empty slot
  int pos = 0;
  int rest = index + 1;
  int step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    if (pos + step <= n && tree_[static_cast<size_t>(pos + step)] < rest) {
      pos += step;
      rest -= tree_[static_cast<size_t>(pos)];
    }
  }
  return pos;  // 1-based pos + 1 is the slot, so the 0-based slot is pos
}

int NodeChildren::CountBefore(int slot) const {
  if (static_cast<int>(slots_.size()) == live_) return slot;
  int sum = 0;
  for (int k = slot; k > 0; k -= LowBit(k)) sum += tree_[static_cast<size_t>(k)];
  return sum;
}

void NodeChildren::AddCount(int slot, int delta) {
  const int n = static_cast<int>(slots_.size());
  for (int k = slot + 1; k <= n; k += LowBit(k)) tree_[static_cast<size_t>(k)] += delta;
}

void NodeChildren::AppendSlot(INode* child) {
  if (tree_.empty()) tree_.push_back(0);
  slots_.push_back(child);
  const int k = static_cast<int>(slots_.size());
  // Entry k covers slots (k - LowBit(k), k]: the new child and the count
  // of the occupied slots in the rest of that range.
  int below = 0;
  for (int j = k - 1; j > 0; j -= LowBit(j)) below += tree_[static_cast<size_t>(j)];
  int from = 0;
  for (int j = k - LowBit(k); j > 0; j -= LowBit(j)) from += tree_[static_cast<size_t>(j)];
  tree_.push_back(1 + below - from);
  child->childSlot_ = k - 1;
  ++live_;
}

void NodeChildren::Place(INode* child, int slot) {
  slots_[static_cast<size_t>(slot)] = child;
  AddCount(slot, +1);
  child->childSlot_ = slot;
  lastInserted_ = slot;
  ++live_;
}

void NodeChildren::Repack(int gapBefore, int gap) {
  std::vector<INode*> packed;
  packed.reserve(static_cast<size_t>(live_ + (gapBefore >= 0 ? gap : 0)));
  int index = 0;
  for (INode* c : slots_) {
    if (!c) continue;
    if (index == gapBefore) packed.insert(packed.end(), static_cast<size_t>(gap), nullptr);
    c->childSlot_ = static_cast<int>(packed.size());
    packed.push_back(c);
    ++index;
  }
  slots_.swap(packed);
  lastInserted_ = -1;
  RebuildTree();
}

void NodeChildren::RebuildTree() {
  const int n = static_cast<int>(slots_.size());
  tree_.assign(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    tree_[static_cast<size_t>(k)] += slots_[static_cast<size_t>(k - 1)] ? 1 : 0;
    int up = k + LowBit(k);
    if (up <= n) tree_[static_cast<size_t>(up)] += tree_[static_cast<size_t>(k)];
  }
}

}  // namespace host
