#include "engine/ReferenceFileDialogHook.h"

#include <vector>

#include "FileDialog.h"
#include "HistoryList.h"
#include "PostedMessages.h"
#include "UIRecorder.h"
#include "UIScale.h"
#include "WindowGeometry.h"
#include "engine/ReferenceFileDialog.h"
#include "resources/ReferenceFileHookDialog.h"

namespace {

constexpr int kMaxFolderPath = 260;
constexpr int kMaxFileNameText = 1024;
// The file-name field of the dialog's older layout (no places bar).
constexpr int kOldStyleFileNameField = 1152;
// The history mode under which the "+" button is offered.
constexpr int kNextNumberMode = 1;

// Lengths in pixels at 100 %: the OK and Cancel buttons move right by the
// difference of the first two, "+" starts the third left of OK and is
// the fourth wide; the history label keeps the last one from the file list.
constexpr float kButtonShiftFrom = 12.0f;
constexpr float kButtonShiftTo = 14.0f;
constexpr float kNextNumberWidth = 24.0f;
constexpr float kNextNumberOffset = 28.0f;
constexpr float kLabelGap = 8.0f;

// The history list of the dialog that runs now (there is one at a time:
// the dialog is modal).
HistoryList* gHistory = nullptr;

// The lengths above at the host's scale, truncated as the platform's
// pixels are. Taken when the dialog opens: the scale does not change while
// a dialog is open, but may between two dialogs.
struct ScaledLengths {
  LONG s12 = 0, s14 = 0, s24 = 0, s28 = 0, gap = 0;
};
ScaledLengths gLengths;

ScaledLengths ComputeLengths() {
  const float scale = GetUIScaleFactor();
  auto scaled = [scale](float length) { return static_cast<LONG>(length * scale); };
  return ScaledLengths{scaled(kButtonShiftFrom), scaled(kButtonShiftTo), scaled(kNextNumberWidth),
                       scaled(kNextNumberOffset), scaled(kLabelGap)};
}

// Where control id of window owner lies, in the client coordinates of
// window in (a control of the standard part seen from this dialog).
bool ControlPlace(HWND owner, int id, HWND in, RECT& place) {
  if (!GetDlgItemRect(owner, id, &place)) return false;
  MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&place), 2);
  return true;
}

