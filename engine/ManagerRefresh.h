// Asks the manager window, when it is open, to redraw its list of
// references. The window is a script dialog outside the plug-in.
#pragma once

void RequestManagerRefresh();
// The same, then clears the host's undo buffer.
void RequestManagerRefreshAndClearUndo();
