// The procedure of the helper's rollout: the buttons that browse for the
// two files and those that reload, reset and merge the reference. The
// check boxes and edit boxes are bound to the parameter block and reach the
// engine through its accessor.
#pragma once

#include "DialogBox.h"
#include "HostTypes.h"
#include "ParamMap2.h"

class VantorelHelper;

// Control ids of the rollout.
constexpr int kRolloutBrowseFile = 1303;
constexpr int kRolloutBrowseProxyFile = 1304;
constexpr int kRolloutReload = 1494;
constexpr int kRolloutReset = 1996;
constexpr int kRolloutMerge = 2896;

// Made anew each time the rollout opens; the rollout deletes it.
class VantorelHelperDlgProc : public ParamMap2UserDlgProc {
 public:
  explicit VantorelHelperDlgProc(VantorelHelper* helper) : helper_(helper) {}
  // Answers FALSE for every message.
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void DeleteThis() override { delete this; }
  VantorelHelper* GetHelper() const { return helper_; }

 private:
  VantorelHelper* helper_;
};
