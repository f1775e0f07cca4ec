// The host's top-level windows: the main window and the windows its tools
// open (the "Particle View" editor of particle systems, floaters). Nothing
// is displayed; a window is a title, a class name and a place in the
// activation order. A handle stays invalid once its window is destroyed
// (handles are never reused within a process).
//
// The main window exists from the first query on and cannot be destroyed;
// it is the active window whenever no other window is.
#pragma once

#include "WStr.h"

// The first top-level window whose class name (null: any class) and title
// (null: any title) match exactly, searching from the most recently
// activated window; null when none matches.
HOST_API HWND FindWindowW(const MCHAR* className, const MCHAR* windowName);
inline HWND FindWindow(const MCHAR* className, const MCHAR* windowName) {
  return FindWindowW(className, windowName);
}
// Destroys a window; FALSE for an invalid handle and for the main window.
HOST_API BOOL DestroyWindow(HWND hwnd);
HOST_API BOOL IsWindow(HWND hwnd);
// The window the user works in: the most recently activated window.
HOST_API HWND GetActiveWindow();
// Copies the window's title into buf (at most maxCount - 1 characters and
// the terminator, cut when longer); answers the number of characters
// copied, 0 for an invalid handle or no room.
HOST_API int GetWindowTextW(HWND hwnd, MCHAR* buf, int maxCount);
// Sets a window's title (a dialog's caption); FALSE for a stale handle.
HOST_API BOOL SetWindowTextW(HWND hwnd, const MCHAR* text);
inline int GetWindowText(HWND hwnd, MCHAR* buf, int maxCount) { return GetWindowTextW(hwnd, buf, maxCount); }

namespace host {

// The title the host's main window shows.
constexpr const MCHAR* kMainWindowTitle = L"Vantorel Host";

HOST_API HWND MainWindow();
// Opens a top-level window (it becomes the active window); owner, when
// given, is what GetParent answers for it.
HOST_API HWND OpenWindow(const WStr& title, const WStr& className = WStr(), HWND owner = nullptr);
// The owner a window was opened with; null for none or an invalid handle.
HOST_API HWND WindowOwner(HWND hwnd);
// Makes a window the active one; FALSE for an invalid handle.
HOST_API BOOL ActivateWindow(HWND hwnd);
// Changes a window's title; FALSE for an invalid handle.
HOST_API BOOL SetWindowTitle(HWND hwnd, const WStr& title);
// Top-level windows open now, the main window included.
HOST_API int NumOpenWindows();
// Destroys every window but the main one and gives the main window its
// default title back.
HOST_API void ResetWindows();

}  // namespace host
