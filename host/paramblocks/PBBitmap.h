// A bitmap value of a parameter block (TYPE_BITMAP): the description of
// its image. A block owns the PBBitmap it was given and frees it when the
// value changes or the block goes.
#pragma once

#include "BitmapInfo.h"

class HOST_API PBBitmap {
 public:
  PBBitmap() = default;
  explicit PBBitmap(BitmapInfo& info) : bi(info) {}

  // A new bitmap of the same description; the caller owns it.
  PBBitmap* Clone() const { return new PBBitmap(*this); }

  BitmapInfo bi;
};
