/*
 * Builds the About dialog's template: a modal captioned box with a default OK button, a title
 * line, empty version and year fields, a link label and a maker line.
 */
#include "resources/AboutDialog.h"

const DialogTemplate* GetAboutDialogTemplate() {
  // Built once on first call by the lambda; the static lives for the whole program, so the
  // returned pointer stays valid.
  static const DialogTemplate dialog = [] {
    DialogTemplate d;
    d.id = IDD_ABOUT;
    d.caption = L"About";
    d.cx = 228;
    d.cy = 108;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = L"MS Shell Dlg";
    d.fontPoints = 8;
    d.controls.push_back(
        {IDC_ABOUT_OK, DialogControlKind::Button, L"OK", 89, 87, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP});
    d.controls.push_back({IDC_ABOUT_TITLE, DialogControlKind::Static, L"Vantorel external references - version:", 14, 7,
                          203, 25, SS_CENTER});
    // Left empty in the template, as is the year field.
    d.controls.push_back({IDC_ABOUT_VERSION, DialogControlKind::Static, WStr(), 16, 34, 199, 12, SS_CENTER});
    d.controls.push_back({IDC_ABOUT_LINK, DialogControlKind::Static, L"Web site", 81, 54, 68, 11, SS_CENTER});
    d.controls.push_back(
        {IDC_ABOUT_MAKER, DialogControlKind::Static, L"Made by the Vantorel developers", 7, 64, 214, 8, SS_CENTER});
    d.controls.push_back({IDC_ABOUT_YEAR_LABEL, DialogControlKind::Static, L"Copyright", 79, 74, 43, 8, 0});
    d.controls.push_back({IDC_ABOUT_YEAR, DialogControlKind::Static, WStr(), 123, 74, 21, 8, 0});
    return d;
  }();
  return &dialog;
}
