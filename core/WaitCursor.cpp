/*
 * Sets the current cursor to the system wait or arrow cursor.
 */
#include "core/WaitCursor.h"

#include "Cursors.h"

void ShowWaitCursor() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

void ShowArrowCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
