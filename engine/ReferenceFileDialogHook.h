// The hook procedure of the reference-file browser: runs the plug-in's
// part of the open-file dialog (the folder history and the "+" button).
#pragma once

#include "DialogBox.h"

UINT_PTR ReferenceFileDialogHook(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
