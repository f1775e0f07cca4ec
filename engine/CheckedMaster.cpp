#include "engine/CheckedMaster.h"

#include "FileTimes.h"
#include "Interface.h"
#include "SceneFile.h"
#include "core/PathUtils.h"

namespace {

// The copy's name: the file's base name and its last extension, so that
// the copy reads as the same kind of file.
WStr CopyName(const WStr& path) {
  const std::wstring& text = path.str();
  const size_t sep = text.find_last_of(L"\\/");
  const size_t dot = text.rfind(L'.');
  const bool hasExtension = dot != std::wstring::npos && (sep == std::wstring::npos || dot > sep);
  return GetFileBaseName(path) + (hasExtension ? WStr(text.substr(dot)) : WStr(L""));
}

}  // namespace

bool CheckedMaster::Check(const WStr& path) {
  path_ = WStr();
  copy_.reset();
  fileTime_ = 0;
  if (!GetCOREInterface()->CheckSceneFile(path.data())) return false;
  path_ = path;
  GetFileLastWriteTime(path.data(), fileTime_);
  return true;
}

const WStr* CheckedMaster::CopyAfterLostMerge(const WStr& path) {
  if (path_.isNull() || path != path_) return nullptr;
  if (copy_) return &copy_->Path();
  auto copy = std::make_unique<PrivateTempFile>(CopyName(path));
  if (!copy->IsOpen()) return nullptr;
  // Taken after the temporary file is made and written before anything
  // else calls the host: the host keeps these bytes until its next check,
  // open or merge.
  const std::vector<std::uint8_t>* bytes = host::CheckedSceneFileBytes(path);
  if (!bytes || !copy->WriteAll(bytes->data(), bytes->size())) return nullptr;
  copy_ = std::move(copy);
  return &copy_->Path();
}
