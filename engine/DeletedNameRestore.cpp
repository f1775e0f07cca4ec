#include "engine/DeletedNameRestore.h"

DeletedNameRestore* DeletedNameRestore::Appended(Animatable* owner, StringTab* live, const WStr& name) {
  auto* record = new DeletedNameRestore(owner, live, true);
  record->entries_.emplace_back(live->Count() - 1, name);
  return record;
}

DeletedNameRestore* DeletedNameRestore::RemoveAll(Animatable* owner, StringTab* live, const WStr& name) {
  std::vector<std::pair<int, WStr>> removed;
  for (int i = 0; i < live->Count(); ++i)
    if ((*live)[i] && *(*live)[i] == name) removed.emplace_back(i, name);
  if (removed.empty()) return nullptr;
  auto* record = new DeletedNameRestore(owner, live, false);
  record->entries_ = std::move(removed);
  record->Remove(*live);
  return record;
}

// Puts the entries back at their places, the lowest index first, so every
// later index is counted with the earlier ones in place.
void DeletedNameRestore::Insert(StringTab& live) {
  for (const auto& [index, name] : entries_) {
    const int at = index < live.Count() ? index : live.Count();
    WStr* entry = new WStr(name);
    live.Insert(at, 1, &entry);
  }
}

// Takes the entries out, the highest index first; an entry that is not
// where the record left it is passed over.
void DeletedNameRestore::Remove(StringTab& live) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const int index = it->first;
    if (index < 0 || index >= live.Count() || !live[index] || *live[index] != it->second) continue;
    delete live[index];
    live.Delete(index, 1);
  }
}

void DeletedNameRestore::Restore(int /*isUndo*/) {
  StringTab* live = live_.Get();
  if (!live) return;
  if (appended_)
    Remove(*live);
  else
    Insert(*live);
}

void DeletedNameRestore::Redo() {
  StringTab* live = live_.Get();
  if (!live) return;
  if (appended_)
    Insert(*live);
  else
    Remove(*live);
}
