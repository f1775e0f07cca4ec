#include "SceneFileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "ChunkStream.h"
#include "SceneFileFormat.h"

namespace host {

namespace {

// Section headers are read through a window of this size, so that a file
// of many small sections costs few reads.
constexpr std::size_t kHeaderWindow = std::size_t{1} << 16;
// The unit of stat's st_blocks.
constexpr std::uint64_t kStatBlockSize = 512;
// A file is compared with what it should hold a block of this size at a
// time.
constexpr std::size_t kCompareBlock = std::size_t{1} << 18;

WStr AtByte(const MCHAR* format, std::uint64_t pos) {
  WStr s;
  s.printf(format, static_cast<long long>(pos));
  return s;
}

class SceneFileDescriptor {
 public:
  explicit SceneFileDescriptor(const WStr& path) : path_(path) {
    // Opened without waiting: opening a FIFO for reading would wait for a
    // writer. Its kind is then taken from the open file, not from the path.
    fd_ = open(path.ToUTF8().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      if (errno == ENOENT || errno == ENOTDIR) Fail(L"the file does not exist or cannot be read");
      Fail(L"the file cannot be read");
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) Fail(L"the file cannot be read");
    if (!S_ISREG(st.st_mode)) Fail(L"not a regular file (a folder, a device or a pipe)");
    size_ = static_cast<std::uint64_t>(st.st_size);
    allocated_ = static_cast<std::uint64_t>(st.st_blocks) * kStatBlockSize;
    if (size_ > kMaxSceneFileSize) {
      WStr reason;
      reason.printf(L"the file is too large for a scene file (more than %lld bytes)",
                    static_cast<long long>(kMaxSceneFileSize));
      Fail(reason);
    }
  }
  ~SceneFileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  SceneFileDescriptor(const SceneFileDescriptor&) = delete;
  SceneFileDescriptor& operator=(const SceneFileDescriptor&) = delete;

  std::uint64_t Size() const { return size_; }
  // The bytes the file takes on disk (less than its size when sparse).
  std::uint64_t AllocatedSize() const { return allocated_; }

  [[noreturn]] void Fail(const WStr& reason) const { ThrowSceneFileError(path_, reason); }

  // Reads n bytes at pos into out; a file that ends sooner changed while it
  // was read.
  void ReadAt(std::uint64_t pos, std::uint8_t* out, std::size_t n) const {
    while (n > 0) {
      const ssize_t got = pread(fd_, out, n, static_cast<off_t>(pos));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail(L"the file cannot be read");
      if (got == 0) Fail(L"the file is damaged or cut short (it became shorter while it was read)");
      out += got;
      pos += static_cast<std::uint64_t>(got);
      n -= static_cast<std::size_t>(got);
    }
  }

  // The chunk header at pos, which lies wholly inside the file.
  const std::uint8_t* HeaderAt(std::uint64_t pos) {
    if (pos < windowAt_ || pos + kChunkHeaderSize > windowAt_ + window_.size()) {
      window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderWindow, size_ - pos)));
      windowAt_ = pos;
      ReadAt(pos, window_.data(), window_.size());
    }
    return window_.data() + (pos - windowAt_);
  }

 private:
  WStr path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t allocated_ = 0;
  std::vector<std::uint8_t> window_;
  std::uint64_t windowAt_ = 0;
};

bool IsReadSection(USHORT id) {
  return id == kChunkClasses || id == kChunkObjects || id == kChunkScene || id == kChunkEnd;
}

struct Section {
  std::uint64_t pos;
  std::uint64_t length;
};

