#include "refanim/LocDepPass.h"

namespace {

// The table of the pass that runs (main thread only, as the test itself).
LocDepAnswers* currentPass = nullptr;

}  // namespace

LocDepAnswers::Answer& LocDepAnswers::At(AnimHandle handle) {
  const AnimHandle page = handle >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) {
    pages_[page] = Page(new Answer[kPageSize]);
    for (AnimHandle i = 0; i < kPageSize; ++i) pages_[page][i] = Answer{0, kNoGeneration};
  }
  return pages_[page][handle & (kPageSize - 1)];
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
