// The path of the scene file being saved, recorded by the pre-save handler
// and read by records that write files next to it. Kept for the life of the
// process; empty until the first save.
#pragma once

#include "WStr.h"

WStr GetLastSavedPath();
void SetLastSavedPath(const WStr& path);
