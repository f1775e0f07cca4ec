// The answers of the location-dependence test during one collect pass of
// the engine, kept beside the animatables instead of on them. A pass after
// a reload asks the test once for each fresh animatable the merge brought,
// and a save's pass asks it for every recorded animatable: attaching a mark
// to each one's property list, and finding it there again, cost more than
// the answer itself, and no script or file ever sees the marks. Outside a
// pass the test marks the animatables as before (LocDepFlag).
//
// The answers are found by the animatable's handle, which the host never
// gives to another animatable while the pass runs, so an animatable freed
// during the pass cannot lend its answer to a new one. Each answer carries
// its generation as a mark does: one of another generation is scanned
// again.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "Animatable.h"

class LocDepAnswers {
 public:
  struct Answer {
    int result;      // the answer last stored (FALSE before the first scan)
    int generation;  // the collect generation it belongs to
  };
  // No generation yet: the first question scans whatever the generation.
  static constexpr int kNoGeneration = INT_MIN;

  // The answer kept for the animatable with this handle, made on first
  // need. It stays in place (and valid) until the pass ends. Every question
  // of a pass looks here, most find their page made: that look stays inline.
  Answer& At(AnimHandle handle) {
    const AnimHandle page = handle >> kPageBits;
    if (page < pages_.size())
      if (Answer* answers = pages_[page].get()) return answers[handle & (kPageSize - 1)];
    return AtNewPage(handle);
  }

  // The table of the collect pass that runs, or null outside a pass.
  static LocDepAnswers* OfCurrentPass() { return current_; }

 private:
  // Handles are handed out in sequence, so the answers of one pass sit in
  // a few runs of neighbouring handles: a page covers one run.
  static constexpr AnimHandle kPageBits = 10;
  static constexpr AnimHandle kPageSize = AnimHandle{1} << kPageBits;
  using Page = std::unique_ptr<Answer[]>;

  // At for a handle whose page is not made yet.
  Answer& AtNewPage(AnimHandle handle);

  std::vector<Page> pages_;
  // The table of the pass that runs (main thread only, as the test itself).
  static inline LocDepAnswers* current_ = nullptr;

  friend class LocDepPass;
};

// Opens a collect pass for its lifetime: the location-dependence answers of
// the pass are kept in one table, dropped when the outermost pass ends.
class LocDepPass {
 public:
  LocDepPass();
  ~LocDepPass();
  LocDepPass(const LocDepPass&) = delete;
  LocDepPass& operator=(const LocDepPass&) = delete;

 private:
  bool outermost_;
};
