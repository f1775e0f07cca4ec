// The transform a node lightened for a save's write stands on while the
// host writes it. It is written as the EmptyController it derives from,
// byte for byte. A user's handler of the write's start that runs after the
// plug-in's own finds the node lightened: a move it makes is the user's
// edit of the node, so the stand-in takes it (what the node shows, and what
// the file holds, is where the move put it) and notes it, and the save's
// restore makes the move again on the node's own transform.
#pragma once

#include "core/EmptyController.h"

class WriteStandInController : public EmptyController {
 public:
  explicit WriteStandInController(const Matrix3& tm) : EmptyController(tm) {}

  // val is a Matrix3 in the node's parent's terms: absolute, the new
  // matrix; relative, applied before the stored one.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  // Whether anything moved the node since it was lightened.
  bool Moved() const { return moved_; }

 private:
  bool moved_ = false;
};
