// Path operations of the plug-in: a file's base name and folder, the host's
// and the system's temporary folders, and whether a path lies in one of them.
// Both "\" and "/" separate folders in the paths the plug-in is given.
#pragma once

#include "HostTypes.h"
#include "WStr.h"

// The file name after the last separator, up to (not including) its first ".".
WStr GetFileBaseName(const WStr& path);
// The path without its last separator and what follows; the whole path when
// it holds no separator.
WStr GetDirectoryPart(const WStr& path);
// The host's temporary-files folder with a trailing separator of the
// platform; empty when the host reports no such folder.
WStr GetHostTempDir();
// The system's temporary folder as the system reports it (normally with a
// trailing separator); empty when it cannot be obtained.
WStr GetTempDir();
// TRUE when text begins with prefix; an empty prefix gives TRUE.
BOOL StartsWith(const WStr& text, const WStr& prefix);
// TRUE when path lies in the system's or the host's temporary folder. A
// folder that cannot be obtained (empty) matches nothing.
BOOL IsTemporaryPath(const WStr& path);
