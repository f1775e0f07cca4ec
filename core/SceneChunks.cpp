/*
 * Implements the chunk helpers: writes record their first failure without stopping, while reads
 * stop at their first failure.
 */
#include "core/SceneChunks.h"

void WriteDataChunk(ISave* isave, USHORT id, const void* data, ULONG size, FirstIOError& err) {
  ULONG written = 0;
  isave->BeginChunk(id);
  err.Keep(isave->Write(data, size, &written));
  isave->EndChunk();
}

void WriteStringChunk(ISave* isave, USHORT id, const WStr& text, FirstIOError& err) {
  isave->BeginChunk(id);
  err.Keep(isave->WriteWString(text.data()));
  isave->EndChunk();
}

IOResult ReadChunkLevel(ILoad* iload, const std::function<IOResult(USHORT id)>& read) {
  IOResult res;
  // OpenChunk answers IO_END once the level has no more chunks, and the return turns that into
  // IO_OK.
  while ((res = iload->OpenChunk()) == IO_OK) {
    res = read(iload->CurChunkID());
    IOResult closed = iload->CloseChunk();
    // A failed read keeps its own result over a failed close.
    if (res == IO_OK && closed != IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  return res == IO_END ? IO_OK : res;
}

IOResult ReadBoundedCount(ILoad* iload, int& count, int max) {
  ULONG read = 0;
  IOResult res = iload->Read(&count, sizeof count, &read);
  if (res == IO_OK && (count < 0 || count > max)) res = IO_ERROR;
  return res;
}
