/*
 * Finds and closes host windows, reads the active window's title, and keeps the editor interface
 * in a function-local static that is filled on the first non-null lookup and emptied by
 * ForgetSlateEditorInterface.
 */
#include "core/WindowUtils.h"

#include "WindowRegistry.h"

namespace {

constexpr int kMaxParticleViewCloses = 10;
constexpr int kTitleBufferChars = 255;

FPInterface*& KeptSlateInterface() {
  static FPInterface* kept = nullptr;
  return kept;
}

}  // namespace

void CloseParticleViewWindows() {
  // The cap ends the loop even if a destroyed window can still be found by its title.
  for (int i = 0; i < kMaxParticleViewCloses; ++i) {
    HWND window = FindWindow(nullptr, L"Particle View");
    if (!window) return;
    DestroyWindow(window);
  }
}

WStr GetActiveWindowTitle() {
  MCHAR buf[kTitleBufferChars] = {};
  int n = GetWindowText(GetActiveWindow(), buf, kTitleBufferChars);
  // A negative count is clamped to zero, so a failing call gives an empty title.
  return WStr(std::wstring(buf, static_cast<size_t>(n < 0 ? 0 : n)));
}

FPInterface* GetSlateEditorInterface() {
  FPInterface*& kept = KeptSlateInterface();
  if (!kept) kept = GetCOREInterface(SLATE_EDITOR_INTERFACE_ID);
  return kept;
}

void ForgetSlateEditorInterface() { KeptSlateInterface() = nullptr; }
