// What a bitmap is made from: the name of its image file and the size the
// file was found to have. Parameter blocks keep bitmaps as this
// description (PBBitmap); nothing is read from the file here.
//
// Scene chunks (Save/Load): the file name, then the width and height.
#pragma once

#include "SceneIO.h"
#include "WStr.h"

class HOST_API BitmapInfo {
 public:
  BitmapInfo() = default;
  explicit BitmapInfo(const MCHAR* name) : name_(name ? name : L"") {}

  const MCHAR* Name() const { return name_.data(); }
  void SetName(const MCHAR* name) { name_ = name ? name : L""; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { width_ = w; }
  void SetHeight(int h) { height_ = h; }

  bool operator==(const BitmapInfo& o) const { return name_ == o.name_ && width_ == o.width_ && height_ == o.height_; }

  IOResult Save(ISave* isave) const;
  // A missing name chunk, a short size chunk or a size below 0 is IO_ERROR
  // and leaves this description as it was.
  IOResult Load(ILoad* iload);

 private:
  WStr name_;
  int width_ = 0;
  int height_ = 0;
};
