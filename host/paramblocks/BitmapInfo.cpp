/*
 * Saves a bitmap description as a name chunk followed by a width/height chunk. Loading reads into
 * locals first, so a failed or incomplete load leaves the object unchanged.
 */
#include "BitmapInfo.h"

#include "ChunkIO.h"

namespace {

constexpr USHORT kNameChunk = 0x1000;
constexpr USHORT kSizeChunk = 0x1001;

struct Size {
  int width, height;
};

}  // namespace

IOResult BitmapInfo::Save(ISave* isave) const {
  IOResult res = host::WriteStringChunk(isave, kNameChunk, name_);
  if (res != IO_OK) return res;
  return host::WriteValueChunk(isave, kSizeChunk, Size{width_, height_});
}

IOResult BitmapInfo::Load(ILoad* iload) {
  WStr name;
  // A file without a size chunk yields a 0 by 0 size.
  Size size{0, 0};
  bool haveName = false;
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kNameChunk) {
      r = iload->ReadWStringChunk(name);
      haveName = r == IO_OK;
    } else if (iload->CurChunkID() == kSizeChunk) {
      r = host::ReadValue(iload, size);
      // A negative width or height fails the whole load, even though the chunk was read correctly.
      if (r == IO_OK && (size.width < 0 || size.height < 0)) r = IO_ERROR;
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  if (res != IO_END) return res;
  // Reaching the end without a name chunk counts as an error, even if a size was read.
  if (!haveName) return IO_ERROR;
  name_ = name;
  width_ = size.width;
  height_ = size.height;
  return IO_OK;
}
