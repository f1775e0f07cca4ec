/*
 * Parses CATMotion preset text against an existing walk-cycle tree, then applies it. PresetReader
 * walks the text recursively. Each Branch block descends into the child found by name, and each
 * WeldedLeaves value is recorded together with the level it was read at; parsing itself writes
 * nothing to the tree. ApplyCATMotionPreset sets the welded flags only after the whole text has
 * parsed. ReadUtf16File supplies the text by pairing bytes low-first into wide characters.
 */
#include "CATMotionPreset.h"

#include <cwctype>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "CATMotionBranch.h"
#include "ParamBlock2.h"

namespace {

// The file reader fails as soon as more than 1 << 20 = 1048576 bytes have been collected.
constexpr size_t kMaxPresetBytes = 1 << 20;
// Bounds the recursion of Blocks for nested Branch blocks, so deeply nested text fails instead of
// growing the stack without limit.
constexpr size_t kMaxDepth = 64;

class PresetReader {
 public:
  // Only a reference to the text is kept, so the string must outlive the reader.
  explicit PresetReader(const std::wstring& t) : t_(t) {}

  // Reads blocks until the end (top level) or a closing brace.
  bool Blocks(CATMotionBranch* level, size_t depth, bool top) {
    // Depth starts at 0 at the top, so depth 64 is still read and the 66th nested level fails.
    if (depth > kMaxDepth) return false;
    for (;;) {
      SkipSpace();
      // Running out of text is a success only at the top level; inside a Branch it means the
      // closing brace is missing.
      if (pos_ >= t_.size()) return top;
      if (t_[pos_] == L'}') {
        // A closing brace with no open Branch fails the parse.
        if (top) return false;
        ++pos_;
        return true;
      }
      // Word takes letters only, so a digit, quote or any other keyword here yields a word that
      // reaches the final else and fails.
      std::wstring word = Word();
      if (word == L"Branch") {
        std::wstring name;
        if (!Quoted(name) || !Expect(L'{')) return false;
        // A name for which this level has no child fails the whole parse.
        CATMotionBranch* child = level ? level->FindChild(WStr(name)) : nullptr;
        if (!child) return false;
        if (!Blocks(child, depth + 1, false)) return false;
      } else if (word == L"Value") {
        std::wstring name;
        if (!Quoted(name)) return false;
        int value = 0;
        if (!Number(value)) return false;
        // Values under other names are parsed and dropped. Repeated WeldedLeaves values are all
        // recorded, and since writes are applied in order, the last one wins.
        if (name == L"WeldedLeaves") writes_.emplace_back(level, value);
      } else {
        return false;
      }
    }
  }
  const std::vector<std::pair<CATMotionBranch*, int>>& Writes() const { return writes_; }

 private:
  void SkipSpace() {
    while (pos_ < t_.size() && std::iswspace(static_cast<wint_t>(t_[pos_]))) ++pos_;
  }
  std::wstring Word() {
    SkipSpace();
    size_t start = pos_;
    while (pos_ < t_.size() && std::iswalpha(static_cast<wint_t>(t_[pos_]))) ++pos_;
    return t_.substr(start, pos_ - start);
  }
  bool Quoted(std::wstring& out) {
    SkipSpace();
    if (pos_ >= t_.size() || t_[pos_] != L'"') return false;
    // The name ends at the next double quote; there is no escape.
    size_t end = t_.find(L'"', pos_ + 1);
    if (end == std::wstring::npos) return false;
    out = t_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    return true;
  }
  bool Expect(wchar_t c) {
    SkipSpace();
    if (pos_ >= t_.size() || t_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool Number(int& v) {
    SkipSpace();
    size_t start = pos_;
    bool negative = pos_ < t_.size() && t_[pos_] == L'-';
    if (negative) ++pos_;
    long long n = 0;
    // Digits stop being taken once n reaches 2^31, so n cannot overflow before the range check
    // below.
    while (pos_ < t_.size() && std::iswdigit(static_cast<wint_t>(t_[pos_])) && n < (1LL << 31)) {
      n = n * 10 + (t_[pos_] - L'0');
      ++pos_;
    }
    // This fails on "-" or "-x" (no digits) and on magnitudes of 2^31 or more. For "2147483648", n
    // reaches 2147483648 and the read fails. The accepted range is -2147483647 to 2147483647.
    if (pos_ == start + (negative ? 1 : 0) || n >= (1LL << 31)) return false;
    v = static_cast<int>(negative ? -n : n);
    return true;
  }

  const std::wstring& t_;
  size_t pos_ = 0;
  // Pending (level, value) writes in text order.
  std::vector<std::pair<CATMotionBranch*, int>> writes_;
};

}  // namespace

namespace host {

bool ApplyCATMotionPreset(CATMotionBranch* top, const std::wstring& text) {
  if (!top) return false;
  PresetReader reader(text);
  if (!reader.Blocks(top, 0, true)) return false;
  for (const auto& [level, value] : reader.Writes())
    if (IParamBlock2* pb = level->GetParamBlock(0)) pb->SetValue(catmotion_welded, 0, value);
  return true;
}

bool ReadUtf16File(const WStr& path, std::wstring& text) {
  std::ifstream in(path.ToUTF8(), std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes;
  char buf[4096];
  // The gcount test keeps the bytes of the final short read, which sets the stream's fail state
  // but still delivered data.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buf, buf + in.gcount());
    if (bytes.size() > kMaxPresetBytes) return false;
  }
  if (bytes.size() % 2 != 0) return false;
  text.clear();
  for (size_t i = 0; i < bytes.size(); i += 2)
    text.push_back(
        static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return true;
}

}  // namespace host
