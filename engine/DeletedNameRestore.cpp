#include "engine/DeletedNameRestore.h"

DeletedNameRestore* DeletedNameRestore::Appended(StringTab* live, const WStr& name) {
  auto* record = new DeletedNameRestore(live, true);
  record->entries_.emplace_back(live->Count() - 1, name);
  return record;
}

DeletedNameRestore* DeletedNameRestore::RemoveAll(StringTab* live, const WStr& name) {
  std::vector<std::pair<int, WStr>> removed;
  for (int i = 0; i < live->Count(); ++i)
    if ((*live)[i] && *(*live)[i] == name) removed.emplace_back(i, name);
  if (removed.empty()) return nullptr;
  auto* record = new DeletedNameRestore(live, false);
  record->entries_ = std::move(removed);
  record->Remove();
  return record;
}

// Puts the entries back at their places, the lowest index first, so every
// later index is counted with the earlier ones in place.
void DeletedNameRestore::Insert() {
  for (const auto& [index, name] : entries_) {
    const int at = index < live_->Count() ? index : live_->Count();
    WStr* entry = new WStr(name);
    live_->Insert(at, 1, &entry);
  }
}

// Takes the entries out, the highest index first; an entry that is not
// where the record left it is passed over.
void DeletedNameRestore::Remove() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const int index = it->first;
    if (index < 0 || index >= live_->Count() || !(*live_)[index] || *(*live_)[index] != it->second) continue;
    delete (*live_)[index];
    live_->Delete(index, 1);
  }
}

void DeletedNameRestore::Restore(int /*isUndo*/) {
  if (appended_)
    Remove();
  else
    Insert();
}

void DeletedNameRestore::Redo() {
  if (appended_)
    Insert();
  else
    Remove();
}
