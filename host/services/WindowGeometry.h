// Where dialogs and their controls lie, in pixels, as the platform answers
// it. A dialog's controls are placed from its template's dialog units at
// the user-interface scale (UIScale.h): a horizontal unit is 6/4 pixels, a
// vertical one 12/8, times the scale, truncated (the platform's MapDialogRect
// with the host's dialog font). A top-level dialog opens with its window at
// a fixed place of the screen, its client area inside a frame and caption;
// a child dialog (template style WS_CHILD) lies at its template's place in
// its parent's client area, without a frame. Nothing is drawn.
#pragma once

#include <cstdint>

#include "DialogBox.h"

using LONG = std::int32_t;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

constexpr DWORD WS_CHILD = 0x40000000;
constexpr WPARAM SIZE_RESTORED = 0;
// A WM_SIZE's lParam: the new client width (low word) and height.
inline LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// A running dialog's window rectangle in screen coordinates; FALSE for
// anything else.
HOST_API BOOL GetWindowRect(HWND hwnd, RECT* rect);
// A running dialog's client area: (0, 0, width, height).
HOST_API BOOL GetClientRect(HWND hwnd, RECT* rect);
// Converts points from the client coordinates of one running dialog to
// another's (null: the screen). Answers the horizontal shift in the low
// word and the vertical one in the high word, 0 when a handle is invalid
// (the points are then left alone).
HOST_API int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Dialog units of a running dialog to pixels, as its controls are placed.
HOST_API BOOL MapDialogRect(HWND hDlg, RECT* rect);
// A control's window rectangle in screen coordinates (the Win32 pair
// GetDlgItem/GetWindowRect in one call); FALSE when there is no such control.
HOST_API BOOL GetDlgItemRect(HWND hDlg, int id, RECT* rect);
// Places a control at x, y (client coordinates of its dialog) with the
// given size (the pair GetDlgItem/MoveWindow); FALSE when there is no such
// control.
HOST_API BOOL MoveDlgItem(HWND hDlg, int id, int x, int y, int width, int height);

namespace host {

// Gives a running dialog a new client size, as the user's dragging of its
// frame (top-level) or its parent's layout (child) does; its procedure then
// gets WM_SIZE (SIZE_RESTORED, MAKELPARAM(width, height)). FALSE for a
// stale handle or a negative size.
HOST_API BOOL ResizeDialog(HWND hDlg, int width, int height);
// The running dialog's controls, one line each in template order:
// "<id> <left>,<top>,<right>,<bottom>" in the client coordinates of
// relativeTo (null: its own), with " hidden" for a hidden control.
HOST_API WStr DialogLayoutText(HWND hDlg, HWND relativeTo);

}  // namespace host
