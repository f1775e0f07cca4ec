#include "engine/DeletedNameRestore.h"

#include "INode.h"

DeletedNameRestore* DeletedNameRestore::Appended(Animatable* owner, StringTab* live, const WStr& name,
                                                 AnimHandle node) {
  auto* record = new DeletedNameRestore(owner, live, true);
  record->entries_.emplace_back(live->Count() - 1, name);
  record->node_ = node;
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

void DeletedNameRestore::RemoveLastEqual(StringTab& live) {
  const int at = FindStringInTab(live, entries_.front().second);
  if (at < 0) return;
  delete live[at];
  live.Delete(at, 1);
}

void DeletedNameRestore::Restore(int /*isUndo*/) {
  StringTab* live = live_.Get();
  if (!live) return;
  if (!appended_)
    Insert(*live);
  else if (takenOver_)
    // The entry the redo took over stands where the user's deletion put it,
    // which other records of the step may have shifted since.
    RemoveLastEqual(*live);
  else
    Remove(*live);
}

// The redo runs before the host's own redo of the deletion: the node is
// still in the scene then, unless the user deleted it again after the undo
// where no record took it (undo off, a callback on the undo's
// announcement), which noted its name already. The host's record still
// holds that node and puts it back at this entry's undo, so the record takes
// the noted entry as its own instead of noting the deletion twice: its undo
// takes it out, and the records show the node the scene shows.
void DeletedNameRestore::Redo() {
  StringTab* live = live_.Get();
  if (!live) return;
  if (!appended_) {
    Remove(*live);
    return;
  }
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(node_));
  takenOver_ = !(node && node->GetParentNode()) && FindStringInTab(*live, entries_.front().second) >= 0;
  if (!takenOver_) Insert(*live);
}
