#include "FileDialog.h"

#include <filesystem>

#include "UIRecorder.h"

namespace {

bool IsExistingFile(const WStr& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path.ToUTF8()), ec);
}

WStr FullPath(const WStr& path) {
  return WStr::FromUTF8(std::filesystem::absolute(std::filesystem::path(path.ToUTF8())).lexically_normal().string());
}

}  // namespace

BOOL ShowOpenFileDialog(const OpenFileDialog& dialog, std::vector<WStr>& result) {
  std::vector<WStr> picked;
  const bool hasPick = host::TakeQueuedFileChoice(picked);
  const int answer = host::RecordDialog(dialog.templateId, dialog.owner, dialog.title, dialog.initialFolder);
  if (answer != IDOK || !hasPick || picked.empty()) return FALSE;
  if (picked.size() > 1 && !dialog.multipleSelection) return FALSE;
  for (const WStr& path : picked)
    if (!IsExistingFile(path)) return FALSE;
  if (picked.size() == 1) {
    result = {FullPath(picked[0])};
    return TRUE;
  }
  // One folder holds every file of a multiple selection.
  const std::filesystem::path folder =
      std::filesystem::absolute(std::filesystem::path(picked[0].ToUTF8())).parent_path();
  std::vector<WStr> out{WStr::FromUTF8(folder.lexically_normal().string())};
  for (const WStr& path : picked) {
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUTF8()));
    if (p.parent_path() != folder) return FALSE;
    out.push_back(WStr::FromUTF8(p.filename().string()));
  }
  result = std::move(out);
  return TRUE;
}
