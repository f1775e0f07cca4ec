/*
 * Interns record paths in one process-wide set, so each distinct table pair of names and numbers
 * has a single kept copy. A lookup wraps the caller's tables in a PathView, and the transparent
 * hash and equality let the set compare it with kept paths without building a RefAnimPath. Only a
 * miss copies the tables in. Names hash and compare by pointer identity, not by text.
 */
#include "refanim/RefAnimPath.h"

#include <cstddef>
#include <functional>
#include <unordered_set>

namespace {

// A path to look up without copying it into a kept one first.
struct PathView {
  const Tab<WStr*>& names;
  const Tab<int>& numbers;
};

template <typename A, typename B>
bool SameItems(const Tab<A>& a, const Tab<B>& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::size_t HashPath(const Tab<WStr*>& names, const Tab<int>& numbers) {
  // Seeding with both counts separates paths of different lengths, e.g. two names and two numbers
  // start at 2*31+2 = 64.
  std::size_t h = static_cast<std::size_t>(names.Count()) * 31u + static_cast<std::size_t>(numbers.Count());
  // The pointer is hashed, not the text, matching SameItems, which compares name pointers.
  for (WStr* name : names) h = h * 1000003u ^ std::hash<const void*>{}(name);
  for (int number : numbers) h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(number));
  return h;
}

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(const RefAnimPath& p) const { return HashPath(p.names, p.numbers); }
  std::size_t operator()(const PathView& p) const { return HashPath(p.names, p.numbers); }
};

struct PathEqual {
  using is_transparent = void;
  static bool Same(const Tab<WStr*>& an, const Tab<int>& ai, const Tab<WStr*>& bn, const Tab<int>& bi) {
    return SameItems(an, bn) && SameItems(ai, bi);
  }
  bool operator()(const RefAnimPath& a, const RefAnimPath& b) const { return Same(a.names, a.numbers, b.names, b.numbers); }
  bool operator()(const PathView& a, const RefAnimPath& b) const { return Same(a.names, a.numbers, b.names, b.numbers); }
  bool operator()(const RefAnimPath& a, const PathView& b) const { return Same(a.names, a.numbers, b.names, b.numbers); }
};

// Nodes of an unordered set never move, so pointers to them stay valid.
std::unordered_set<RefAnimPath, PathHash, PathEqual>& Pool() {
  // Allocated and never freed, so kept paths outlive static destruction and every returned pointer
  // stays valid for the process.
  static auto* pool = new std::unordered_set<RefAnimPath, PathHash, PathEqual>();
  return *pool;
}

}  // namespace

const RefAnimPath* SharedRefAnimPath(const Tab<WStr*>& names, const Tab<int>& numbers) {
  auto& pool = Pool();
  const PathView view{names, numbers};
  auto found = pool.find(view);
  if (found != pool.end()) return &*found;
  // A miss copies both tables into a new node; insert's iterator points at that node.
  return &*pool.insert(RefAnimPath{names, numbers}).first;
}

const RefAnimPath* EmptyRefAnimPath() {
  // Looked up once; later calls return the same pointer.
  static const RefAnimPath* empty = SharedRefAnimPath(Tab<WStr*>(), Tab<int>());
  return empty;
}
