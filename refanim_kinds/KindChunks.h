// The chunk layout the detail-recording kinds share: chunk 41 wraps the
// base record's chunks, the kind's own chunks follow at the same level,
// each holding one plain value or one wide string.
#pragma once

#include <cstring>
#include <functional>

#include "SceneIO.h"
#include "WStr.h"
#include "refanim/RefAnim.h"

// Writes the chunks and keeps the first failed result.
class KindChunkWriter {
 public:
  explicit KindChunkWriter(ISave* isave) : isave_(isave) {}
  void Base(const std::function<IOResult(ISave*)>& save) {
    isave_->BeginChunk(REFANIM_CHUNK_BASE);
    Keep(save(isave_));
    isave_->EndChunk();
  }
  template <class T>
  void Value(USHORT id, const T& value) {
    ULONG written = 0;
    isave_->BeginChunk(id);
    Keep(isave_->Write(&value, sizeof value, &written));
    isave_->EndChunk();
  }
  void String(USHORT id, const WStr& text) {
    isave_->BeginChunk(id);
    Keep(isave_->WriteWString(text.data()));
    isave_->EndChunk();
  }
  IOResult Result() const { return result_; }

 private:
  void Keep(IOResult res) {
    if (result_ == IO_OK && res != IO_OK) result_ = res;
  }
  ISave* isave_;
  IOResult result_ = IO_OK;
};

// Reads one value that fills the chunk's first sizeof(T) bytes; a short
// chunk is a read error.
template <class T>
IOResult ReadChunkValue(ILoad* iload, T& value) {
  unsigned char bytes[sizeof(T)] = {};
  ULONG count = 0;
  IOResult res = iload->Read(bytes, sizeof bytes, &count);
  if (res == IO_OK && count != sizeof bytes) res = IO_ERROR;
  if (res == IO_OK) std::memcpy(&value, bytes, sizeof bytes);
  return res;
}

// Opens the chunks of the level in any order and hands each id to read
// (unknown ids answer IO_OK and are skipped); stops at the first read that
// fails and answers its result; the end of the level is success.
inline IOResult ReadKindChunks(ILoad* iload, const std::function<IOResult(ILoad*, USHORT)>& read) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    res = read(iload, iload->CurChunkID());
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}
