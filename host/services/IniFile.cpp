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

struct IniText {
  std::vector<std::wstring> lines;  // without '\n'; a CRLF file keeps its '\r'
  bool crlf = false;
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
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::wstring text = FromUTF8(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find(L'\n', start);
    if (nl == std::wstring::npos) nl = text.size();
    t.lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  t.crlf = !t.lines.empty() && !t.lines[0].empty() && t.lines[0].back() == L'\r';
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
  std::wstring keySpelling;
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
      f.keySpelling = k->key;
      f.value = k->value;
    }
  }
  return f;
}

bool Storable(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  auto hasBreak = [](const std::wstring& s) { return s.find_first_of(L"\r\n") != std::wstring::npos; };
  if (section.empty() || hasBreak(section) || section.find(L']') != std::wstring::npos) return false;
  if (Trim(section) != section) return false;
  if (key.empty() || hasBreak(key) || key.find(L'=') != std::wstring::npos || Trim(key) != key) return false;
  if (key[0] == L';' || key[0] == L'#' || key[0] == L'[') return false;
  return !hasBreak(value);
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
  const std::wstring eol = t.crlf ? L"\r" : L"";
  Found f = Find(t, section.str(), key.str());
  if (f.keyLine >= 0) {
    t.lines[static_cast<size_t>(f.keyLine)] = f.keySpelling + L"=" + value.str() + eol;
  } else if (f.sectionLine >= 0) {
    t.lines.insert(t.lines.begin() + f.lastLine + 1, key.str() + L"=" + value.str() + eol);
  } else {
    if (!t.lines.empty() && !Trim(Content(t.lines.back())).empty()) t.lines.push_back(eol);
    t.lines.push_back(L"[" + section.str() + L"]" + eol);
    t.lines.push_back(key.str() + L"=" + value.str() + eol);
  }
  std::wstring text;
  for (const std::wstring& line : t.lines) {
    text += line;
    text += L'\n';
  }
  return WriteAtomically(path, ToUTF8(text));
}

}  // namespace host
