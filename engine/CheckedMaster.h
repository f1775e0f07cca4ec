// The file a reload is about to merge, as its check found it. A reload
// unloads before it merges, and between the two it calls out to code it
// does not control (its own notifications, the host's deletions), which
// may delete the file or put something unreadable in its place. For a
// reference kept in the scene the unloaded content exists nowhere else:
// the host keeps what the check read while it merges, and when the merge
// finds the file no longer readable the check's bytes are written to a
// copy of this process alone and the copy is merged instead, so what was
// checked is what comes back. A merge that reads the file as checked
// writes no copy.
#pragma once

#include <cstdint>
#include <memory>

#include "WStr.h"
#include "core/PrivateTempFile.h"

class CheckedMaster {
 public:
  CheckedMaster() = default;
  CheckedMaster(const CheckedMaster&) = delete;
  CheckedMaster& operator=(const CheckedMaster&) = delete;

  // Checks path with the host's scene-file check; FALSE when it fails (the
  // host's reason in host::LastSceneFileError()). A passed check keeps the
  // path and the file's time.
  bool Check(const WStr& path);

  // After a merge of path failed because the file no longer reads as its
  // check found it: a copy of what the check read, or null (path is not the
  // file that was checked, the host kept nothing, or no copy could be made,
  // as with no room in the temporary folder). The copy lives as long as
  // this object.
  const WStr* CopyAfterLostMerge(const WStr& path);
  // The file's last-write time when it was checked (0 when unknown).
  std::uint64_t FileTime() const { return fileTime_; }

 private:
  WStr path_;
  std::unique_ptr<PrivateTempFile> copy_;
  std::uint64_t fileTime_ = 0;
};
