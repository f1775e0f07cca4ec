/*
 * Builds the child template placed in the open-file dialog: a history combo box with its label, a
 * placeholder area and a small + button.
 */
#include "resources/ReferenceFileHookDialog.h"

const DialogTemplate* GetReferenceFileHookDialogTemplate() {
  static const DialogTemplate dialog = [] {
    DialogTemplate d;
    d.id = IDD_REFERENCE_FILE_HOOK;
    d.cx = 283;
    d.cy = 129;
    d.style = WS_CHILD;  // it lives inside the open-file dialog
    d.fontName = L"MS Shell Dlg";
    d.fontPoints = 8;
    d.controls.push_back({IDC_HOOK_PLACEHOLDER, DialogControlKind::Static, WStr(), 0, 20, 274, 109, 0});
    d.controls.push_back({IDC_HOOK_HISTORY_LABEL, DialogControlKind::Static, L"History:", 8, 7, 24, 8, 0});
    d.controls.push_back(
        {IDC_HOOK_HISTORY_LIST, DialogControlKind::ComboBox, WStr(), 35, 4, 240, 189, WS_VSCROLL | WS_TABSTOP});
    d.controls.push_back({IDC_HOOK_NEXT_NUMBER, DialogControlKind::Button, L"+", 273, 105, 9, 14, WS_TABSTOP});
    return d;
  }();
  return &dialog;
}
