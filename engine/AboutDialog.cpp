/*
 * Runs the About box modally from an in-memory dialog template, parented to the host's main
 * window, and handles its messages.
 */
#include "engine/AboutDialog.h"

#include "Interface.h"
#include "core/ModuleInstance.h"
#include "resources/AboutDialog.h"

namespace {

constexpr const MCHAR* kVersionText = L"1.11.03";
constexpr const MCHAR* kYearText = L"2026";

}  // namespace

void ShowAboutDialog() {
  DialogBoxIndirectParamW(GetModuleInstance(), GetAboutDialogTemplate(), GetCOREInterface()->GetMAXHWnd(),
                          &AboutDlgProc, 0);
}

INT_PTR AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    // Centers the box on its parent and fills in the version and year fields.
    case WM_INITDIALOG:
      CenterWindow(hDlg, GetParent(hDlg));
      SetDlgItemText(hDlg, IDC_ABOUT_VERSION, kVersionText);
      SetDlgItemText(hDlg, IDC_ABOUT_YEAR, kYearText);
      return TRUE;
    // Only the OK button closes the box; every other command is still reported as handled.
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_ABOUT_OK) EndDialog(hDlg, 1);
      return TRUE;
    case WM_CLOSE:
      EndDialog(hDlg, 1);
      return TRUE;
    default:
      return FALSE;
  }
}
