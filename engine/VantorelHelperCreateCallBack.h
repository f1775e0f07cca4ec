// The mouse procedure that places a new helper in a viewport: the first
// click gives the helper's node the creation colour and puts it under the
// mouse; the second click (released) ends the creation where the mouse is.
#pragma once

#include "CreateMouseCallBack.h"

class VantorelHelper;

class VantorelHelperCreateCallBack : public CreateMouseCallBack {
 public:
  int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;
  void SetHelper(VantorelHelper* helper) { helper_ = helper; }

 private:
  VantorelHelper* helper_ = nullptr;
};
