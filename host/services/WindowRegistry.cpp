/*
 * A single lazily built Registry holds the open windows in a vector ordered by activation, and the
 * back of that vector is the active window. A handle is an id cast to HWND, taken from a counter
 * that only grows, so each call finds its window by a linear scan and a destroyed window's handle
 * finds nothing. The constructor creates the main window, and DestroyWindow and ResetWindows both
 * skip it, so the vector is never empty.
 */
#include "WindowRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "HostReset.h"
#include "Interface.h"

namespace host {
namespace {

struct Window {
  std::uintptr_t id;  // the handle's value; never reused
  WStr title;
  WStr className;
  HWND owner = nullptr;
};

struct Registry {
  // Open windows, least recently activated first; the main window is never
  // removed. A handle is looked up here before use, so a stale one finds
  // nothing.
  std::vector<Window> windows;
  // Ids step by 0x10: the main window takes 0x10010, the first opened window 0x10020, and the next
  // one 0x10030.
  std::uintptr_t nextId = 0x10010;
  std::uintptr_t mainId = 0;

  Registry() {
    mainId = nextId;
    nextId += 0x10;
    windows.push_back({mainId, kMainWindowTitle, L"VantorelHostMainWindow", nullptr});
  }

  Window* Find(HWND hwnd) {
    auto id = reinterpret_cast<std::uintptr_t>(hwnd);
    for (Window& w : windows)
      if (w.id == id) return &w;
    return nullptr;
  }
  static HWND Handle(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

// Initializing this constant registers ResetWindows as a host reset hook when the statics are set
// up.
const int kResetHook = AddResetHook([] { ResetWindows(); });

}  // namespace

HWND MainWindow() { return Registry::Handle(Windows().mainId); }

HWND OpenWindow(const WStr& title, const WStr& className, HWND owner) {
  Registry& r = Windows();
  std::uintptr_t id = r.nextId;
  r.nextId += 0x10;
  r.windows.push_back({id, title, className, owner});
  return Registry::Handle(id);
}

HWND WindowOwner(HWND hwnd) {
  Window* w = Windows().Find(hwnd);
  return w ? w->owner : nullptr;
}

BOOL ActivateWindow(HWND hwnd) {
  Registry& r = Windows();
  Window* w = r.Find(hwnd);
  if (!w) return FALSE;
  // The window is copied first because erasing shifts the vector and would leave w pointing at
  // another window; the copy is then appended as the active one.
  Window moved = *w;
  r.windows.erase(r.windows.begin() + (w - r.windows.data()));
  r.windows.push_back(moved);
  return TRUE;
}

BOOL SetWindowTitle(HWND hwnd, const WStr& title) {
  Window* w = Windows().Find(hwnd);
  if (!w) return FALSE;
  w->title = title;
  return TRUE;
}

int NumOpenWindows() { return static_cast<int>(Windows().windows.size()); }

void ResetWindows() {
  Registry& r = Windows();
  // After this only the main window remains, so front() is the main window.
  std::erase_if(r.windows, [&r](const Window& w) { return w.id != r.mainId; });
  r.windows.front().title = kMainWindowTitle;
}

}  // namespace host

HWND FindWindowW(const MCHAR* className, const MCHAR* windowName) {
  auto& windows = host::Windows().windows;
  // The search starts at the back, the most recently activated window, so when two windows share a
  // title the more recently activated one is found.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (className && it->className != className) continue;
    if (windowName && it->title != windowName) continue;
    return host::Registry::Handle(it->id);
  }
  return nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  host::Registry& r = host::Windows();
  host::Window* w = r.Find(hwnd);
  if (!w || w->id == r.mainId) return FALSE;
  r.windows.erase(r.windows.begin() + (w - r.windows.data()));
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return host::Windows().Find(hwnd) ? TRUE : FALSE; }

HWND GetActiveWindow() { return host::Registry::Handle(host::Windows().windows.back().id); }

int GetWindowTextW(HWND hwnd, MCHAR* buf, int maxCount) {
  host::Window* w = host::Windows().Find(hwnd);
  if (!w || !buf || maxCount <= 0) return 0;
  const std::wstring& title = w->title.str();
  size_t n = std::min(title.size(), static_cast<size_t>(maxCount - 1));
  std::wmemcpy(buf, title.c_str(), n);
  buf[n] = L'\0';
  return static_cast<int>(n);
}

BOOL SetWindowTextW(HWND hwnd, const MCHAR* text) { return host::SetWindowTitle(hwnd, WStr(text ? text : L"")); }

HWND Interface::GetMAXHWnd() { return host::MainWindow(); }
