/*
 * Out-of-line helpers of the dependents iterator and the visitor's visited set.
 */
#include "DependentIterator.h"

#include "RefGraph.h"

DependentEnumProc::~DependentEnumProc() = default;

bool DependentEnumProc::CheckIfAndSetVisited(ReferenceMaker* rmaker) { return !visited_.insert(rmaker).second; }

host::DepLink** DependentIterator::SizeTable(size_t n) {
  more_.resize(n);
  return more_.data();
}

void DependentIterator::UnpinFrom(host::DepLink* const* data, size_t first, size_t size) {
  // The caller already unpinned data[first] to zero, so it is freed without another unpin.
  host::RefGraph::FreeLink(data[first]);
  for (size_t i = first + 1; i < size; ++i)
    if (data[i]->UnpinIsLast()) host::RefGraph::FreeLink(data[i]);
}

void DependentIterator::Reset() {
  Unpin();
  if (target_) Pin(target_);
}
