#include "DependentIterator.h"

#include "RefGraph.h"

DependentEnumProc::~DependentEnumProc() = default;

bool DependentEnumProc::CheckIfAndSetVisited(ReferenceMaker* rmaker) { return !visited_.insert(rmaker).second; }

DependentIterator::DependentIterator(ReferenceTarget* target) : target_(target) {
  if (target_) links_.Take(target_);
}

DependentIterator::~DependentIterator() = default;

ReferenceMaker* DependentIterator::Next() {
  // The table and the position are kept in locals, the position written
  // back once: a walk asks for every dependent, and most are still there.
  host::DepLink* const* links = links_.begin();
  const size_t size = links_.size();
  size_t next = next_;
  while (next < size) {
    host::DepLink* link = links[next++];
    if (link->Alive()) {
      next_ = next;
      return link->maker;
    }
  }
  next_ = next;
  return nullptr;
}

void DependentIterator::Reset() {
  next_ = 0;
  if (target_)
    links_.Take(target_);
  else
    links_.Release();
}
