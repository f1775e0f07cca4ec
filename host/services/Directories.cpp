/*
 * Answers directory queries from a map of folders set per id. When no folder is set, APP_TEMP_DIR
 * falls back to a cache folder made on demand, and every other id answers "". A test-reset hook
 * clears the map.
 */
#include "Directories.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <system_error>

#include "HostReset.h"
#include "Interface.h"

namespace host {
namespace {

std::map<int, WStr>& Overrides() {
  static std::map<int, WStr> dirs;
  return dirs;
}

// Uses XDG_CACHE_HOME when it is set and non-empty, else HOME/.cache, and calls create_directories
// each time. It answers "" when neither variable is usable or the folder cannot be made.
WStr DefaultHostTempDir() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return WStr();
  }
  std::filesystem::path dir = base / "vantorel-host" / "temp";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return WStr();
  return WStr::FromUTF8(dir.string());
}

// Registers the reset hook during static initialisation.
const int kResetHook = AddResetHook([] { ResetDirectories(); });

}  // namespace

// A folder set for an id wins over the default, even when it is an empty text.
WStr GetDirectory(int which) {
  auto& dirs = Overrides();
  if (auto it = dirs.find(which); it != dirs.end()) return it->second;
  if (which == APP_TEMP_DIR) return DefaultHostTempDir();
  return WStr();
}

void SetDirectory(int which, const WStr& dir) { Overrides()[which] = dir; }

// Keeps one text per id that persists across calls. It is reassigned only when the folder differs,
// so repeated calls for an unchanged folder return the same buffer.
const MCHAR* DirectoryText(int which) {
  // The texts handed out stay valid until the folder of their id changes.
  static std::map<int, WStr> answered;
  WStr& text = answered[which];
  WStr now = GetDirectory(which);
  if (text != now) text = now;
  return text.data();
}

void ResetDirectories() { Overrides().clear(); }

}  // namespace host

const MCHAR* Interface::GetDir(int which) { return host::DirectoryText(which); }

// Answers the length without the terminator on success and the size needed with it on failure.
// "/tmp/" needs 6: with bufLen 5 the answer is 6 and nothing is written; with bufLen 6 it is
// copied and the answer is 5.
DWORD GetTempPathW(DWORD bufLen, MCHAR* buf) {
  std::wstring dir = L"/tmp/";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
    dir = ::FromUTF8(tmp);
    if (dir.back() != L'/') dir += L'/';
  }
  auto needed = static_cast<DWORD>(dir.size() + 1);
  if (!buf || bufLen < needed) return needed;
  std::wmemcpy(buf, dir.c_str(), dir.size() + 1);
  return needed - 1;
}
