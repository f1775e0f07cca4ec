// A record path below a RefBase's sub-anim root: one item name per level
// and, in parallel, one path-child index per level. The walks that record
// the tree, create records and compare the tree with the live item all
// extend paths one level at a time and match records by path prefix; they
// share these pieces and the depth bound, so a deep or looping sub-anim
// graph ends at the same level everywhere.
#pragma once

#include <utility>

#include "Tab.h"
#include "WStr.h"
#include "core/StringTabUtils.h"

using RefPathNames = StringTab;  // owned strings
using RefPathNumbers = Tab<int>;

// Paths are at most this many levels deep; deeper levels are neither
// recorded nor given records.
constexpr int REFPATH_MAX_DEPTH = 99;

// A deep copy of names with name appended; the caller owns the strings.
RefPathNames ExtendRefPath(const RefPathNames& names, const WStr& name);
RefPathNumbers ExtendRefPath(const RefPathNumbers& numbers, int number);

// TRUE when path begins with prefix (an empty prefix matches every path).
// Names compare as exact strings, a null entry as the empty string.
bool RefPathStartsWith(const RefPathNumbers& path, const RefPathNumbers& prefix);
bool RefPathStartsWith(const RefPathNames& path, const RefPathNames& prefix);
// TRUE when both number paths are the same, entry by entry. Inline: a
// load's renewal compares every record's numbers with the walk's.
// Paths are a few numbers long: a plain loop, not a call to compare memory.
inline bool SameRefPath(const RefPathNumbers& a, const RefPathNumbers& b) {
  if (a.Count() != b.Count()) return false;
  auto other = b.begin();
  for (int number : a)
    if (number != *other++) return false;
  return true;
}

// Extends a path in place by one level for the length of a scope. Walks that
// go down one level at a time share one path this way instead of copying the
// whole path at every level (a copy per level makes a walk's string work grow
// with the square of its depth).
class RefPathLevel {
 public:
  RefPathLevel(RefPathNames& names, RefPathNumbers& numbers, const WStr& name, int number)
      : names_(names), numbers_(numbers) {
    auto* entry = new WStr(name);
    names_.Append(entry);
    numbers_.Append(number);
  }
  ~RefPathLevel() {
    const int last = names_.Count() - 1;
    delete names_[last];
    names_.SetCount(last);
    numbers_.SetCount(numbers_.Count() - 1);
  }
  RefPathLevel(const RefPathLevel&) = delete;
  RefPathLevel& operator=(const RefPathLevel&) = delete;

 private:
  RefPathNames& names_;
  RefPathNumbers& numbers_;
};

// Owns a temporary path-name table for the length of a scope.
class ScopedRefPathNames {
 public:
  explicit ScopedRefPathNames(RefPathNames names) : tab(std::move(names)) {}
  ~ScopedRefPathNames() { ClearStringTab(tab); }
  ScopedRefPathNames(const ScopedRefPathNames&) = delete;
  ScopedRefPathNames& operator=(const ScopedRefPathNames&) = delete;

  RefPathNames tab;
};
