/*
 * Stores the controller's one matrix in a scene file as 52 packed bytes, reads it back, and hands
 * it out at any time.
 */
#include "core/EmptyController.h"

#include <cstring>

#include "core/StringLoader.h"
#include "core/ValueUtils.h"

namespace {

constexpr USHORT kMatrixChunk = 0x0000;
constexpr ULONG kMatrixBytes = 52;

// The matrix as it lies in memory on the host's platform: twelve
// little-endian floats, row 0 x y z to row 3, then the flags word.
void PackMatrix(const Matrix3& tm, unsigned char (&out)[kMatrixBytes]) {
  // Element (row, col) lands at byte (row * 3 + col) * 4, so row 3 column 2 takes bytes 44 to 47
  // and the flags start at 48.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) std::memcpy(out + (row * 3 + col) * 4, &tm[row][col], 4);
  DWORD flags = tm.GetIdentFlags();
  std::memcpy(out + 48, &flags, 4);
}

void UnpackMatrix(const unsigned char (&in)[kMatrixBytes], Matrix3& tm) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) std::memcpy(&tm[row][col], in + (row * 3 + col) * 4, 4);
  DWORD flags = 0;
  std::memcpy(&flags, in + 48, 4);
  tm.SetIdentFlags(flags);
}

}  // namespace

void EmptyController::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(225) : nullptr;
  s = name ? WStr(name) : WStr(L"EmptyController");
}

IOResult EmptyController::Save(ISave* isave) {
  unsigned char bytes[kMatrixBytes];
  PackMatrix(tm_, bytes);
  ULONG written = 0;
  // The byte count written is not read; Save answers IO_OK.
  isave->BeginChunk(kMatrixChunk);
  isave->Write(bytes, kMatrixBytes, &written);
  isave->EndChunk();
  return IO_OK;
}

IOResult EmptyController::Load(ILoad* iload) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res;
  unsigned char bytes[kMatrixBytes];
  ULONG read = 0;
  res = iload->Read(bytes, kMatrixBytes, &read);
  // tm_ changes only when the whole read answers IO_OK; the chunk is closed either way and the
  // read's result returned.
  if (res == IO_OK) UnpackMatrix(bytes, tm_);
  iload->CloseChunk();
  return res;
}

void EmptyController::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  auto* out = static_cast<Matrix3*>(val);
  // The time is not read: the stored matrix is the same at every t.
  if (method == CTRL_RELATIVE)
    *out = tm_ * *out;
  else
    *out = tm_;
}

void* CreateEmptyController(BOOL /*loading*/) {
  return static_cast<Animatable*>(new EmptyController(GetIdentityMatrix()));
}
