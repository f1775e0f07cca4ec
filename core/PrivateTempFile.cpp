#include "core/PrivateTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/PathUtils.h"

namespace {

constexpr const char* kUniqueMark = "-XXXXXX";

}  // namespace

PrivateTempFile::PrivateTempFile(const WStr& name) {
  const WStr dir = GetHostTempDir();
  if (dir.isNull() || name.isNull()) return;
  const std::string file = name.ToUTF8();
  const size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  std::string templ = dir.ToUTF8() + stem + kUniqueMark + ext;
  // mkstemps creates the file with O_EXCL and mode 0600.
  const int fd = mkstemps(templ.data(), static_cast<int>(ext.size()));
  if (fd < 0) return;
  close(fd);
  path_ = WStr::FromUTF8(templ);
}

PrivateTempFile::~PrivateTempFile() {
  if (IsOpen()) unlink(path_.ToUTF8().c_str());
}

bool PrivateTempFile::ReadAll(std::vector<BYTE>& bytes) const {
  if (!IsOpen()) return false;
  const int fd = open(path_.ToUTF8().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && info.st_size >= 0;
  if (ok) {
    bytes.assign(static_cast<size_t>(info.st_size), 0);
    size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) ok = false;
      else done += static_cast<size_t>(n);
    }
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool PrivateTempFile::WriteAll(const BYTE* data, size_t length) const {
  if (!IsOpen()) return false;
  const int fd = open(path_.ToUTF8().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < length) {
    const ssize_t n = write(fd, data + done, length - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  return ok;
}
