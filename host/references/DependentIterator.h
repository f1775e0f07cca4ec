// Walking a target's dependents. DependentIterator gives the direct
// dependents in the target's order (newest first); DependentEnumProc is the
// visitor of ReferenceTarget::DoEnumDependents, which goes up the graph
// transitively.
#pragma once

#include <unordered_set>
#include <vector>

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

// Iterates over a snapshot of the dependents taken at construction (or
// Reset); a dependent that stops referencing the target before it is
// reached is skipped.
class HOST_API DependentIterator {
 public:
  explicit DependentIterator(ReferenceTarget* target);
  ~DependentIterator();
  DependentIterator(const DependentIterator&) = delete;
  DependentIterator& operator=(const DependentIterator&) = delete;

  // The next dependent, or null at the end.
  ReferenceMaker* Next();
  void Reset();

 private:
  ReferenceTarget* target_;
  std::vector<host::DepLink*> links_;
  size_t next_ = 0;
};
