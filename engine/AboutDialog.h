// The About box of the global script interface.
#pragma once

#include "DialogBox.h"

// Shows dialog 122 modally over the host's main window.
void ShowAboutDialog();
INT_PTR AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
