// File times as the host's file functions report them: the Windows
// FILETIME count, 100-nanosecond units since 1601-01-01 UTC, so a time
// stored in a scene file means the same on every platform.
#pragma once

#include <cstdint>

#include "WStr.h"

// The last-write time of an existing file opened for reading; FALSE (time
// 0) when it cannot be opened or its times cannot be read.
HOST_API BOOL GetFileLastWriteTime(const MCHAR* path, std::uint64_t& fileTime);
// The FILETIME count of a Unix time (seconds and nanoseconds).
HOST_API std::uint64_t UnixTimeToFileTime(std::int64_t seconds, long nanoseconds);
