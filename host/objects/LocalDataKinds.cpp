/*
 * Keeps one process-wide table of local data makers by kind, which MakeLocalData reads.
 */
#include "LocalDataKinds.h"

#include <unordered_map>

namespace host {
namespace {

std::unordered_map<int, LocalDataMaker>& Makers() {
  static std::unordered_map<int, LocalDataMaker> makers;
  return makers;
}

}  // namespace

void RegisterLocalDataKind(int kind, LocalDataMaker make) {
  if (kind == 0 || !make) return;
  // emplace leaves an existing entry alone, so the first maker registered for a kind stays.
  Makers().emplace(kind, make);
}

LocalModData* MakeLocalData(int kind) {
  auto it = Makers().find(kind);
  return it == Makers().end() ? nullptr : it->second();
}

}  // namespace host
