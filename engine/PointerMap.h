// A map from pointers to small values in one open addressing table: a load
// files every merged node, and a table of its own per entry (as a node
// based map makes) would cost a heap block for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

template <class Key, class Value>
class PointerMap {
 public:
  size_t size() const { return live_; }

  void reserve(size_t count) {
    if ((count + used_) * 2 > slots_.size()) Grow((count + used_) * 2);
  }

  void clear() {
    slots_.clear();
    live_ = 0;
    used_ = 0;
  }

  // Adds key with value unless key is there; true when added.
  bool emplace(Key* key, const Value& value) {
    if ((used_ + 1) * 2 > slots_.size()) Grow((live_ + 1) * 4);
    size_t i = Home(key);
    Slot* reuse = nullptr;
    for (;; i = Next(i)) {
      Slot& slot = slots_[i];
      if (slot.state == kEmpty) break;
      if (slot.state == kRemoved) {
        if (!reuse) reuse = &slot;
      } else if (slot.key == key) {
        return false;
      }
    }
    Slot& target = reuse ? *reuse : slots_[i];
    if (!reuse) ++used_;
    target.key = key;
    target.value = value;
    target.state = kFull;
    ++live_;
    return true;
  }

  // The value of key, or null when key is not there.
  Value* find(Key* key) {
    Slot* slot = Locate(key);
    return slot ? &slot->value : nullptr;
  }
  const Value* find(Key* key) const { return const_cast<PointerMap*>(this)->find(key); }
  bool contains(Key* key) const { return find(key) != nullptr; }

  // Removes key; true when it was there.
  bool erase(Key* key) {
    Slot* slot = Locate(key);
    if (!slot) return false;
    slot->state = kRemoved;
    --live_;
    return true;
  }

 private:
  static constexpr size_t kFirstSlots = 16;
  enum State : std::uint8_t { kEmpty, kFull, kRemoved };
  struct Slot {
    Key* key = nullptr;
    Value value{};
    State state = kEmpty;
  };

  size_t Home(Key* key) const { return std::hash<Key*>{}(key) * 0x9E3779B97F4A7C15ull >> 7 & (slots_.size() - 1); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  Slot* Locate(Key* key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = Next(i)) {
      Slot& slot = slots_[i];
      if (slot.state == kEmpty) return nullptr;
      if (slot.state == kFull && slot.key == key) return &slot;
    }
  }

  // Rebuilds the table with room for at least wanted slots (removed
  // entries are dropped on the way).
  void Grow(size_t wanted) {
    size_t size = kFirstSlots;
    while (size < wanted) size *= 2;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    used_ = 0;
    live_ = 0;
    for (const Slot& slot : old)
      if (slot.state == kFull) emplace(slot.key, slot.value);
  }

  std::vector<Slot> slots_;
  size_t live_ = 0;  // entries present
  size_t used_ = 0;  // slots not empty (present or removed)
};
