/*
 * One process-wide string; the getter answers a copy.
 */
#include "core/LastSavedPath.h"

namespace {

WStr lastSavedPath;

}  // namespace

WStr GetLastSavedPath() { return lastSavedPath; }
void SetLastSavedPath(const WStr& path) { lastSavedPath = path; }