// Appends a read section to bytes in one pass over its bytes. Every chunk
// inside a container section must fit in its parent, as every section fits
// in the file: the walk over the chunk headers reads the section in file
// order a window at a time, never further than a window past the last
// header it found fitting, so a section that declares more than its chunks
// account for (a sparse file's zeros) is refused having read and held only
// the chunks before the first that does not fit. Containers nest as deep
// as the parse allows.
void ReadSection(SceneFileDescriptor& file, const Section& section, std::vector<std::uint8_t>& bytes) {
  const std::size_t base = bytes.size();
  const std::uint64_t end = section.pos + section.length;
  // Bytes of the section read so far, from its start.
  std::uint64_t read = 0;
  auto readUpTo = [&](std::uint64_t pos) {
    if (pos <= section.pos + read) return;
    const std::uint64_t to = std::min(end, std::max(pos, section.pos + read + kHeaderWindow));
    const std::size_t n = static_cast<std::size_t>(to - section.pos - read);
    bytes.resize(bytes.size() + n);
    file.ReadAt(section.pos + read, bytes.data() + base + read, n);
    read += n;
  };
  auto headerAt = [&](std::uint64_t pos) {
    readUpTo(pos + kChunkHeaderSize);
    return bytes.data() + base + (pos - section.pos);
  };
  if (GetU32(headerAt(section.pos) + 2) & kChunkContainerBit) {
    struct Level {
      std::uint64_t pos;
      std::uint64_t end;
    };
    std::vector<Level> levels{{section.pos + kChunkHeaderSize, end}};
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.pos == level.end) {
        levels.pop_back();
        continue;
      }
      const std::uint64_t at = level.pos;
      if (level.end - at < kChunkHeaderSize)
        file.Fail(AtByte(L"the file is damaged or cut short (truncated chunk header at byte %lld)", at));
      const std::uint32_t word = GetU32(headerAt(at) + 2);
      const std::uint64_t chunkLength = word & kChunkMaxLength;
      if (chunkLength < kChunkHeaderSize || chunkLength > level.end - at)
        file.Fail(AtByte(L"the file is damaged or cut short (chunk at byte %lld runs past its end)", at));
      level.pos = at + chunkLength;
      if (word & kChunkContainerBit) {
        if (levels.size() >= kMaxSceneChunkDepth) file.Fail(L"chunks are nested too deeply");
        levels.push_back({at + kChunkHeaderSize, at + chunkLength});
      }
    }
  }
  readUpTo(end);
}

}  // namespace

std::vector<std::uint8_t> ReadSceneFileBytes(const WStr& path) {
  if (path.isNull()) ThrowSceneFileError(path, L"no file name given");
  SceneFileDescriptor file(path);
  const std::uint64_t size = file.Size();

  std::uint8_t header[kSceneHeaderSize] = {};
  if (size >= kSceneHeaderSize) file.ReadAt(0, header, kSceneHeaderSize);
  CheckSceneHeader(header, static_cast<std::size_t>(std::min<std::uint64_t>(size, kSceneHeaderSize)), path);

  // Every top-level section must lie inside the file, and the end mark
  // must end it. The walk stops at the end mark; a file without one ends
  // where its last section does, and the parse names what is missing.
  std::vector<Section> sections;
  std::uint64_t total = kSceneHeaderSize;
  bool ended = false;
  for (std::uint64_t pos = kSceneHeaderSize; pos < size;) {
    // After the end mark nothing may follow; what does is named as a
    // damaged chunk when it is not even one.
    if (size - pos < kChunkHeaderSize)
      file.Fail(AtByte(L"the file is damaged or cut short (truncated chunk header at byte %lld)", pos));
    const std::uint8_t* h = file.HeaderAt(pos);
    const USHORT id = GetU16(h);
    const std::uint64_t length = GetU32(h + 2) & kChunkMaxLength;
    if (length < kChunkHeaderSize || length > size - pos)
      file.Fail(AtByte(L"the file is damaged or cut short (chunk at byte %lld runs past its end)", pos));
    if (ended) file.Fail(L"unexpected data after the end mark");
    if (IsReadSection(id)) {
      sections.push_back({pos, length});
      total += length;
    }
    pos += length;
    ended = id == kChunkEnd;
  }

  // Room for what the sections declare, as far as the file holds bytes on
  // disk: a sparse file's declared zeros get no room before they are read.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min(total, std::max<std::uint64_t>(file.AllocatedSize(), kSceneHeaderSize))));
  bytes.assign(header, header + kSceneHeaderSize);
  for (const Section& s : sections) ReadSection(file, s, bytes);
  return bytes;
}

bool SceneFileHolds(const WStr& path, const std::vector<std::uint8_t>& bytes) {
  if (path.isNull()) return false;
  const int fd = open(path.ToUTF8().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(std::min(kCompareBlock, bytes.size()));
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t want = std::min(kCompareBlock, bytes.size() - at);
    const ssize_t got = pread(fd, block.get(), want, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (std::memcmp(block.get(), bytes.data() + at, static_cast<std::size_t>(got)) != 0) return false;
    at += static_cast<std::size_t>(got);
  }
  // A file that grew while it was compared does not hold only bytes.
  std::uint8_t more = 0;
  ssize_t past;
  do {
    past = pread(fd, &more, 1, static_cast<off_t>(at));
  } while (past < 0 && errno == EINTR);
  return past == 0;
}

}  // namespace host
