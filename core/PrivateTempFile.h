// A temporary file of this process alone: created exclusively (owner-only
// access) in the host's temporary-files folder under a unique name made of
// a given file name's stem and extension, and removed when the object goes.
// Files are exchanged through it with host systems that only read and write
// paths, so no other session or process can swap its contents in between.
#pragma once

#include <vector>

#include "HostTypes.h"
#include "WStr.h"

class PrivateTempFile {
 public:
  // name: "Stem.ext"; the file becomes "<host temp>/Stem-XXXXXX.ext".
  explicit PrivateTempFile(const WStr& name);
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;

  // FALSE when the file could not be created.
  bool IsOpen() const { return !path_.isNull(); }
  const WStr& Path() const { return path_; }
  // The whole file; FALSE when it cannot be read.
  bool ReadAll(std::vector<BYTE>& bytes) const;
  // Replaces the contents; FALSE unless every byte was written.
  bool WriteAll(const BYTE* data, size_t length) const;
  // Replaces the contents with those of the regular file at source, as
  // many bytes as its size was when it was opened. FALSE for anything that
  // is not a regular file (a folder, a FIFO or a device is never waited
  // on), or when a byte could not be read or written.
  bool CopyFrom(const WStr& source) const;

 private:
  WStr path_;
};
