// The bytes this process has passed through read and write calls so far
// (the kernel's rchar and wchar of /proc/self/io): files, pipes and
// terminals alike, whether or not the page cache served them.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace testsupport {

struct ProcessIo {
  std::uint64_t read = 0;
  std::uint64_t written = 0;
};

// Empty when the kernel does not offer the counts.
inline std::optional<ProcessIo> ReadProcessIo() {
  std::ifstream in("/proc/self/io");
  if (!in) return std::nullopt;
  ProcessIo io;
  bool haveRead = false;
  bool haveWritten = false;
  std::string key;
  std::uint64_t value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") {
      io.read = value;
      haveRead = true;
    } else if (key == "wchar:") {
      io.written = value;
      haveWritten = true;
    }
  }
  if (!haveRead || !haveWritten) return std::nullopt;
  return io;
}

}  // namespace testsupport
