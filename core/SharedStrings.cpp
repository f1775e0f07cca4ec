#include "core/SharedStrings.h"

#include <functional>
#include <string>
#include <unordered_set>

namespace {

struct WStrHash {
  std::size_t operator()(const WStr& s) const { return std::hash<std::wstring>{}(s.str()); }
};

// Nodes of an unordered set never move, so pointers to them stay valid.
std::unordered_set<WStr, WStrHash>& Pool() {
  static auto* pool = new std::unordered_set<WStr, WStrHash>();
  return *pool;
}

}  // namespace

WStr* SharedString(const WStr& text) { return const_cast<WStr*>(&*Pool().insert(text).first); }

bool IsSharedString(const WStr* p) {
  if (!p) return false;
  auto found = Pool().find(*p);
  return found != Pool().end() && &*found == p;
}
