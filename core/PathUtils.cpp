/*
 * Splits paths at whichever of "\" and "/" comes last. It also tests whether a path begins with
 * the system's or the host's temporary folder. That test is a plain prefix comparison, so case and
 * separator style must match exactly.
 */
#include "core/PathUtils.h"

#include "Directories.h"
#include "Interface.h"

namespace {

#ifdef _WIN32
constexpr const MCHAR* kDirSeparator = L"\\";
#else
constexpr const MCHAR* kDirSeparator = L"/";
#endif

constexpr DWORD kTempPathChars = 261;  // 260 characters and the terminator

int LastSeparator(const WStr& path) {
  int back = path.last(L'\\');
  int fwd = path.last(L'/');
  // The later position wins: for "a/b\c" the "/" is at 1 and the "\" at 3, giving 3. With neither
  // separator present, both are negative and so is the result.
  return back > fwd ? back : fwd;
}

}  // namespace

WStr GetFileBaseName(const WStr& path) {
  int sep = LastSeparator(path);
  std::wstring file = sep < 0 ? path.str() : path.str().substr(static_cast<size_t>(sep) + 1);
  // The name is cut at its first dot, not its last, so "C:\x.y\scene.v2.max" gives "scene".
  size_t dot = file.find(L'.');
  if (dot != std::wstring::npos) file.resize(dot);
  return WStr(file);
}

WStr GetDirectoryPart(const WStr& path) {
  int sep = LastSeparator(path);
  if (sep < 0) return path;
  return WStr(path.str().substr(0, static_cast<size_t>(sep)));
}

WStr GetHostTempDir() {
  WStr dir = GetCOREInterface()->GetDir(APP_TEMP_DIR);
  // Without a folder, a bare separator would make every absolute path look
  // temporary and put temporary files at the file-system root.
  if (dir.isNull()) return WStr();
  return dir + kDirSeparator;
}

WStr GetTempDir() {
  MCHAR buf[kTempPathChars] = {};
  DWORD n = GetTempPathW(kTempPathChars, buf);
  // Zero means failure. A count at or above the buffer size is the length the path would need, so
  // the buffer holds no full path.
  if (n == 0 || n >= kTempPathChars) return WStr();
  return WStr(buf);
}

BOOL StartsWith(const WStr& text, const WStr& prefix) {
  const std::wstring& t = text.str();
  const std::wstring& p = prefix.str();
  return t.size() >= p.size() && t.compare(0, p.size(), p) == 0 ? TRUE : FALSE;
}

BOOL IsTemporaryPath(const WStr& path) {
  WStr temp = GetTempDir();
  if (!temp.isNull() && StartsWith(path, temp)) return TRUE;
  WStr hostTemp = GetHostTempDir();
  if (!hostTemp.isNull() && StartsWith(path, hostTemp)) return TRUE;
  return FALSE;
}
