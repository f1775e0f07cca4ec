/*
 * Creates an owner-only file under a unique name in the host's temporary folder, and moves whole
 * contents in and out of it by path. Each read, write or copy reopens the file and closes it
 * before returning. The destructor removes the file only when creation succeeded.
 */
#include "core/PrivateTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/PathUtils.h"

namespace {

constexpr const char* kUniqueMark = "-XXXXXX";
constexpr size_t kCopyBlockSize = 1 << 16;

bool WriteFully(int fd, const BYTE* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, data + done, length - done);
    // A failed or zero-byte write ends with failure rather than retrying. A short write resumes at
    // the first unwritten byte.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PrivateTempFile::PrivateTempFile(const WStr& name) {
  const WStr dir = GetHostTempDir();
  if (dir.isNull() || name.isNull()) return;
  const std::string file = name.ToUTF8();
  const size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  // For "Scene.max" and the host folder "/tmp/h/" the template is "/tmp/h/Scene-XXXXXX.max". The
  // extension starts at the last dot, so "a.b.c" keeps ".c" before it.
  std::string templ = dir.ToUTF8() + stem + kUniqueMark + ext;
  // mkstemps creates the file with O_EXCL and mode 0600.
  const int fd = mkstemps(templ.data(), static_cast<int>(ext.size()));
  if (fd < 0) return;
  // The descriptor is closed at once and path_ is set only on success. After any failure IsOpen
  // stays false, and the destructor unlinks nothing.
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
    // The size read by fstat fixes the buffer. If the file ends or a read fails before it is full,
    // bytes is cleared and the call answers false.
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
  bool ok = WriteFully(fd, data, length);
  // A failing close also fails the write, since it can report errors of data already handed to the
  // system.
  if (close(fd) != 0) ok = false;
  return ok;
}

bool PrivateTempFile::CopyFrom(const WStr& source) const {
  if (!IsOpen() || source.isNull()) return false;
  // Non-blocking: opening a FIFO for reading would wait for a writer.
  const int in = open(source.ToUTF8().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(in);
    return false;
  }
  const int out = open(path_.ToUTF8().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) {
    close(in);
    return false;
  }
  // The size when opened bounds the copy: a file that grows meanwhile
  // does not make it longer, one cut short makes it fail.
  std::vector<BYTE> block(kCopyBlockSize);
  auto left = static_cast<size_t>(info.st_size);
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = read(in, block.data(), left < block.size() ? left : block.size());
    if (n <= 0) {
      ok = false;
    } else {
      ok = WriteFully(out, block.data(), static_cast<size_t>(n));
      left -= static_cast<size_t>(n);
    }
  }
  close(in);
  if (close(out) != 0) ok = false;
  return ok;
}
