// The numbers a record's path lookup finds, one a level. A lookup that
// only re-applies a change keeps them when they differ from the record's
// own: they are held inline for the depths records' paths have, so the
// usual lookup, which finds the numbers the record already has, needs no
// allocation for them.
#pragma once

#include <vector>

#include "Tab.h"

class FoundPathNumbers {
 public:
  FoundPathNumbers() = default;
  FoundPathNumbers(const FoundPathNumbers&) = delete;
  FoundPathNumbers& operator=(const FoundPathNumbers&) = delete;

  // n numbers, all 0.
  void Reset(int n) {
    count_ = n < 0 ? 0 : n;
    if (count_ > kInline) heap_.assign(static_cast<size_t>(count_), 0);
    for (int i = 0; i < count_ && i < kInline; ++i) inline_[i] = 0;
  }
  int Count() const { return count_; }
  int* Data() { return count_ > kInline ? heap_.data() : inline_; }
  const int* Data() const { return count_ > kInline ? heap_.data() : inline_; }
  bool Equals(const Tab<int>& numbers) const {
    if (numbers.Count() != count_) return false;
    const int* own = Data();
    for (int i = 0; i < count_; ++i)
      if (own[i] != numbers[i]) return false;
    return true;
  }
  Tab<int> ToTab() const {
    Tab<int> out;
    if (count_ > 0) out.Append(count_, Data());
    return out;
  }

 private:
  static constexpr int kInline = 8;
  int count_ = 0;
  int inline_[kInline] = {};
  std::vector<int> heap_;
};
