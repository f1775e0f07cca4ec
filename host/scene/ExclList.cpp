// Exclusion lists: entries held as the owning light's references, with
// undo records for the entry table and the flags.
#include "ExclList.h"

#include "FunctionRestore.h"
#include "INode.h"

// o's entries and flags are copied into locals first, and then the list is rebuilt entry by entry
// with the same undoable steps as AddNode. An owned list therefore takes real references through
// its owner, and the whole rebuild sits between one pair of notices.
ExclList& ExclList::operator=(const ExclList& o) {
  if (this == &o) return *this;
  std::vector<ReferenceTarget*> nodes = o.nodes_;
  DWORD flags = o.flags_;
  PutNotice(true);
  RemoveEntries();
  for (ReferenceTarget* n : nodes) {
    int at = Count();
    InsertEntry(at, nullptr);
    if (owner_) {
      // A null node in o gives an empty entry here; the owner's slot is left without a reference.
      if (n) owner_->ReplaceReference(firstRef_ + at, n, FALSE);
    } else {
      nodes_[static_cast<size_t>(at)] = n;
    }
  }
  StoreFlags(flags);
  PutNotice(false);
  Changed();
  return *this;
}

INode* ExclList::operator[](int i) const {
  if (i < 0 || i >= Count()) ThrowTabIndexError();
  ReferenceTarget* r = nodes_[static_cast<size_t>(i)];
  // An entry that holds anything but a node reads as null, as a deleted node's empty entry does.
  return dynamic_cast<INode*>(r);
}

int ExclList::FindNode(INode* node) const {
  for (int i = 0; i < Count(); ++i)
    if (nodes_[static_cast<size_t>(i)] == static_cast<ReferenceTarget*>(node)) return i;
  return -1;
}

// The entry is inserted empty first, so that the owner's ReplaceReference finds slot firstRef_ +
// at and fills it through SetSlot.
int ExclList::AddNode(INode* node) {
  int at = Count();
  PutNotice(true);
  InsertEntry(at, nullptr);
  if (owner_) {
    if (node) owner_->ReplaceReference(firstRef_ + at, node, FALSE);
  } else {
    nodes_[static_cast<size_t>(at)] = node;
  }
  PutNotice(false);
  Changed();
  return at;
}

void ExclList::InsertNode(int i, INode* node) {
  if (i < 0 || i > Count()) ThrowTabIndexError();
  PutNotice(true);
  InsertEntry(i, nullptr);
  if (owner_) {
    if (node) owner_->ReplaceReference(firstRef_ + i, node, FALSE);
  } else {
    nodes_[static_cast<size_t>(i)] = node;
  }
  PutNotice(false);
  Changed();
}

void ExclList::RemoveNode(int i) {
  // An index outside the list returns quietly, while InsertNode and operator[] throw instead.
  if (i < 0 || i >= Count()) return;
  PutNotice(true);
  // The reference is dropped before the entry is erased. On undo, the records run in reverse, so
  // the empty entry comes back first and then the reference refills it.
  if (owner_ && nodes_[static_cast<size_t>(i)]) owner_->ReplaceReference(firstRef_ + i, nullptr, FALSE);
  nodes_[static_cast<size_t>(i)] = nullptr;
  EraseEntry(i);
  PutNotice(false);
  Changed();
}

void ExclList::RemoveAll() {
  if (Count() == 0) return;
  PutNotice(true);
  RemoveEntries();
  PutNotice(false);
  Changed();
}

void ExclList::RemoveEntries() {
  // Works from the back, so erasing an entry never shifts the entries, and owner slots, that are
  // still to come.
  for (int i = Count() - 1; i >= 0; --i) {
    if (owner_ && nodes_[static_cast<size_t>(i)]) owner_->ReplaceReference(firstRef_ + i, nullptr, FALSE);
    nodes_[static_cast<size_t>(i)] = nullptr;
    EraseEntry(i);
  }
}

// Example: flags 6 with SetFlag(4, FALSE) gives 2. If the bits do not change, nothing is recorded
// and nothing is announced.
void ExclList::SetFlag(DWORD f, BOOL b) {
  DWORD next = b ? (flags_ | f) : (flags_ & ~f);
  if (next == flags_) return;
  StoreFlags(next);
  Changed();
}

void ExclList::StoreFlags(DWORD next) {
  if (next == flags_) return;
  DWORD old = flags_;
  // Only an owned list records the flags. A free list just stores them.
  if (owner_) {
    host::PutRestore(
        owner_,
        [this, old] {
          flags_ = old;
          Changed();
        },
        [this, next] {
          flags_ = next;
          Changed();
        });
  }
  flags_ = next;
}

ReferenceTarget* ExclList::GetSlot(int i) const {
  return i >= 0 && i < Count() ? nodes_[static_cast<size_t>(i)] : nullptr;
}

// The list holds nodes only (a file may name anything).
void ExclList::SetSlot(int i, ReferenceTarget* node) {
  // A non-node target is ignored, so the entry keeps what it held.
  if (node && !dynamic_cast<INode*>(node)) return;
  if (i >= 0 && i < Count()) nodes_[static_cast<size_t>(i)] = node;
}

// The entry table changes with an undo record, so that the reference
// records around it find their slots again.
void ExclList::InsertEntry(int at, ReferenceTarget* node) {
  // Undo takes out the entry at `at` only while that entry is empty. Records run in reverse, so
  // the reference record has already emptied the slot by then.
  nodes_.insert(nodes_.begin() + at, node);
  if (!owner_) return;
  host::PutRestore(
      owner_,
      [this, at] {
        if (at < Count() && !nodes_[static_cast<size_t>(at)]) nodes_.erase(nodes_.begin() + at);
      },
      [this, at] {
        if (at <= Count()) nodes_.insert(nodes_.begin() + at, nullptr);
      });
}

void ExclList::EraseEntry(int at) {
  nodes_.erase(nodes_.begin() + at);
  if (!owner_) return;
  host::PutRestore(
      owner_,
      [this, at] {
        // Undo puts an empty entry back at `at`; the reference record that follows in undo order
        // then refills it.
        if (at <= Count()) nodes_.insert(nodes_.begin() + at, nullptr);
      },
      [this, at] {
        if (at < Count() && !nodes_[static_cast<size_t>(at)]) nodes_.erase(nodes_.begin() + at);
      });
}

// Announces an edit on undo (the opening record) or on redo (the closing
// one), once the records between them have run.
void ExclList::PutNotice(bool onUndo) {
  // A free list neither records nor notices. For an owned list, the notice is put first, before
  // the edit (it fires on undo), and again last (it fires on redo), so each direction announces
  // once, after all the records in between.
  if (!owner_) return;
  auto notify = [this] { Changed(); };
  auto none = [] {};
  if (onUndo) {
    host::PutRestore(owner_, notify, none);
  } else {
    host::PutRestore(owner_, none, notify);
  }
}

void ExclList::Changed() {
  if (owner_) owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}
