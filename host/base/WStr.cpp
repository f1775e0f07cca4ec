/*
 * Out-of-line WStr members: bounded substrings, printf formatting into a growing buffer, and UTF-8
 * conversion through two free functions that the members wrap.
 */
#include "WStr.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

// A start outside the text or a count of zero or less gives empty text; a count past the end is
// clamped, so "abc".Substr(1, 10) gives "bc".
WStr WStr::Substr(int start, int count) const {
  if (start < 0 || start >= Length() || count <= 0) return WStr();
  return WStr(s_.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

void WStr::printf(const MCHAR* format, ...) {
  std::vector<wchar_t> buf(256);
  // vswprintf answers negative when the output does not fit, so each failed try quadruples the
  // buffer (256, 1024, and so on), the last try being 2^26 wide characters.
  for (;;) {
    va_list args;
    // One vswprintf call uses up a va_list, so each try starts a fresh one.
    va_start(args, format);
    int n = std::vswprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < buf.size()) {
      s_.assign(buf.data(), static_cast<size_t>(n));
      return;
    }
    if (buf.size() > (1u << 24)) {  // a format that cannot be printed: keep it visible
      s_ = format;
      return;
    }
    buf.resize(buf.size() * 4);
  }
}

std::string WStr::ToUTF8() const { return ::ToUTF8(s_); }
WStr WStr::FromUTF8(const std::string& utf8) { return WStr(::FromUTF8(utf8)); }

std::string ToUTF8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    auto c = static_cast<std::uint32_t>(wc);
    // Surrogates and values past U+10FFFF become U+FFFD; U+00E9, for example, takes the two-byte
    // branch and gives 0xC3 0xA9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring FromUTF8(const std::string& s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::uint32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence cut off by the end of input, or with a bad continuation byte, yields one
      // U+FFFD, and decoding resumes at the very next byte.
      if (i + len > s.size()) {
        len = 1;
      } else {
        // The lead byte keeps its low 7 - len bits: 5 for two bytes, 4 for three, 3 for four.
        c = b & (0xFF >> (len + 1));
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          auto cb = static_cast<unsigned char>(s[i + k]);
          if ((cb & 0xC0) != 0x80) { ok = false; break; }
          c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) { c = 0xFFFD; len = 1; }
      }
    }
    out += static_cast<wchar_t>(c);
    i += len;
  }
  return out;
}
