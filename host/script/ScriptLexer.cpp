#include "ScriptLexer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "ScriptValue.h"

namespace host::script {
namespace {

// ASCII letters and underscore start an identifier, and so does any character above 127.
bool IsIdentStart(wchar_t c) { return c == L'_' || (c < 128 && std::iswalpha(static_cast<wint_t>(c))) || c > 127; }
bool IsIdentChar(wchar_t c) { return IsIdentStart(c) || (c >= L'0' && c <= L'9'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

class Lexer {
 public:
  explicit Lexer(const std::wstring& s) : s_(s) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    // Presized at about one token per three characters.
    out.reserve(s_.size() / 3 + 8);
    bool space = true;
    while (pos_ < s_.size()) {
      wchar_t c = s_[pos_];
      // These characters, 0xFEFF among them, count as blanks. A newline is not among them, because
      // it is a token.
      if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == L'\v' || c == 0xFEFF) {
        Advance();
        space = true;
        continue;
      }
      // The newline itself is left in place, so the line still ends with a Newline token.
      if (c == L'-' && Peek(1) == L'-') {  // comment to the end of the line
        while (pos_ < s_.size() && s_[pos_] != L'\n') Advance();
        space = true;
        continue;
      }
      if (c == L'/' && Peek(1) == L'*') {
        int line = line_, col = col_;
        Advance(2);
        while (pos_ < s_.size() && !(s_[pos_] == L'*' && Peek(1) == L'/')) Advance();
        // The error points at where the comment opened, not at the end of the script.
        if (pos_ >= s_.size()) throw ScriptError(L"Syntax error", L"unterminated comment", line, col);
        Advance(2);
        space = true;
        continue;
      }
      // Only a backslash followed by blanks and a line end joins lines; any other backslash falls
      // through to ReadPunct, which rejects it.
      if (c == L'\\' && LineContinues()) {
        space = true;
        continue;
      }
      Token t;
      t.line = line_;
      t.column = col_;
      // A token also counts as spaced at the start of the script and after a newline.
      t.spaceBefore = space || out.empty() || out.back().kind == TokenKind::Newline;
      space = false;
      if (c == L'\n') {
        Advance();
        t.kind = TokenKind::Newline;
        space = true;
      } else if (IsDigit(c) || (c == L'.' && IsDigit(Peek(1)) && t.spaceBefore)) {
        ReadNumber(t);
      } else if (c == L'"') {
        ReadString(t);
      } else if (c == L'@' && Peek(1) == L'"') {
        ReadVerbatim(t);
      } else if (c == L'#') {
        ReadHash(t);
      } else if (c == L'$') {
        ReadPath(t);
      } else if (IsIdentStart(c)) {
        size_t b = pos_;
        while (pos_ < s_.size() && IsIdentChar(s_[pos_])) Advance();
        t.kind = TokenKind::Ident;
        t.text = WStr(s_.substr(b, pos_ - b));
      } else {
        ReadPunct(t);
      }
      out.push_back(std::move(t));
    }
    Token end;
    end.kind = TokenKind::End;
    end.line = line_;
    end.column = col_;
    end.spaceBefore = true;
    out.push_back(end);
    return out;
  }

 private:
  wchar_t Peek(size_t k) const { return pos_ + k < s_.size() ? s_[pos_ + k] : 0; }
  // Tracks the line and column. A newline moves to column 1 of the next line, and a tab counts as
  // one column. It stops at the end of the text even when n is larger.
  void Advance(size_t n = 1) {
    for (size_t k = 0; k < n && pos_ < s_.size(); ++k) {
      if (s_[pos_] == L'\n') {
        ++line_;
        col_ = 1;
      } else {
        ++col_;
      }
      ++pos_;
    }
  }

  // "\" followed only by blanks up to the line's end joins the next line.
  bool LineContinues() {
    size_t k = pos_ + 1;
    while (k < s_.size() && (s_[k] == L' ' || s_[k] == L'\t' || s_[k] == L'\r')) ++k;
    // A backslash followed only by blanks up to the end of the script also counts as a join.
    if (k < s_.size() && s_[k] != L'\n') return false;
    Advance(k - pos_ + 1);
    return true;
  }

  [[noreturn]] void Fail(const Token& t, const WStr& message) {
    throw ScriptError(L"Syntax error", message, t.line, t.column);
  }

  void ReadNumber(Token& t) {
    size_t b = pos_;
    // Hex needs a hex digit after the x; otherwise "0xg" lexes the 0 and then fails as "bad
    // number: 0x".
    if (s_[pos_] == L'0' && (Peek(1) == L'x' || Peek(1) == L'X') && IsHexDigit(Peek(2))) {
      Advance(2);
      size_t hb = pos_;
      while (pos_ < s_.size() && IsHexDigit(s_[pos_])) Advance();
      std::wstring digits = s_.substr(hb, pos_ - hb);
      // At most 8 digits, which fit 32 bits; the unsigned pattern is then reinterpreted, so
      // 0xFFFFFFFF becomes -1.
      if (digits.size() > 8) Fail(t, L"hexadecimal number too large: 0x" + WStr(digits));
      unsigned long v = std::wcstoul(digits.c_str(), nullptr, 16);
      t.kind = TokenKind::Integer;
      t.intValue = static_cast<int>(static_cast<unsigned int>(v));  // the bit pattern, as 32-bit hex literals give
      t.text = WStr(s_.substr(b, pos_ - b));
      return;
    }
    bool isFloat = false;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) Advance();
    // A dot is read as a fraction only when a digit follows, so "1." lexes as 1 followed by a dot.
    if (pos_ < s_.size() && s_[pos_] == L'.' && IsDigit(Peek(1))) {
      isFloat = true;
      Advance();
      while (pos_ < s_.size() && IsDigit(s_[pos_])) Advance();
    }
    // The exponent needs a digit, optionally after a sign; Advance(2) skips the e together with
    // its sign or first digit.
    if (pos_ < s_.size() && (s_[pos_] == L'e' || s_[pos_] == L'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == L'-' || Peek(1) == L'+') && IsDigit(Peek(2))))) {
      isFloat = true;
      Advance(2);
      while (pos_ < s_.size() && IsDigit(s_[pos_])) Advance();
    }
    std::wstring text = s_.substr(b, pos_ - b);
    t.text = WStr(text);
    // A letter right after a number is an error: "12ab" fails with "bad number: 12a".
    if (pos_ < s_.size() && IsIdentStart(s_[pos_])) Fail(t, L"bad number: " + WStr(text + s_[pos_]));
    if (!isFloat) {
      errno = 0;
      long long v = std::wcstoll(text.c_str(), nullptr, 10);
      // Literals carry no sign, so only the upper bound is checked. An integer above 2147483647,
      // or one that wcstoll reports out of range, becomes a float instead, so 3000000000 reads as
      // 3e9.
      if (errno == 0 && v <= 2147483647LL) {
        t.kind = TokenKind::Integer;
        t.intValue = static_cast<int>(v);
        return;
      }
    }
    t.kind = TokenKind::Float;
    t.floatValue = std::wcstod(text.c_str(), nullptr);
    // A float that overflows, such as 1e999, is rejected.
    if (!std::isfinite(t.floatValue)) Fail(t, L"number out of range: " + WStr(text));
  }

  void ReadString(Token& t) {
    Advance();  // opening quote
    std::wstring out;
    for (;;) {
      if (pos_ >= s_.size()) Fail(t, L"unterminated string");
      wchar_t c = s_[pos_];
      if (c == L'"') {
        Advance();
        break;
      }
      // A backslash as the very last character is kept as an ordinary character, and the string
      // then fails as unterminated.
      if (c == L'\\' && pos_ + 1 < s_.size()) {
        wchar_t e = s_[pos_ + 1];
        switch (e) {
          case L'"':
            out += L'"';
            break;
          case L'\\':
            out += L'\\';
            break;
          case L'n':
            out += L'\n';
            break;
          case L't':
            out += L'\t';
            break;
          case L'r':
            out += L'\r';
            break;
          case L'%':
            out += L'%';
            break;
          case L'\'':
            out += L'\'';
            break;
          default:  // not an escape: both characters stay
            out += L'\\';
            out += e;
        }
        Advance(2);
        continue;
      }
      out += c;
      Advance();
    }
    t.kind = TokenKind::String;
    t.text = WStr(std::move(out));
  }

  // @"..." holds its characters as they stand and ends at the next quote.
  void ReadVerbatim(Token& t) {
    Advance(2);
    size_t b = pos_;
    while (pos_ < s_.size() && s_[pos_] != L'"') Advance();
    if (pos_ >= s_.size()) Fail(t, L"unterminated string");
    t.kind = TokenKind::String;
    t.text = WStr(s_.substr(b, pos_ - b));
    Advance();
  }

  void ReadHash(Token& t) {
    if (Peek(1) == L'(') {
      Advance(2);
      t.kind = TokenKind::Punct;
      t.text = L"#(";
      return;
    }
    // A # must be followed by ( for an array opener or by an identifier start for a name.
    if (!IsIdentStart(Peek(1))) Fail(t, L"bad name after #");
    Advance();
    size_t b = pos_;
    while (pos_ < s_.size() && IsIdentChar(s_[pos_])) Advance();
    t.kind = TokenKind::Name;
    t.text = WStr(s_.substr(b, pos_ - b));
  }

  void ReadPath(Token& t) {
    Advance();
    t.kind = TokenKind::Path;
    // A quoted path ends at the next quote and may not cross a line. An unquoted one takes
    // identifier characters plus *, ? and /, and may be empty.
    if (pos_ < s_.size() && s_[pos_] == L'\'') {
      Advance();
      size_t b = pos_;
      while (pos_ < s_.size() && s_[pos_] != L'\'' && s_[pos_] != L'\n') Advance();
      if (pos_ >= s_.size() || s_[pos_] != L'\'') Fail(t, L"unterminated path name");
      t.text = WStr(s_.substr(b, pos_ - b));
      Advance();
      return;
    }
    size_t b = pos_;
    while (pos_ < s_.size() && (IsIdentChar(s_[pos_]) || s_[pos_] == L'*' || s_[pos_] == L'?' || s_[pos_] == L'/'))
      Advance();
    t.text = WStr(s_.substr(b, pos_ - b));
  }

  void ReadPunct(Token& t) {
    // Two-character operators are tried first, so "<=" is not read as "<" then "=". A lone "!" is
    // not in either list and fails.
    static const wchar_t* const kTwo[] = {L"==", L"!=", L"<=", L">=", L"+=", L"-=", L"*=", L"/="};
    for (const wchar_t* p : kTwo) {
      if (s_[pos_] == p[0] && Peek(1) == p[1]) {
        t.kind = TokenKind::Punct;
        t.text = p;
        Advance(2);
        return;
      }
    }
    static const std::wstring kOne = L"()[],;:.=<>+-*/^";
    if (kOne.find(s_[pos_]) == std::wstring::npos) {
      Fail(t, WStr(L"unexpected character '") + WStr(std::wstring(1, s_[pos_])) + L"'");
    }
    t.kind = TokenKind::Punct;
    t.text = WStr(std::wstring(1, s_[pos_]));
    Advance();
  }

  // Only a reference is held, so the source must outlive the lexer; Tokenize creates and runs it
  // within one expression.
  const std::wstring& s_;
  size_t pos_ = 0;
  int line_ = 1;
  int col_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(const WStr& text) { return Lexer(text.str()).Run(); }

WStr DescribeToken(const Token& t) {
  switch (t.kind) {
    case TokenKind::End:
      return L"<end of script>";
    case TokenKind::Newline:
      return L"<end of line>";
    case TokenKind::String:
      return WStr(L"\"") + t.text + L"\"";
    case TokenKind::Name:
      return WStr(L"#") + t.text;
    case TokenKind::Path:
      return WStr(L"$") + t.text;
    default:
      return t.text;
  }
}

}  // namespace host::script