void Place(HWND dialog, int id, const RECT& r) {
  MoveDlgItem(dialog, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Moves a button of the standard part right by the difference of the two
// shift lengths.
void ShiftParentButton(HWND standard, int id) {
  RECT r;
  if (!ControlPlace(standard, id, standard, r)) return;
  const LONG shift = gLengths.s14 - gLengths.s12;
  r.left += shift;
  r.right += shift;
  Place(standard, id, r);
}

// "+" lies on OK's line, starting s28 left of OK's left edge, s24 wide.
void PlaceNextNumberButton(HWND hDlg) {
  RECT ok;
  if (!ControlPlace(GetParent(hDlg), IDOK, hDlg, ok)) return;
  const LONG left = ok.left - gLengths.s28;
  Place(hDlg, IDC_HOOK_NEXT_NUMBER, RECT{left, ok.top, left + gLengths.s24, ok.bottom});
}

void OnSize(HWND hDlg) {
  HWND standard = GetParent(hDlg);
  if (!standard) return;
  if (host::HasDlgItem(hDlg, IDC_HOOK_NEXT_NUMBER)) PlaceNextNumberButton(hDlg);
  RECT cancel, list;
  if (!ControlPlace(standard, IDCANCEL, hDlg, cancel) || !ControlPlace(hDlg, IDC_HOOK_HISTORY_LIST, hDlg, list))
    return;
  list.right = cancel.right;
  Place(hDlg, IDC_HOOK_HISTORY_LIST, list);
}

// The history row lines up with the standard part's file list: the list
// spans it, the label ends a gap before it.
void AlignHistoryRow(HWND hDlg) {
  RECT files, label, list;
  if (!ControlPlace(GetParent(hDlg), kFileDialogFileList, hDlg, files)) return;
  if (ControlPlace(hDlg, IDC_HOOK_HISTORY_LABEL, hDlg, label)) {
    const LONG width = label.right - label.left;
    label.right = files.left - gLengths.gap;
    label.left = label.right - width;
    Place(hDlg, IDC_HOOK_HISTORY_LABEL, label);
  }
  if (ControlPlace(hDlg, IDC_HOOK_HISTORY_LIST, hDlg, list)) {
    list.left = files.left;
    list.right = files.right;
    Place(hDlg, IDC_HOOK_HISTORY_LIST, list);
  }
}

// A text the standard dialog answers (CDM_GETSPEC, CDM_GETFOLDERPATH);
// empty when it cannot.
WStr AskStandardDialog(HWND standard, UINT question, int room) {
  std::vector<MCHAR> buf(static_cast<size_t>(room), L'\0');
  const LRESULT answer =
      SendMessage(standard, question, static_cast<WPARAM>(room), reinterpret_cast<LPARAM>(buf.data()));
  if (answer <= 0 || answer > room) return WStr();
  return WStr(buf.data());
}

int FileNameField(HWND standard) {
  return host::HasDlgItem(standard, kFileDialogFileNameField) && host::HasDlgItem(standard, kFileDialogPlacesBar)
             ? kFileDialogFileNameField
             : kOldStyleFileNameField;
}

void OnInitDialog(HWND hDlg, const OpenFileDialog* description) {
  gHistory = description ? reinterpret_cast<HistoryList*>(description->customData) : nullptr;
  if (gHistory) {
    gHistory->SetDlgInfo(GetParent(hDlg), hDlg, IDC_HOOK_HISTORY_LIST);
    gHistory->LoadList();
  }
  if (host::HasDlgItem(hDlg, IDC_HOOK_NEXT_NUMBER)) {
    HWND standard = GetParent(hDlg);
    ShiftParentButton(standard, IDOK);
    PlaceNextNumberButton(hDlg);
    ShowDlgItem(hDlg, IDC_HOOK_NEXT_NUMBER, gHistory && gHistory->GetMode() == kNextNumberMode);
    ShiftParentButton(standard, IDCANCEL);
  }
  ScaleOpenFileDialogToolbar(hDlg);
}

void OnNotify(HWND hDlg, const OFNOTIFY* notify) {
  if (!notify || !gHistory) return;
  if (notify->hdr.code == CDN_INITDONE) {
    AlignHistoryRow(hDlg);
    // The folder the dialog really starts in: an initial path may name a
    // file, or nothing that exists.
    const WStr folder = AskStandardDialog(GetParent(hDlg), CDM_GETFOLDERPATH, kMaxFolderPath);
    gHistory->NewPath(folder.data());
  } else if (notify->hdr.code == CDN_FILEOK) {
    const WStr folder = AskStandardDialog(GetParent(hDlg), CDM_GETFOLDERPATH, kMaxFolderPath);
    gHistory->NewPath(folder.data());
    gHistory->SaveList();
  }
}

// "+": confirms the next numbered name of the file typed in.
void OnNextNumber(HWND hDlg) {
  HWND standard = GetParent(hDlg);
  const WStr next = NextNumberedFileName(AskStandardDialog(standard, CDM_GETSPEC, kMaxFileNameText));
  if (next.Length() > 0) SetDlgItemText(standard, FileNameField(standard), next.data());
  PostMessage(standard, WM_COMMAND, IDOK, 0);
}

}  // namespace

UINT_PTR ReferenceFileDialogHook(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gLengths = ComputeLengths();
      OnInitDialog(hDlg, reinterpret_cast<const OpenFileDialog*>(lParam));
      return 0;
    case WM_SIZE:
      OnSize(hDlg);
      return 0;
    case WM_NOTIFY:
      OnNotify(hDlg, reinterpret_cast<const OFNOTIFY*>(lParam));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_HOOK_HISTORY_LIST && HIWORD(wParam) == CBN_SELCHANGE && gHistory) {
        gHistory->SetPath(FALSE);
        return 0;
      }
      if (LOWORD(wParam) == IDC_HOOK_NEXT_NUMBER) {
        OnNextNumber(hDlg);
        return TRUE;
      }
      return 0;
    case WM_DESTROY:
      gHistory = nullptr;
      return 0;
    default:
      return 0;
  }
}
