#include "refanim/LocDepPass.h"

namespace {

// The table of the pass that runs (main thread only, as the test itself).
LocDepAnswers* currentPass = nullptr;

}  // namespace

LocDepAnswers::~LocDepAnswers() {
  for (LocDepFlag* mark : kept_) delete mark;
}

LocDepFlag* LocDepAnswers::Find(AnimHandle handle) const {
  const AnimHandle page = handle >> kPageBits;
  if (page >= pages_.size() || !pages_[page]) return nullptr;
  return pages_[page][handle & (kPageSize - 1)];
}

void LocDepAnswers::Attach(AnimHandle handle, LocDepFlag* mark) {
  const AnimHandle page = handle >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) pages_[page] = std::make_unique<LocDepFlag*[]>(kPageSize);
  LocDepFlag*& slot = pages_[page][handle & (kPageSize - 1)];
  if (slot == mark) return;
  kept_.push_back(mark);
  slot = mark;
}

LocDepAnswers* LocDepAnswers::OfCurrentPass() { return currentPass; }

LocDepPass::LocDepPass() : outermost_(currentPass == nullptr) {
  if (outermost_) currentPass = new LocDepAnswers();
}

LocDepPass::~LocDepPass() {
  if (!outermost_) return;
  delete currentPass;
  currentPass = nullptr;
}
