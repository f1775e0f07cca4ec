// The pieces every Save and Load of the plug-in's own classes is made of:
// keeping the first failed write, writing one value or one string as a
// chunk, walking the chunks of one level, and reading a count that sizes a
// table. A count is bounded, so a damaged file is refused with an error
// instead of asking for any allocation.
#pragma once

#include <functional>

#include "SceneIO.h"
#include "WStr.h"

// Keeps the first result of a save that was not IO_OK, so the host never
// takes a damaged file for a good one.
class FirstIOError {
 public:
  void Keep(IOResult r) {
    if (result_ == IO_OK && r != IO_OK) result_ = r;
  }
  IOResult Result() const { return result_; }

 private:
  IOResult result_ = IO_OK;
};

// One chunk holding exactly size bytes of data.
void WriteDataChunk(ISave* isave, USHORT id, const void* data, ULONG size, FirstIOError& err);
// One chunk holding a plain value as it lies in memory.
template <class T>
void WriteValueChunk(ISave* isave, USHORT id, const T& value, FirstIOError& err) {
  WriteDataChunk(isave, id, &value, sizeof value, err);
}
// The value of a chunk written by WriteValueChunk: a chunk holding fewer
// bytes than the value is damage (IO_ERROR).
template <class T>
IOResult ReadValueChunk(ILoad* iload, T& value) {
  ULONG read = 0;
  const IOResult res = iload->Read(&value, sizeof value, &read);
  if (res != IO_OK) return res;
  return read == sizeof value ? IO_OK : IO_ERROR;
}
// One chunk holding the host's wide-string write of text.
void WriteStringChunk(ISave* isave, USHORT id, const WStr& text, FirstIOError& err);

// Opens the chunks of the current level one after the other, hands each to
// read (with the chunk's id) and closes it. The first result other than
// IO_OK, of read or of the close, ends the walk and is returned; the end of
// the level answers IO_OK.
IOResult ReadChunkLevel(ILoad* iload, const std::function<IOResult(USHORT id)>& read);

// Reads a 4-byte count; one below 0 or above max is damage: IO_ERROR.
IOResult ReadBoundedCount(ILoad* iload, int& count, int max);
