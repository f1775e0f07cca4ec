// Messages posted to windows: they wait in the host's queue until the
// message loop that runs now (a dialog's) delivers them, in the order they
// were posted, after the message being handled returns.
#pragma once

#include "DialogBox.h"

// Queues the message for the window; FALSE for an invalid handle.
HOST_API BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(hwnd, message, wParam, lParam);
}

namespace host {

// Delivers every queued message (and those posted while delivering) with
// SendMessageW; a message for a window destroyed meanwhile is dropped.
HOST_API void DeliverPostedMessages();
// Drops the queue (a test reset).
HOST_API void ClearPostedMessages();

}  // namespace host
