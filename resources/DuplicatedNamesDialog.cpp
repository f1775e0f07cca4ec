/*
 * Builds the duplicated-names warning template: a headline and a read-only scrolling text box
 * framed by a group box, with an OK button and an auto check box below the frame.
 */
#include "resources/DuplicatedNamesDialog.h"

const DialogTemplate* GetDuplicatedNamesDialogTemplate() {
  static const DialogTemplate dialog = [] {
    DialogTemplate d;
    d.id = IDD_DUPLICATED_NAMES;
    d.caption = L"Duplicated Names Warning";
    d.cx = 315;
    d.cy = 185;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = L"MS Shell Dlg";
    d.fontPoints = 8;
    d.controls.push_back(
        {IDC_DUPLICATED_NAMES_OK, DialogControlKind::Button, L"OK", 259, 164, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP});
    d.controls.push_back({IDC_DUPLICATED_NAMES_HEADLINE, DialogControlKind::Static,
                          L"There are nodes with duplicated names in this reference, it may not work properly.", 14, 12,
                          287, 14, SS_CENTER});
    d.controls.push_back({IDC_DUPLICATED_NAMES_DONT_SHOW, DialogControlKind::CheckBox, L"Dont show this message again.",
                          7, 168, 177, 10, BS_AUTOCHECKBOX | WS_TABSTOP});
    // Id -1 for a frame no code addresses; it spans x 7 to 308 and y 4 to 159, enclosing the
    // headline and the text box, which ends at x 300, y 152.
    d.controls.push_back({-1, DialogControlKind::GroupBox, WStr(), 7, 4, 301, 155, BS_GROUPBOX});
    d.controls.push_back({IDC_DUPLICATED_NAMES_TEXT, DialogControlKind::Edit, WStr(), 16, 28, 284, 124,
                          ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER});
    return d;
  }();
  return &dialog;
}
