// The numbers a record's path lookup finds, one a level. A lookup that
// only re-applies a change keeps them when they differ from the record's
// own: they are held in place for the depths records' paths have, so the
// usual lookup, which finds the numbers the record already has, needs no
// allocation for them.
#pragma once

#include "Tab.h"
#include "core/InlineBuffer.h"

class FoundPathNumbers : public InlineBuffer<int, 8> {
 public:
  bool Equals(const Tab<int>& numbers) const {
    if (numbers.Count() != Count()) return false;
    const int* own = Data();
    for (int i = 0; i < Count(); ++i)
      if (own[i] != numbers[i]) return false;
    return true;
  }
  Tab<int> ToTab() const {
    Tab<int> out;
    if (Count() > 0) out.Append(Count(), Data());
    return out;
  }
};
