// Small helpers the host's own classes use to write their data as chunks
// and read it back: one value per data chunk, read whole or not at all.
#pragma once

#include <type_traits>

#include "SceneIO.h"
#include "WStr.h"

namespace host {

template <class T>
IOResult WriteValueChunk(ISave* isave, USHORT id, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  ULONG n = 0;
  isave->BeginChunk(id);
  IOResult r = isave->Write(&value, sizeof(T), &n);
  isave->EndChunk();
  return r;
}

inline IOResult WriteStringChunk(ISave* isave, USHORT id, const WStr& text) {
  isave->BeginChunk(id);
  IOResult r = isave->WriteWString(text.data());
  isave->EndChunk();
  return r;
}

// Reads exactly sizeof(T) bytes of the open chunk into value; IO_ERROR (and
// value untouched) when the chunk holds fewer.
template <class T>
IOResult ReadValue(ILoad* iload, T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  T tmp{};
  ULONG n = 0;
  IOResult r = iload->Read(&tmp, sizeof(T), &n);
  if (r != IO_OK || n != sizeof(T)) return IO_ERROR;
  value = tmp;
  return IO_OK;
}

}  // namespace host
