#include "FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;
}  // namespace

std::uint64_t UnixTimeToFileTime(std::int64_t seconds, long nanoseconds) {
  const std::int64_t ticks = (seconds + kEpochDifference) * kTicksPerSecond + nanoseconds / 100;
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

BOOL GetFileLastWriteTime(const MCHAR* path, std::uint64_t& fileTime) {
  fileTime = 0;
  if (!path || !*path) return FALSE;
  // Opened without waiting: opening a FIFO for reading would wait for a
  // writer; its kind is then taken from the open file.
  int fd = ::open(WStr(path).ToUTF8().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return FALSE;
  fileTime = UnixTimeToFileTime(static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
  return TRUE;
}
