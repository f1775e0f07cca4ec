// Reading a whole file that a user named: only a regular file is read (a
// folder, a device or a FIFO is refused without waiting for it), and only
// up to a bound the caller gives, checked before the bytes are read and
// again while they are (a file may grow meanwhile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostTypes.h"

namespace host {

enum class FileReadResult { kRead, kMissing, kNotRegular, kTooLarge, kUnreadable };

HOST_API FileReadResult ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace host
