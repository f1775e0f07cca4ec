// Walking a target's dependents. DependentIterator gives the direct
// dependents in the target's order (newest first); DependentEnumProc is the
// visitor of ReferenceTarget::DoEnumDependents, which goes up the graph
// transitively.
#pragma once

#include <unordered_set>
#include <vector>

#include "DepLink.h"
#include "ReferenceTarget.h"

// Answers of DependentEnumProc::proc.
constexpr int DEP_ENUM_CONTINUE = 0;  // go on, into this maker's dependents too
constexpr int DEP_ENUM_HALT = 1;      // stop the whole walk
constexpr int DEP_ENUM_SKIP = 2;      // go on, but not into this maker's dependents

class HOST_API DependentEnumProc {
 public:
  virtual ~DependentEnumProc();
  virtual int proc(ReferenceMaker* rmaker) = 0;

  // True when rmaker was already offered in this walk; marks it otherwise.
  // The default DoEnumDependentsImpl uses it so that each maker is offered
  // once, even where the graph joins or loops.
  bool CheckIfAndSetVisited(ReferenceMaker* rmaker);
  void ClearVisited() { visited_.clear(); }

 private:
  std::unordered_set<ReferenceMaker*> visited_;
};

namespace host {

// A pinned copy of a target's dependents list for one walk (links that
// leave the list meanwhile stay readable until the copy is released). The
// first few links sit in place: most targets have only a few dependents,
// and a walk is taken for every message and every deletion.
class HOST_API LinkSnapshot {
 public:
  LinkSnapshot() = default;
  explicit LinkSnapshot(ReferenceTarget* target) { Fill(target); }
  ~LinkSnapshot() { Release(); }
  LinkSnapshot(const LinkSnapshot&) = delete;
  LinkSnapshot& operator=(const LinkSnapshot&) = delete;

  // Releases what the snapshot held, then pins target's dependents.
  HOST_INTERNAL void Take(ReferenceTarget* target);
  HOST_INTERNAL void Release();
  size_t size() const { return size_; }
  DepLink* operator[](size_t i) const { return data_[i]; }
  DepLink* const* begin() const { return data_; }
  DepLink* const* end() const { return data_ + size_; }

 private:
  // Pins target's dependents into an empty snapshot.
  HOST_INTERNAL void Fill(ReferenceTarget* target);

  static constexpr size_t kInPlace = 8;
  // Only the first size_ entries are ever read.
  DepLink* inPlace_[kInPlace];
  std::vector<DepLink*> more_;
  DepLink** data_ = inPlace_;
  size_t size_ = 0;
};

}  // namespace host

// Iterates over a snapshot of the dependents taken at construction (or
// Reset); a dependent that stops referencing the target before it is
// reached is skipped. The links are pinned as a LinkSnapshot pins them,
// here in place: a plug-in walks a target's dependents for each record it
// keeps, and each step would otherwise be a call into the host.
class HOST_API DependentIterator {
 public:
  explicit DependentIterator(ReferenceTarget* target) : target_(target) {
    if (target) Pin(target);
  }
  ~DependentIterator() { Unpin(); }
  DependentIterator(const DependentIterator&) = delete;
  DependentIterator& operator=(const DependentIterator&) = delete;

  // The next dependent, or null at the end.
  ReferenceMaker* Next() {
    while (next_ < size_) {
      host::DepLink* link = data_[next_++];
      if (link->Alive()) return link->maker;
    }
    return nullptr;
  }
  void Reset();

 private:
  void Pin(ReferenceTarget* target) {
    const size_t n = static_cast<size_t>(target->NumDependents());
    if (n > kInPlace) data_ = SizeTable(n);
    // The table and the count in locals while the links are pinned: a pin
    // writes to a link, which the compiler cannot tell from these fields.
    host::DepLink** data = data_;
    size_t size = 0;
    for (host::DepLink* l = target->firstDependent_; l && size < n; l = l->nextDep) {
      l->Pin();
      data[size++] = l;
    }
    size_ = size;
  }
  void Unpin() {
    host::DepLink* const* data = data_;
    const size_t size = size_;
    size_ = 0;
    next_ = 0;
    data_ = inPlace_;
    for (size_t i = 0; i < size; ++i)
      if (data[i]->UnpinIsLast()) return UnpinFrom(data, i, size);
  }
  // A table longer than the links kept in place (rare).
  host::DepLink** SizeTable(size_t n);
  // The rest of an unpin from the link at first on, which nothing holds any
  // more and which left its list meanwhile (rare outside deletions).
  static void UnpinFrom(host::DepLink* const* data, size_t first, size_t size);

  static constexpr size_t kInPlace = 8;
  ReferenceTarget* target_;
  // Only the first size_ entries are ever read.
  host::DepLink* inPlace_[kInPlace];
  std::vector<host::DepLink*> more_;
  host::DepLink** data_ = inPlace_;
  size_t size_ = 0;
  size_t next_ = 0;
};
