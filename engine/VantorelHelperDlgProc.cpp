#include "engine/VantorelHelperDlgProc.h"

#include "engine/ReferenceFileDialog.h"
#include "engine/VantorelHelper.h"

namespace {

// The file parameter's value at time 0 starts the browse; a confirmed
// choice is set at time 0, and the accessor reloads.
void BrowseFor(VantorelHelper* helper, ParamID id, const MCHAR* titleStart) {
  IParamBlock2* block = helper->GetPBlock();
  if (!block) return;
  WStr path = helper->GetParamString(id);
  if (BrowseReferenceFile(path, WStr(titleStart) + helper->GetHelperNodeName())) block->SetValue(id, 0, path.data());
}

}  // namespace

INT_PTR VantorelHelperDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND /*hWnd*/, UINT msg, WPARAM wParam,
                                      LPARAM /*lParam*/) {
  if (msg != WM_COMMAND || !helper_) return FALSE;
  switch (LOWORD(wParam)) {
    case kRolloutBrowseFile:
      BrowseFor(helper_, VH_FILE_NAME, L"Select File for Reference ");
      break;
    case kRolloutBrowseProxyFile:
      BrowseFor(helper_, VH_PROXY_FILE_NAME, L"Select Proxy File for Reference ");
      break;
    case kRolloutReload:
      helper_->Reload();
      break;
    case kRolloutReset:
      helper_->Reset();
      break;
    case kRolloutMerge:
      helper_->Merge();
      break;
    default:
      break;
  }
  return FALSE;
}
