// A growable array of bits: selections, reversed-curve marks and similar
// per-item switches. Reading a bit outside the array answers 0; setting one
// outside it does nothing (the array never grows by itself).
#pragma once

#include <vector>

#include "HostTypes.h"

class BitArray {
 public:
  BitArray() = default;
  explicit BitArray(int n) { SetSize(n); }

  int GetSize() const { return static_cast<int>(bits_.size()); }
  // Grows (new bits clear) or cuts the array; keeps the bits that stay.
  void SetSize(int n, int /*save*/ = 1) { bits_.resize(n < 0 ? 0 : static_cast<size_t>(n), false); }

  void Set(int i) {
    if (In(i)) bits_[static_cast<size_t>(i)] = true;
  }
  void Set(int i, int b) {
    if (In(i)) bits_[static_cast<size_t>(i)] = b != 0;
  }
  void Clear(int i) {
    if (In(i)) bits_[static_cast<size_t>(i)] = false;
  }
  void SetAll() { bits_.assign(bits_.size(), true); }
  void ClearAll() { bits_.assign(bits_.size(), false); }
  int operator[](int i) const { return In(i) && bits_[static_cast<size_t>(i)] ? 1 : 0; }

  int NumberSet() const {
    int n = 0;
    for (bool b : bits_) n += b ? 1 : 0;
    return n;
  }
  bool IsEmpty() const { return NumberSet() == 0; }
  bool operator==(const BitArray& o) const { return bits_ == o.bits_; }

 private:
  bool In(int i) const { return i >= 0 && i < GetSize(); }
  std::vector<bool> bits_;
};
