// The ids a scene writer gives the objects it writes, keyed by address: an
// open-addressing table in one flat array (linear probing, at most half
// full), so asking for an object's id costs a hash and a short probe, with
// no allocation per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class PointerIds {
 public:
  static constexpr int kAbsent = -1;

  // The id of p, or kAbsent.
  int Find(const void* p) const {
    if (count_ == 0 || !p) return kAbsent;
    for (std::size_t i = Home(p);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.key == p) return s.id;
      if (!s.key) return kAbsent;
    }
  }
  bool Contains(const void* p) const { return Find(p) != kAbsent; }

  // The id of p; when p has none yet it gets id (added is then true).
  int FindOrAdd(const void* p, int id, bool& added) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    for (std::size_t i = Home(p);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == p) {
        added = false;
        return s.id;
      }
      if (!s.key) {
        s.key = p;
        s.id = id;
        ++count_;
        added = true;
        return id;
      }
    }
  }

 private:
  struct Slot {
    const void* key = nullptr;
    int id = kAbsent;
  };
  static constexpr std::size_t kFirstCapacity = 1024;

  std::size_t Home(const void* p) const {
    // Fibonacci hashing of the address; the low bits of object addresses
    // carry little (alignment), the multiply spreads the high ones down.
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    std::size_t capacity = old.empty() ? kFirstCapacity : 2 * old.size();
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    for (const Slot& s : old) {
      if (!s.key) continue;
      std::size_t i = Home(s.key);
      while (slots_[i].key) i = (i + 1) & mask_;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t count_ = 0;
};

}  // namespace host
