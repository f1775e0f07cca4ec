/*
 * Keeps the library as a vector of materials where entry i is also reference i, with every pointer
 * change passing through SetReference. In-place writes (Put, SetCount) run inside QuietEdit, so
 * they send no messages and record no undo. Add and Remove also edit quietly, then send one
 * REFMSG_SUBANIM_STRUCTURE_CHANGED afterwards. SetReference calls Track to update the first-index
 * maps firstOf_ and firstNamed_ as each entry changes. When an entry that held a first index goes
 * or entries shift, stale_ is set, and the next lookup rebuilds both maps through Reindex.
 */
#include "MtlLib.h"

#include "Hold.h"

namespace {

// Writes of the table in place are neither announced nor undoable.
class QuietEdit {
 public:
  // Messages are turned off before the hold is suspended, and the destructor undoes the two steps
  // in reverse order.
  QuietEdit() {
    DisableRefMsgs();
    theHold.Suspend();
  }
  ~QuietEdit() {
    theHold.Resume();
    EnableRefMsgs();
  }
  // Copying is deleted so that each suspend and disable is matched by exactly one resume and
  // enable.
  QuietEdit(const QuietEdit&) = delete;
  QuietEdit& operator=(const QuietEdit&) = delete;
};

}  // namespace

MtlBaseLib::~MtlBaseLib() { DeleteAllRefsFromMe(); }

MtlBaseLib::Slot MtlBaseLib::operator[](int i) {
  if (i < 0 || i >= Count()) ThrowTabIndexError();
  return Slot(this, i);
}

MtlBase* MtlBaseLib::Get(int i) const {
  if (i < 0 || i >= Count()) ThrowTabIndexError();
  return entries_[static_cast<size_t>(i)];
}

void MtlBaseLib::Put(int i, MtlBase* m) {
  if (i < 0 || i >= Count()) ThrowTabIndexError();
  // Writing the entry that is already there does no reference work at all.
  if (entries_[static_cast<size_t>(i)] == m) return;
  QuietEdit quiet;
  // ReplaceReference ends in SetReference, which stores the entry and updates the indexes through
  // Track.
  ReplaceReference(i, m);
}

void MtlBaseLib::SetCount(int n) {
  if (n < 0) n = 0;
  QuietEdit quiet;
  // DeleteReference runs while slot last still exists, so SetReference's range check passes and
  // Track sees the outgoing entry before pop_back drops the slot.
  while (Count() > n) {
    int last = Count() - 1;
    DeleteReference(last);
    entries_.pop_back();
  }
  // New slots are null and take no reference. At n == 0 the maps are cleared directly instead of
  // being marked stale.
  entries_.resize(static_cast<size_t>(n), nullptr);
  if (n == 0) {
    firstOf_.clear();
    firstNamed_.clear();
    stale_ = false;
  }
}

int MtlBaseLib::Add(MtlBase* m) {
  if (!m) return -1;
  int at = FindMtl(m);
  // A material already in the library keeps its first index, and no message is sent.
  if (at >= 0) return at;
  {
    QuietEdit quiet;
    // The null slot is pushed first so that index at is in range when SetReference is reached.
    entries_.push_back(nullptr);
    at = Count() - 1;
    ReplaceReference(at, m);
  }
  // Sent after QuietEdit's scope has closed, so messages are enabled again.
  Notify();
  return at;
}

int MtlBaseLib::Remove(MtlBase* m) {
  bool removed = false;
  {
    QuietEdit quiet;
    // Walking backwards keeps the indexes still to visit unshifted. For example, [a, m, b, m]
    // erases 3, then 1, leaving [a, b].
    for (int i = Count() - 1; i >= 0; --i) {
      if (entries_[static_cast<size_t>(i)] != m) continue;
      DeleteReference(i);
      entries_.erase(entries_.begin() + i);
      removed = true;
    }
  }
  if (removed) stale_ = true;  // later entries moved down
  if (removed) Notify();
  return Count();
}

int MtlBaseLib::FindMtl(MtlBase* m) const {
  if (!m) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i]) return static_cast<int>(i);
    return -1;
  }
  // Nulls are never indexed, so the null search above scans instead. Other lookups use the map
  // after a pending rebuild.
  if (stale_) Reindex();
  auto it = firstOf_.find(m);
  return it == firstOf_.end() ? -1 : it->second;
}

int MtlBaseLib::FindMtlByName(const MSTR& name) const {
  if (stale_ || namesAt_ != host::MtlRenameCount()) Reindex();
  // A hit whose material no longer has that name was renamed outside SetName. One rebuild and one
  // retry follow, and the method answers -1 if the second lookup also misses.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = firstNamed_.find(name.str());
    if (it == firstNamed_.end()) return -1;
    MtlBase* m = entries_[static_cast<size_t>(it->second)];
    if (m && m->GetName() == name) return it->second;
    Reindex();  // a name was written past SetName
  }
  return -1;
}

void MtlBaseLib::Track(int i, MtlBase* old, MtlBase* now) {
  // While stale, nothing is maintained, because the next lookup rebuilds everything.
  if (old == now || stale_) return;
  if (old) {
    // Its next entry, if any, is not known without a scan: rebuild later.
    // (old may be on its way out: only its address is used. An entry that
    // was not the first of its material was not the first of its name
    // either.)
    auto it = firstOf_.find(old);
    if (it != firstOf_.end() && it->second == i) stale_ = true;
  }
  if (now && !stale_) {
    auto [it, fresh] = firstOf_.emplace(now, i);
    // emplace leaves an existing index in place, so the lower index is kept. For example, m
    // indexed at 5 and written at 2 moves to 2.
    if (!fresh && it->second > i) it->second = i;
    auto [nt, freshName] = firstNamed_.emplace(now->GetName().str(), i);
    if (!freshName && nt->second > i) nt->second = i;
  }
}

void MtlBaseLib::Reindex() const {
  firstOf_.clear();
  firstNamed_.clear();
  // Because emplace never overwrites, the ascending loop keeps the first index of each material
  // and name.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i]) continue;
    firstOf_.emplace(entries_[i], static_cast<int>(i));
    firstNamed_.emplace(entries_[i]->GetName().str(), static_cast<int>(i));
  }
  stale_ = false;
  namesAt_ = host::MtlRenameCount();
}

void MtlBaseLib::DeleteAll() {
  // An empty library sends no message.
  if (Count() == 0) return;
  SetCount(0);
  Notify();
}

RefTargetHandle MtlBaseLib::GetReference(int i) {
  return i >= 0 && i < Count() ? entries_[static_cast<size_t>(i)] : nullptr;
}

void MtlBaseLib::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0 || i >= Count()) return;
  // A target that is not an MtlBase is stored as an empty entry. Track runs before the store so
  // that it still sees the old pointer.
  MtlBase* now = dynamic_cast<MtlBase*>(rtarg);
  Track(i, entries_[static_cast<size_t>(i)], now);
  entries_[static_cast<size_t>(i)] = now;
}

void MtlBaseLib::Notify() { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }
