// INI files. A file is read whole, edited as a list of lines, and written
// back through a temporary file and a rename.
#include "IniFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxIniBytes = 16u << 20;
const std::string kBom = "\xEF\xBB\xBF";

std::string& ConfiguredPath() {
  static std::string path;
  return path;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

wchar_t Fold(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// A file as lines: the bytes of each line as they are in the file (a
// rewrite puts back every line it does not change byte for byte, whatever
// the bytes are), and their decoded text for matching.
struct IniText {
  std::string bom;                   // a leading byte-order mark, kept
  std::vector<std::string> raw;      // without '\n'; a CRLF file keeps its '\r'
  std::vector<std::wstring> lines;   // raw decoded
  bool crlf = false;
  bool finalNewline = true;  // the last line ends with '\n' (or there is none)
};

// Reads the file; nullopt when it exists but cannot be used (unreadable or
// too large). A missing file reads as empty.
std::optional<IniText> Read(const std::string& path) {
  IniText t;
  std::error_code ec;
  if (!fs::exists(path, ec)) return t;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size > kMaxIniBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.compare(0, kBom.size(), kBom) == 0) {
    t.bom = kBom;
    bytes.erase(0, kBom.size());
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    if (nl == std::string::npos) nl = bytes.size();
    t.raw.push_back(bytes.substr(start, nl - start));
    t.lines.push_back(FromUTF8(t.raw.back()));
    start = nl + 1;
  }
  t.finalNewline = bytes.empty() || bytes.back() == '\n';
  t.crlf = !t.raw.empty() && !t.raw[0].empty() && t.raw[0].back() == '\r';
  return t;
}

std::wstring Content(const std::wstring& raw) {
  return (!raw.empty() && raw.back() == L'\r') ? raw.substr(0, raw.size() - 1) : raw;
}

// The section name of a "[name]" line.
std::optional<std::wstring> SectionOf(const std::wstring& line) {
  std::wstring t = Trim(line);
  if (t.empty() || t[0] != L'[') return std::nullopt;
  size_t close = t.find(L']');
  if (close == std::wstring::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

struct KeyLine {
  std::wstring key;    // as spelled in the file
  std::wstring value;  // verbatim
};

std::optional<KeyLine> KeyOf(const std::wstring& line) {
  std::wstring t = Trim(line);
  if (t.empty() || t[0] == L';' || t[0] == L'#' || t[0] == L'[') return std::nullopt;
  size_t eq = line.find(L'=');
  if (eq == std::wstring::npos) return std::nullopt;
  return KeyLine{Trim(line.substr(0, eq)), line.substr(eq + 1)};
}

struct Found {
  long sectionLine = -1;  // index of the section's header line
  long keyLine = -1;      // index of the key's line
  long lastLine = -1;     // last non-blank line of the section
  std::wstring value;
};

Found Find(const IniText& t, const std::wstring& section, const std::wstring& key) {
  Found f;
  bool inSection = false;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    std::wstring line = Content(t.lines[i]);
    if (auto s = SectionOf(line)) {
      if (inSection) break;  // the first matching section only
      if (SameName(*s, section)) {
        inSection = true;
        f.sectionLine = f.lastLine = static_cast<long>(i);
      }
      continue;
    }
    if (!inSection) continue;
    if (!Trim(line).empty()) f.lastLine = static_cast<long>(i);
    if (f.keyLine >= 0) continue;
    if (auto k = KeyOf(line); k && SameName(k->key, key)) {
      f.keyLine = static_cast<long>(i);
      f.value = k->value;
    }
  }
  return f;
}

// A text survives the file when its UTF-8 form decodes back to it (no lone
// surrogate halves or code points past Unicode's range).
bool EncodesFaithfully(const std::wstring& s) { return FromUTF8(ToUTF8(s)) == s; }

bool Storable(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  auto hasBreak = [](const std::wstring& s) { return s.find_first_of(L"\r\n") != std::wstring::npos; };
  if (section.empty() || hasBreak(section) || section.find(L']') != std::wstring::npos) return false;
  if (Trim(section) != section) return false;
  if (key.empty() || hasBreak(key) || key.find(L'=') != std::wstring::npos || Trim(key) != key) return false;
  if (key[0] == L';' || key[0] == L'#' || key[0] == L'[') return false;
  if (hasBreak(value)) return false;
  return EncodesFaithfully(section) && EncodesFaithfully(key) && EncodesFaithfully(value);
}

bool WriteAtomically(const std::string& path, const std::string& bytes) {
  static unsigned counter = 0;
  fs::path target(path);
  fs::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::exists(dir, ec)) fs::create_directories(dir, ec);
  // Built by appending: GCC 12 at -O3 reports a false -Wrestrict on a chain
  // of std::string operator+ starting from a literal.
  std::string name = ".";
  name.append(target.filename().string());
  name.append(".tmp-");
  name.append(std::to_string(getpid()));
  name.push_back('-');
  name.append(std::to_string(++counter));
  fs::path temp = dir / name;
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) fs::remove(temp, ec);
  return ok;
}

}  // namespace

