// The process-wide replacing-anim flag: 1 only while a record moves the
// references of its animatable to a freshly merged one. While it is set, a
// record that keeps its modified animatable refuses to let the host move
// its own reference, so the user's animatable stays recorded.
#pragma once

#include "DependentIterator.h"
#include "Tab.h"

class ReferenceMaker;

void SetReplacingAnim(int on);
int IsReplacingAnim();

// Sets the flag for the life of the scope and clears it however the scope
// ends, an exception included.
class ReplacingAnimScope {
 public:
  ReplacingAnimScope() { SetReplacingAnim(1); }
  ~ReplacingAnimScope() { SetReplacingAnim(0); }
  ReplacingAnimScope(const ReplacingAnimScope&) = delete;
  ReplacingAnimScope& operator=(const ReplacingAnimScope&) = delete;
};

// Takes a stable list of an animatable's dependents before references move.
class TransRefEnumProc : public DependentEnumProc {
 public:
  int proc(ReferenceMaker* rmaker) override;
  Tab<ReferenceMaker*> makers;
};
