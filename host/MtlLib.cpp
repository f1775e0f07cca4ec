/*
 * Keeps an ordered table of materials with no duplicates, where entry i is also reference slot i
 * of the library. Every write of entries_ happens inside a QuietEdit, which turns reference
 * messages off and suspends the hold, so slot changes are neither broadcast nor recorded for undo.
 * Add, Remove and DeleteAll then send a single structure-changed notice after the quiet scope has
 * closed. GetReference and SetReference map reference indices straight onto entries_, so the
 * vector must already have the slot before a reference is set into it.
 */
#include "MtlLib.h"

#include "Hold.h"

namespace {

// Writes of the table in place are neither announced nor undoable.
class QuietEdit {
 public:
  // The destructor undoes these two steps in reverse order, so they stay balanced even when the
  // guarded edit throws.
  QuietEdit() {
    DisableRefMsgs();
    theHold.Suspend();
  }
  ~QuietEdit() {
    theHold.Resume();
    EnableRefMsgs();
  }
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
  if (entries_[static_cast<size_t>(i)] == m) return;
  QuietEdit quiet;
  ReplaceReference(i, m);
}

void MtlBaseLib::SetCount(int n) {
  if (n < 0) n = 0;
  QuietEdit quiet;
  // Each trailing slot drops its reference while its index is still inside entries_, and only then
  // is the vector entry removed.
  while (Count() > n) {
    int last = Count() - 1;
    DeleteReference(last);
    entries_.pop_back();
  }
  entries_.resize(static_cast<size_t>(n), nullptr);
}

int MtlBaseLib::Add(MtlBase* m) {
  if (!m) return -1;
  int at = FindMtl(m);
  if (at >= 0) return at;
  {
    QuietEdit quiet;
    // The null slot has to exist first, because SetReference ignores any index outside entries_.
    entries_.push_back(nullptr);
    at = Count() - 1;
    ReplaceReference(at, m);
  }
  Notify();
  return at;
}

int MtlBaseLib::Remove(MtlBase* m) {
  bool removed = false;
  {
    QuietEdit quiet;
    // Walking down from the end means each erase shifts only entries already checked, and every
    // copy of m is removed.
    for (int i = Count() - 1; i >= 0; --i) {
      if (entries_[static_cast<size_t>(i)] != m) continue;
      DeleteReference(i);
      entries_.erase(entries_.begin() + i);
      removed = true;
    }
  }
  if (removed) Notify();
  return Count();
}

int MtlBaseLib::FindMtl(MtlBase* m) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] == m) return static_cast<int>(i);
  return -1;
}

int MtlBaseLib::FindMtlByName(const MSTR& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] && entries_[i]->GetName() == name) return static_cast<int>(i);
  return -1;
}

void MtlBaseLib::DeleteAll() {
  if (Count() == 0) return;
  SetCount(0);
  Notify();
}

RefTargetHandle MtlBaseLib::GetReference(int i) {
  return i >= 0 && i < Count() ? entries_[static_cast<size_t>(i)] : nullptr;
}

void MtlBaseLib::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < Count()) entries_[static_cast<size_t>(i)] = dynamic_cast<MtlBase*>(rtarg);
}

void MtlBaseLib::Notify() { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }
