#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

struct FdCloser {
  explicit FdCloser(int f) : fd(f) {}
  ~FdCloser() { close(fd); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int fd;
};

constexpr std::size_t kGrowth = std::size_t{1} << 16;

}  // namespace

FileReadResult ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // Opened without waiting: opening a FIFO for reading would wait for a
  // writer. Its kind is then taken from the open file, not from the path.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileReadResult::kMissing : FileReadResult::kUnreadable;
  FdCloser closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return FileReadResult::kUnreadable;
  if (!S_ISREG(st.st_mode)) return FileReadResult::kNotRegular;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes) return FileReadResult::kTooLarge;
  // One byte more than its size, so the read sees whether it grew.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > maxBytes) {
        bytes.clear();
        return FileReadResult::kTooLarge;
      }
      bytes.resize(got + kGrowth);
    }
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return FileReadResult::kUnreadable;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  if (got > maxBytes) {
    bytes.clear();
    return FileReadResult::kTooLarge;
  }
  return FileReadResult::kRead;
}

}  // namespace host
