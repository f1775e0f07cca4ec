/*
 * PostMessageW checks the handle and appends to one process-wide FIFO. DeliverPostedMessages
 * drains that FIFO from the front through SendMessageW and checks each handle again at delivery.
 */
#include "PostedMessages.h"

#include <deque>

#include "WindowRegistry.h"

namespace {

struct PostedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

std::deque<PostedMessage>& Queue() {
  static std::deque<PostedMessage> queue;
  return queue;
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return FALSE;
  Queue().push_back({hwnd, message, wParam, lParam});
  return TRUE;
}

namespace host {

void DeliverPostedMessages() {
  while (!Queue().empty()) {
    // The message is copied and popped before it is sent, so a handler that posts more messages
    // queues them behind it, and this loop delivers those too.
    const PostedMessage m = Queue().front();
    Queue().pop_front();
    if (IsWindow(m.hwnd)) SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  }
}

void ClearPostedMessages() { Queue().clear(); }

}  // namespace host
