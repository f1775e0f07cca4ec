#include "engine/ReferenceFileDialogHook.h"

#include <vector>

#include "FileDialog.h"
#include "HistoryList.h"
#include "PostedMessages.h"
#include "UIRecorder.h"
#include "engine/ReferenceFileDialog.h"
#include "resources/ReferenceFileHookDialog.h"

namespace {

constexpr int kMaxFolderPath = 260;
constexpr int kMaxFileNameText = 1024;
// The file-name field of the dialog's older layout (no places bar).
constexpr int kOldStyleFileNameField = 1152;
// The history mode under which the "+" button is offered.
constexpr int kNextNumberMode = 1;

// The history list of the dialog that runs now (there is one at a time:
// the dialog is modal).
HistoryList* gHistory = nullptr;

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
  // Window geometry is the platform's: only the button's visibility is ours.
  if (host::HasDlgItem(hDlg, IDC_HOOK_NEXT_NUMBER))
    ShowDlgItem(hDlg, IDC_HOOK_NEXT_NUMBER, gHistory && gHistory->GetMode() == kNextNumberMode);
}

void OnNotify(HWND hDlg, const OFNOTIFY* notify) {
  if (!notify || !gHistory) return;
  if (notify->hdr.code == CDN_INITDONE) {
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
      OnInitDialog(hDlg, reinterpret_cast<const OpenFileDialog*>(lParam));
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
