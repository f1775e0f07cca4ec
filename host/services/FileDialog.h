// The platform's open-file dialog, recorded instead of shown. The dialog is
// recorded like any modal dialog (its template id, owner, title, and its
// initial folder as text) and answered from the UI recorder: the answer
// queued for it (else OK) and the files queued with QueueFileChoice. A
// dialog with no queued files, or whose files do not all exist (the dialog
// asks for existing files and would not confirm), is cancelled.
#pragma once

#include <utility>
#include <vector>

#include "WStr.h"

struct OpenFileDialog {
  HWND owner = nullptr;
  WStr title;
  WStr initialFolder;
  int templateId = 0;  // the caller's hook template (0: none)
  bool multipleSelection = false;
  // (description, pattern) pairs in the order shown.
  std::vector<std::pair<WStr, WStr>> filters;
};

// TRUE when confirmed. Then result holds the chosen file's full path, or,
// with several files chosen in a multiple-selection dialog, their folder
// followed by their names. Cancelled: result is left as it was.
HOST_API BOOL ShowOpenFileDialog(const OpenFileDialog& dialog, std::vector<WStr>& result);
