// The file a reload is about to merge, as its check found it. A reload
// unloads before it merges, and between the two it calls out to code it
// does not control (its own notifications, the host's deletions), which
// may delete the file or put something unreadable in its place. For a
// reference kept in the scene the unloaded content exists nowhere else:
// the check keeps a copy of this process alone, and a merge that finds the
// file gone merges the copy instead, so what was checked is what comes
// back.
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
  // copy and the file's time; when no copy can be made (no room in the
  // temporary folder) the check still stands, without a copy.
  bool Check(const WStr& path);

  // The copy of the file at path as the check found it, or null: no copy,
  // or path is not the file that was checked.
  const WStr* CopyOf(const WStr& path) const;
  // The file's last-write time when it was checked (0 when unknown).
  std::uint64_t FileTime() const { return fileTime_; }

 private:
  WStr path_;
  std::unique_ptr<PrivateTempFile> copy_;
  std::uint64_t fileTime_ = 0;
};
