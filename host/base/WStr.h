// Wide text of the host: exact, case-sensitive comparison; printf-style
// formatting; conversion to and from UTF-8 for files and the terminal.
#pragma once

#include <string>

#include "HostTypes.h"

class WStr {
 public:
  WStr() = default;
  WStr(const MCHAR* s) : s_(s ? s : L"") {}  // NOLINT: implicit as in the host
  WStr(const std::wstring& s) : s_(s) {}     // NOLINT
  WStr(std::wstring&& s) : s_(std::move(s)) {}  // NOLINT

  const MCHAR* data() const { return s_.c_str(); }
  operator const MCHAR*() const { return s_.c_str(); }  // NOLINT
  int Length() const { return static_cast<int>(s_.size()); }
  int length() const { return Length(); }
  bool isNull() const { return s_.empty(); }
  void Resize(int n) { s_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  MCHAR& operator[](int i) { return s_[static_cast<size_t>(i)]; }
  MCHAR operator[](int i) const { return s_[static_cast<size_t>(i)]; }

  WStr& operator=(const MCHAR* s) { s_ = s ? s : L""; return *this; }
  WStr& operator+=(const WStr& o) { s_ += o.s_; return *this; }
  WStr& operator+=(const MCHAR* o) { if (o) s_ += o; return *this; }
  WStr& Append(const WStr& o) { return *this += o; }
  WStr operator+(const WStr& o) const { return WStr(s_ + o.s_); }
  WStr operator+(const MCHAR* o) const { return WStr(s_ + (o ? o : L"")); }

  bool operator==(const WStr& o) const { return s_ == o.s_; }
  bool operator!=(const WStr& o) const { return s_ != o.s_; }
  bool operator==(const MCHAR* o) const { return s_ == (o ? o : L""); }
  bool operator!=(const MCHAR* o) const { return !(*this == o); }
  bool operator<(const WStr& o) const { return s_ < o.s_; }

  // Index of the first occurrence of c at or after start, or -1.
  int first(MCHAR c) const { auto p = s_.find(c); return p == std::wstring::npos ? -1 : static_cast<int>(p); }
  int last(MCHAR c) const { auto p = s_.rfind(c); return p == std::wstring::npos ? -1 : static_cast<int>(p); }
  WStr Substr(int start, int count) const;

  // printf into this string (format as the host's: %s takes a wide string).
  void printf(const MCHAR* format, ...);

  const std::wstring& str() const { return s_; }
  std::string ToUTF8() const;
  static WStr FromUTF8(const std::string& utf8);

 private:
  std::wstring s_;
};

using MSTR = WStr;
using TSTR = WStr;

inline WStr operator+(const MCHAR* a, const WStr& b) { return WStr(a) + b; }

std::string ToUTF8(const std::wstring& s);
std::wstring FromUTF8(const std::string& s);
