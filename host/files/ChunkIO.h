// Small helpers of the host's own classes for their scene chunks: a plain
// value written as the raw bytes of one chunk and read back whole.
#pragma once

#include <type_traits>

#include "SceneIO.h"

namespace host {

template <class T>
IOResult WriteValueChunk(ISave* isave, USHORT id, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  isave->BeginChunk(id);
  ULONG n = 0;
  IOResult res = isave->Write(&v, sizeof(T), &n);
  isave->EndChunk();
  return res;
}

inline IOResult WriteStringChunk(ISave* isave, USHORT id, const WStr& s) {
  isave->BeginChunk(id);
  IOResult res = isave->WriteWString(s.data());
  isave->EndChunk();
  return res;
}

// Reads sizeof(T) bytes of the open chunk into v (v is left alone on a
// short chunk).
template <class T>
IOResult ReadValue(ILoad* iload, T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  T tmp;
  ULONG n = 0;
  IOResult res = iload->Read(&tmp, sizeof(T), &n);
  if (res == IO_OK) v = tmp;
  return res;
}

// Reads a count from the open chunk: IO_ERROR (and n untouched) when the
// chunk is short or the count lies outside 0..maxCount, so a damaged file
// can never make a table grow without bound.
inline IOResult ReadCount(ILoad* iload, int maxCount, int& n) {
  int value = 0;
  IOResult r = ReadValue(iload, value);
  if (r != IO_OK || value < 0 || value > maxCount) return IO_ERROR;
  n = value;
  return IO_OK;
}

}  // namespace host
