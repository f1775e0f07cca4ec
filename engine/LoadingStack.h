// The full paths of the files being merged into the scene, innermost last.
// A non-empty stack means the code runs inside a merge: a helper made or
// loaded now belongs to the file being merged, not to the open scene.
#pragma once

#include "core/StringTabUtils.h"

StringTab& GetLoadingStack();
// Frees every path (at file pre-open, reset and new scene).
void ClearLoadingStack();
