/*
 * Builds the reference error template: one large read-only scrolling text box and an OK button.
 */
#include "resources/ReferenceErrorDialog.h"

const DialogTemplate* GetReferenceErrorDialogTemplate() {
  static const DialogTemplate dialog = [] {
    DialogTemplate d;
    d.id = IDD_REFERENCE_ERROR;
    d.caption = L"Reference Error";
    d.x = 0;
    d.y = 0;
    d.cx = 367;
    d.cy = 301;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = L"MS Shell Dlg";
    d.fontPoints = 8;
    // The box ends at y 7 + 268 = 275, leaving room for the OK button at y 280 to 294 inside the
    // 301 height.
    d.controls.push_back({IDC_ERROR_TEXT, DialogControlKind::Edit, WStr(), 7, 7, 353, 268,
                          ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP});
    d.controls.push_back(
        {IDC_ERROR_OK, DialogControlKind::Button, L"OK", 310, 280, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP});
    return d;
  }();
  return &dialog;
}
