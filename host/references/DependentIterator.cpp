#include "DependentIterator.h"

#include "RefGraph.h"

DependentEnumProc::~DependentEnumProc() = default;

bool DependentEnumProc::CheckIfAndSetVisited(ReferenceMaker* rmaker) { return !visited_.insert(rmaker).second; }

DependentIterator::DependentIterator(ReferenceTarget* target) : target_(target) {
  if (target_) links_.Take(target_);
}

DependentIterator::~DependentIterator() = default;

ReferenceMaker* DependentIterator::Next() {
  while (next_ < links_.size()) {
    host::DepLink* link = links_[next_++];
    if (link->Alive()) return link->maker;
  }
  return nullptr;
}

void DependentIterator::Reset() {
  next_ = 0;
  if (target_)
    links_.Take(target_);
  else
    links_.Release();
}
