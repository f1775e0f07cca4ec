// A text member that is empty in almost every object: one pointer while
// empty, a WStr once it holds text. Reads of an empty one answer an empty
// WStr. Node records keep the user's new name and user-property text this
// way, as only renamed nodes or nodes with properties carry either.
#pragma once

#include <memory>

#include "WStr.h"

class SparseWStr {
 public:
  SparseWStr() = default;
  explicit SparseWStr(const WStr& text) { Assign(text); }
  SparseWStr(const SparseWStr& other) { Assign(other.View()); }
  SparseWStr& operator=(const SparseWStr& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  SparseWStr& operator=(const WStr& text) {
    Assign(text);
    return *this;
  }

  const WStr& View() const { return text_ ? *text_ : Empty(); }
  operator const WStr&() const { return View(); }
  const wchar_t* data() const { return View().data(); }
  bool operator==(const SparseWStr& other) const { return View() == other.View(); }

 private:
  static const WStr& Empty() {
    static const WStr empty;
    return empty;
  }
  void Assign(const WStr& text) {
    if (text.Length() == 0)
      text_.reset();
    else if (text_)
      *text_ = text;
    else
      text_ = std::make_unique<WStr>(text);
  }

  std::unique_ptr<WStr> text_;
};
