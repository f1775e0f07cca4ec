// The cursor the plug-in shows around its long operations: the wait cursor
// while a load, unload, dismiss or save runs, the arrow again when it ends (also
// when it fails).
#pragma once

void ShowWaitCursor();
void ShowArrowCursor();
