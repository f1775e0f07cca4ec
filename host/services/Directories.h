// The host's folders: the directory queries of the core interface (by id)
// and the system's temporary folder.
//
// Directory ids: APP_TEMP_DIR (29) is the host's temporary-files folder.
// Unless a test or the executable sets it, it is
// $XDG_CACHE_HOME/vantorel-host/temp (or ~/.cache/vantorel-host/temp), made
// on first use. Other ids answer "" until set.
#pragma once

#include "WStr.h"

constexpr int APP_TEMP_DIR = 29;

// The system's temporary folder with a trailing separator: $TMPDIR, else
// "/tmp/". Copies it into buf (bufLen characters with the terminator) and
// answers its length; when it does not fit, buf is left unchanged and the
// answer is the length needed including the terminator; 0 on failure.
HOST_API DWORD GetTempPathW(DWORD bufLen, MCHAR* buf);

namespace host {

// The folder of directory query which, without a trailing separator; "" when
// the host has none.
HOST_API WStr GetDirectory(int which);
// Sets (or with "" clears) the folder of a directory query.
HOST_API void SetDirectory(int which, const WStr& dir);
// The folder as GetDir answers it: a text that stays valid until the
// folder of this id is asked for again.
HOST_API const MCHAR* DirectoryText(int which);
// Back to the defaults.
HOST_API void ResetDirectories();

}  // namespace host
