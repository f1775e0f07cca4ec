// Modal dialogs of plug-ins, run without a screen. A dialog is built from
// its template (the module's dialog resource, handed over in memory), gets
// WM_INITDIALOG so its procedure fills its controls, and is then answered
// at once: the next answer queued in the UI recorder (else IDOK) is
// "pressed" as WM_COMMAND; a procedure that does not end the dialog on it
// gets WM_CLOSE, and one that still does not is ended with that answer.
// The UI recorder records the dialog with its template id, owner, caption
// and the text its procedure left in its text controls (edit and static
// controls in template order, joined by "\n").
//
// While the procedure runs the dialog is a top-level window (the active
// one) whose parent is its owner; it is destroyed before DialogBox returns.
// Positions and sizes are kept as the template gives them; nothing is laid
// out.
#pragma once

#include <cstdint>
#include <vector>

#include "WStr.h"

using WORD = std::uint16_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using DLGPROC = INT_PTR (*)(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

inline WORD LOWORD(UINT_PTR v) { return static_cast<WORD>(v & 0xffff); }
inline WORD HIWORD(UINT_PTR v) { return static_cast<WORD>((v >> 16) & 0xffff); }

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_USER = 0x0400;

// Window and control styles a template names.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD SS_CENTER = 0x0001;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// A check box is shown in the recorded text as "[ ] label" or "[x] label"
// while it is visible; a group box shows nothing.
// A drop-down list (combo box) shows its selected item.
enum class DialogControlKind { Button, Edit, Static, CheckBox, GroupBox, ComboBox };

struct DialogControlTemplate {
  int id = 0;
  DialogControlKind kind = DialogControlKind::Static;
  WStr text;  // initial text (a button's label)
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;
};

// A dialog resource: its id, caption, frame, font and controls.
struct DialogTemplate {
  int id = 0;
  WStr caption;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;
  WStr fontName;
  int fontPoints = 0;
  std::vector<DialogControlTemplate> controls;
};

// Runs the dialog modally; answers what its procedure passed to EndDialog
// (-1 when the template or procedure is missing).
HOST_API INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const DialogTemplate* dialogTemplate, HWND owner,
                                         DLGPROC proc, LPARAM initParam);
inline INT_PTR DialogBoxIndirect(HINSTANCE module, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParamW(module, dialogTemplate, owner, proc, 0);
}
// Ends a dialog that is running; FALSE for anything else.
HOST_API BOOL EndDialog(HWND hDlg, INT_PTR result);
// Text of control id of a dialog that is running; FALSE when there is no
// such control.
HOST_API BOOL SetDlgItemTextW(HWND hDlg, int id, const MCHAR* text);
inline BOOL SetDlgItemText(HWND hDlg, int id, const MCHAR* text) { return SetDlgItemTextW(hDlg, id, text); }
// Copies the control's text into buf (cut to maxCount - 1 characters);
// answers the characters copied.
HOST_API UINT GetDlgItemTextW(HWND hDlg, int id, MCHAR* buf, int maxCount);
// The check state of a check box of a running dialog; FALSE (BST_UNCHECKED)
// for anything else.
HOST_API BOOL CheckDlgButton(HWND hDlg, int id, UINT check);
HOST_API UINT IsDlgButtonChecked(HWND hDlg, int id);
// Shows or hides a control of a running dialog (the Win32 pair
// GetDlgItem/ShowWindow in one call); FALSE when there is no such control.
HOST_API BOOL ShowDlgItem(HWND hDlg, int id, BOOL show);

// The owner of a window (a dialog's owner); null for a window without one.
HOST_API HWND GetParent(HWND hwnd);
// The host's helper that centres a window over another; FALSE when either
// handle is invalid.
HOST_API BOOL CenterWindow(HWND hwnd, HWND parent);

// The header of a WM_NOTIFY message (its lParam points at it, or at a
// larger structure that starts with it).
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// Drop-down list messages (SendDlgItemMessageW) and the notification a
// selection change sends to the dialog (WM_COMMAND, high word).
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;

// A message to a control of a running dialog. Drop-down lists answer the
// CB_ messages above (CB_ADDSTRING and CB_GETLBTEXT take the text as
// lParam; CB_GETLBTEXT's buffer must hold CB_GETLBTEXTLEN + 1 characters);
// anything else, or no such control, answers 0 (CB_ERR for a drop-down
// list's bad index).
HOST_API LRESULT SendDlgItemMessageW(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the procedure of a running dialog with the message and answers
// what it returned; 0 for a window without one.
HOST_API LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hwnd, message, wParam, lParam);
}
// A modeless dialog from its template, owned by parent: it runs (its
// controls answer the calls above) and gets WM_INITDIALOG with initParam
// before this returns, until host::DestroyDialogWindow ends it. Null when the template
// or procedure is missing.
HOST_API HWND CreateDialogIndirectParamW(HINSTANCE module, const DialogTemplate* dialogTemplate, HWND parent,
                                         DLGPROC proc, LPARAM initParam);

namespace host {

// Whether a running dialog has the control (the Win32 GetDlgItem test for
// null, as ShowDlgItem stands for GetDlgItem and ShowWindow).
HOST_API BOOL HasDlgItem(HWND hDlg, int id);
// Whether the control is shown; FALSE when there is no such control.
HOST_API BOOL IsDlgItemVisible(HWND hDlg, int id);
// Ends a dialog made by CreateDialogIndirectParamW the way DestroyWindow
// does on the platform: its procedure gets WM_DESTROY, then the window is
// gone. FALSE for anything else.
HOST_API BOOL DestroyDialogWindow(HWND hDlg);

}  // namespace host
