// The answers of the location-dependence test during one collect pass of
// the engine, kept beside the animatables instead of on them. A pass after
// a reload asks the test once for each fresh animatable the merge brought;
// attaching a mark to each one's property list cost more than the answer
// itself, and no script or file ever sees the marks. An animatable that
// carries a mark already keeps its answer there, and outside a pass the
// test marks the animatables as before (LocDepFlag).
//
// The answers are found by the animatable's handle, which the host never
// gives to another animatable while the pass runs, so an animatable freed
// during the pass cannot lend its answer to a new one. Each answer still
// carries its generation: one of another generation is scanned again, as
// a mark would be.
#pragma once

#include <memory>
#include <vector>

#include "Animatable.h"
#include "refanim/LocDepFlag.h"

class LocDepAnswers {
 public:
  LocDepAnswers() = default;
  ~LocDepAnswers();
  LocDepAnswers(const LocDepAnswers&) = delete;
  LocDepAnswers& operator=(const LocDepAnswers&) = delete;

  // The answer kept for the animatable with this handle, or null.
  LocDepFlag* Find(AnimHandle handle) const;
  // Keeps mark (made with new) as the answer for handle, which has none
  // yet; the table frees it.
  void Attach(AnimHandle handle, LocDepFlag* mark);

  // The table of the collect pass that runs, or null outside a pass.
  static LocDepAnswers* OfCurrentPass();

 private:
  // Handles are handed out in sequence, so the answers of one pass sit in
  // a few runs of neighbouring handles: a page covers one run.
  static constexpr AnimHandle kPageBits = 10;
  static constexpr AnimHandle kPageSize = AnimHandle{1} << kPageBits;
  using Page = std::unique_ptr<LocDepFlag*[]>;

  std::vector<Page> pages_;
  // Every answer the table holds, to free them without a walk of the pages.
  std::vector<LocDepFlag*> kept_;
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