void SetIniFilePath(const std::string& path) { ConfiguredPath() = path; }

std::string IniFilePath() {
  if (!ConfiguredPath().empty()) return ConfiguredPath();
  if (const char* env = std::getenv("VANTOREL_HOST_INI"); env && *env) return env;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = ".";
  }
  return (base / "vantorel-host" / "3dsmax.ini").string();
}

WStr GetINISetting(const WStr& file, const WStr& section, const WStr& key) {
  auto t = Read(file.ToUTF8());
  if (!t) return WStr();
  Found f = Find(*t, section.str(), key.str());
  return f.keyLine >= 0 ? WStr(f.value) : WStr();
}

bool HasINISetting(const WStr& file, const WStr& section, const WStr& key) {
  auto t = Read(file.ToUTF8());
  return t && Find(*t, section.str(), key.str()).keyLine >= 0;
}

bool SetINISetting(const WStr& file, const WStr& section, const WStr& key, const WStr& value) {
  if (!Storable(section.str(), key.str(), value.str())) return false;
  const std::string path = file.ToUTF8();
  if (path.empty()) return false;
  auto read = Read(path);
  if (!read) return false;
  IniText& t = *read;
  const std::string eol = t.crlf ? "\r" : "";
  const std::string keyBytes = ToUTF8(key.str()), valueBytes = ToUTF8(value.str());
  Found f = Find(t, section.str(), key.str());
  if (f.keyLine >= 0) {
    // The key keeps its bytes as spelled in the file (without the blanks
    // around it); the value is replaced.
    std::string& line = t.raw[static_cast<size_t>(f.keyLine)];
    const bool cr = !line.empty() && line.back() == '\r';
    std::string spelling = line.substr(0, line.find('='));
    const size_t first = spelling.find_first_not_of(" \t");
    spelling = first == std::string::npos ? std::string() : spelling.substr(first, spelling.find_last_not_of(" \t") + 1 - first);
    line = spelling + "=" + valueBytes + (cr ? "\r" : "");
  } else if (f.sectionLine >= 0) {
    t.raw.insert(t.raw.begin() + f.lastLine + 1, keyBytes + "=" + valueBytes + eol);
    // A line added at the end of the file ends with its line break.
    if (static_cast<size_t>(f.lastLine + 2) == t.raw.size()) t.finalNewline = true;
  } else {
    if (!t.lines.empty() && !Trim(Content(t.lines.back())).empty()) t.raw.push_back(eol);
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict on a
    // chain of std::string operator+ starting from a literal.
    std::string header = "[";
    header.append(ToUTF8(section.str())).append("]").append(eol);
    t.raw.push_back(header);
    t.raw.push_back(keyBytes + "=" + valueBytes + eol);
    t.finalNewline = true;
  }
  std::string bytes = t.bom;
  for (size_t i = 0; i < t.raw.size(); ++i) {
    bytes += t.raw[i];
    if (i + 1 < t.raw.size() || t.finalNewline) bytes += '\n';
  }
  return WriteAtomically(path, bytes);
}

}  // namespace host
