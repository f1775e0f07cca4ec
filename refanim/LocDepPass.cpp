/*
 * Makes answer pages on first need; only the outermost LocDepPass creates and deletes the table,
 * so nested passes share one.
 */
#include "refanim/LocDepPass.h"

LocDepAnswers::Answer& LocDepAnswers::AtNewPage(AnimHandle handle) {
  const AnimHandle page = handle >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) {
    pages_[page] = Page(new Answer[kPageSize]);
    for (AnimHandle i = 0; i < kPageSize; ++i) pages_[page][i] = Answer{0, kNoGeneration};
  }
  // Handle 2050 falls on page 2 (2050 >> 10), slot 2 (2050 & 1023).
  return pages_[page][handle & (kPageSize - 1)];
}

LocDepPass::LocDepPass() : outermost_(LocDepAnswers::current_ == nullptr) {
  if (outermost_) LocDepAnswers::current_ = new LocDepAnswers();
}

LocDepPass::~LocDepPass() {
  if (!outermost_) return;
  delete LocDepAnswers::current_;
  LocDepAnswers::current_ = nullptr;
}
