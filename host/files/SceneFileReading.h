// Reading a scene file from disk. Only a regular file is read (a folder, a
// device or a FIFO is refused without waiting for it). Before any section is
// read, the header, the format version and the length of every top-level
// section are checked against the file's size: a file whose sections do not
// account for its size exactly (cut short, or followed by anything after its
// end mark) is refused having read only its section headers. Then only the
// sections this host reads are read, each byte once: the walk over a
// section's chunk headers reads it in file order a window ahead, so a
// section whose chunks, at any depth, do not fit in their parents is
// refused having read only the chunks before the first that does not fit.
// A section this host does not know is skipped without being read.
#pragma once

#include <cstdint>
#include <vector>

#include "WStr.h"

namespace host {

// The header and the sections this host reads, in file order, ready for
// ParseSceneBytes. Throws MAXException with a text that names the file and
// the fault.
std::vector<std::uint8_t> ReadSceneFileBytes(const WStr& path);

// Whether the file at path is a regular file holding exactly bytes, byte
// for byte. Then ReadSceneFileBytes would answer those very bytes when they
// are what it answered for some file before: the header and the sections
// it reads, each checked, and nothing after an end mark. Never throws: a
// file that cannot be opened or read holds nothing. The file is compared a
// block at a time, never held whole.
bool SceneFileHolds(const WStr& path, const std::vector<std::uint8_t>& bytes);

}  // namespace host
