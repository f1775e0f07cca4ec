// The platform's open-file dialog, recorded instead of shown. The dialog is
// recorded like any modal dialog (its template id, owner, title, and its
// initial folder as text) and answered from the UI recorder: the answer
// queued for it (else OK), the files queued with QueueFileChoice and the
// steps queued for the caller's own part (QueueDialogSelection,
// QueueDialogButtonPress).
//
// The dialog is a running dialog of the host (the standard part: its
// "Look in" folder, file list, file-name field, places bar, OK and Cancel)
// with, when the caller gives a hook template and a hook, the caller's
// own dialog as its child (GetParent of the child answers the standard
// part). The hook gets the child's messages in the platform's order:
// WM_INITDIALOG (lParam: the dialog description, whose customData the
// caller set), WM_NOTIFY CDN_INITDONE, WM_COMMAND for each queued step,
// WM_NOTIFY CDN_FOLDERCHANGE when the folder changes, WM_NOTIFY
// CDN_FILEOK when the dialog confirms, WM_DESTROY when it closes. Messages
// the hook posts are delivered after each step.
//
// Layout (WindowGeometry.h): the standard part's controls lie where the
// child's placeholder control (kFileDialogPlaceholder) is, and the dialog's
// client area holds both; the child lies at its template's place in it
// (the top left corner). Once the hook has had WM_INITDIALOG, the standard
// part sizes the child to its own client area (the hook gets WM_SIZE), then
// sends CDN_INITDONE. When the user resizes the dialog, the standard part
// keeps its "Look in" list, file list and file-name field stretched with
// it and OK, Cancel and the toolbar at their distance from the right (and
// OK and Cancel from the bottom), then sizes the child again (WM_SIZE).
// The toolbar's buttons are drawn at 100 % (92 × 22 pixels at any scale)
// until ScaleOpenFileDialogToolbar. The controls' places as the dialog
// closes are kept with its record (UIEvent::layout: "client <width>,
// <height>", then the standard part's and the child's lines, in the
// standard part's client coordinates).
//
// The dialog starts in its initial folder (the folder of an initial path
// naming a file; none when neither exists). Picked files are entered in
// the file-name field (one name, or several as "a" "b"), picked full paths
// move the dialog to their folder first; files from two folders cannot be
// picked together, nor two in a single-selection dialog. OK confirms only
// when the field names files that all exist in the folder shown (or full
// paths), at most one unless the dialog allows several; otherwise the
// dialog stays open and, the user giving up, is cancelled. A failed check
// shows no message box.
#pragma once

#include <utility>
#include <vector>

#include "DialogBox.h"
#include "WStr.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

struct OpenFileDialog {
  HWND owner = nullptr;
  WStr title;
  WStr initialFolder;
  int templateId = 0;  // the caller's hook template (0: none)
  bool multipleSelection = false;
  // (description, pattern) pairs in the order shown.
  std::vector<std::pair<WStr, WStr>> filters;
  // The caller's own part: its dialog (the resource templateId names) and
  // its hook procedure; both are needed for it to be shown.
  const DialogTemplate* hookTemplate = nullptr;
  LPOFNHOOKPROC hook = nullptr;
  LPARAM customData = 0;  // for the hook, with WM_INITDIALOG
};

// The WM_NOTIFY structure the hook receives (lParam).
struct OFNOTIFY {
  NMHDR hdr;
  const OpenFileDialog* lpOFN = nullptr;
  const MCHAR* pszFile = nullptr;
};

// Notifications of the standard part to the hook.
constexpr UINT CDN_INITDONE = static_cast<UINT>(-601);
constexpr UINT CDN_FOLDERCHANGE = static_cast<UINT>(-603);
constexpr UINT CDN_FILEOK = static_cast<UINT>(-606);
// Questions the hook sends the standard part (SendMessageW to the parent):
// wParam is the buffer's size in characters, lParam the buffer. The answer
// is the text's size with its terminator; when the buffer is too small
// nothing is copied, and a negative answer means no such text.
constexpr UINT CDM_GETSPEC = WM_USER + 100;        // the file-name field
constexpr UINT CDM_GETFOLDERPATH = WM_USER + 102;  // the folder shown

// Controls of the standard part.
constexpr int kFileDialogFileList = 1120;
constexpr int kFileDialogLookIn = 1137;
constexpr int kFileDialogFileNameField = 1148;
constexpr int kFileDialogPlacesBar = 1184;
constexpr int kFileDialogToolbar = 1088;
// The control of a caller's template that marks where the standard part's
// controls go.
constexpr int kFileDialogPlaceholder = 1119;

// TRUE when confirmed. Then result holds the chosen file's full path, or,
// with several files chosen in a multiple-selection dialog, their folder
// followed by their names. Cancelled: result is left as it was.
HOST_API BOOL ShowOpenFileDialog(const OpenFileDialog& dialog, std::vector<WStr>& result);

// The host's helper for hooks of open-file dialogs: draws the toolbar of
// the dialog (given by its hook dialog or its standard part) with buttons
// of the user-interface scale, keeping its right edge. Once per dialog;
// FALSE when hwnd is no running open-file dialog.
HOST_API BOOL ScaleOpenFileDialogToolbar(HWND hwnd);

namespace host {

// Moves a running open-file dialog (its standard part) to an existing
// folder; FALSE for anything else.
HOST_API BOOL SetOpenFileDialogFolder(HWND dialog, const WStr& folder);

}  // namespace host
