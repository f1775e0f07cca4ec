// The host's chunk stream: the writer and reader behind ISave and ILoad.
//
// Layout of one chunk: a 16-bit id, then a 32-bit length that counts the
// six header bytes and the payload; bit 31 of the length is set when the
// payload is a sequence of chunks rather than raw bytes. Both are
// little-endian. A chunk never holds both raw bytes and chunks.
//
// The writer and reader can fence off a level ("floor"), so that the Save or
// Load of one object cannot close a chunk that the host opened around it.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SceneIO.h"

namespace host {

constexpr ULONG kChunkHeaderSize = 6;
constexpr ULONG kChunkContainerBit = 0x80000000u;
constexpr ULONG kChunkMaxLength = 0x7fffffffu;

// Little-endian encoding helpers for the host's own fields.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v);
// Stores v at p[0, 4).
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Read for every chunk header and string unit: defined here so that they
// are inlined instead of called through the library's symbol table.
inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Copies n bytes from src to dst. Most chunk payloads are a few bytes (an
// int, a flag, a chunk header): those are copied inline with fixed-size
// moves instead of a call into the library's memcpy.
inline void CopyBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else if (n >= 2 && n < 4) {
    std::memcpy(dst, src, 2);
    std::memcpy(dst + n - 2, src + n - 2, 2);
  } else if (n == 1) {
    *dst = *src;
  } else if (n > 16) {
    std::memcpy(dst, src, n);
  }
}
// A wide string as UTF-16LE code units with a terminating zero unit.
void PutUTF16(std::vector<std::uint8_t>& out, const std::wstring& s);
// Decodes UTF-16LE bytes up to the first zero unit; false on an odd length.
bool DecodeUTF16(const std::uint8_t* p, std::size_t n, std::wstring& out);

// The stack of open chunks: a chunk is opened and closed for every value
// written or read, so the room is kept and only grown, out of line, when a
// deeper level than ever before is opened.
template <class T>
class OpenChunkStack {
 public:
  bool empty() const { return depth_ == 0; }
  std::size_t size() const { return depth_; }
  T& back() { return items_[depth_ - 1]; }
  const T& back() const { return items_[depth_ - 1]; }
  void push_back(const T& item) {
    if (depth_ == items_.size()) Grow();
    items_[depth_++] = item;
  }
  void pop_back() { --depth_; }
  void clear() { depth_ = 0; }

 private:
  [[gnu::noinline]] void Grow() { items_.resize(items_.empty() ? 16 : 2 * items_.size()); }
  std::vector<T> items_;
  std::size_t depth_ = 0;
};

class HOST_API ChunkWriter : public ISave {
 public:
  ChunkWriter() = default;

  void BeginChunk(USHORT id) override;
  void EndChunk() override;
  int CurChunkDepth() override;
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) override;
  IOResult WriteWString(const MCHAR* str) override;
  IOResult WriteWString(const char* utf8) override;
  IOResult WriteCString(const char* str) override;
  IOResult WriteCString(const MCHAR* str) override;
  int GetRefID(void* target) override;
  const MCHAR* FileName() override { return fileName_.data(); }

  // Host side.
  void SetFileName(const WStr& name) { fileName_ = name; }
  void SetRefIDProvider(std::function<int(void*)> provider) { refIds_ = std::move(provider); }
  // Fences the chunks open now: EndChunk cannot close them until PopFloor.
  void PushFloor();
  // Closes whatever chunks the fenced code left open and lifts the fence.
  void PopFloor();
  // The first misuse (unbalanced EndChunk, raw bytes beside chunks, a
  // chunk too long), or empty.
  const WStr& Error() const { return error_; }
  bool Failed() const { return !error_.isNull(); }
  // What was written. The bytes live in fixed-size blocks, so a large file
  // grows without ever being copied; Bytes answers a contiguous copy that
  // stays valid until the next write.
  std::size_t Size() const { return size_; }
  const std::vector<std::uint8_t>& Bytes() const;
  void WriteTo(std::ostream& out) const;
  // Appends raw bytes outside any chunk (the file header).
  void WriteRaw(const void* buf, std::size_t n);
  // Replaces four bytes already written at pos with v (little-endian), for
  // a field whose value is only known later; nothing outside what was
  // written.
  void OverwriteU32(std::size_t pos, std::uint32_t v);

 private:
  struct Open {
    std::size_t headerPos = 0;
    bool hasData = false;
    bool hasChunks = false;
  };
  // Out of line and marked cold, so the calls that cannot fail keep their
  // fast path small.
  [[gnu::cold, gnu::noinline]] void Fail(const MCHAR* text);
  [[gnu::cold, gnu::noinline]] void FailChunkInData(USHORT id);
  void Append(const void* buf, std::size_t n) {
    flatStale_ = true;
    const std::size_t at = size_ % kBlockSize;
    if (at != 0 && n <= kBlockSize - at) {  // the usual case: the open block has room
      CopyBytes(blocks_.back().get() + at, static_cast<const std::uint8_t*>(buf), n);
      size_ += n;
      return;
    }
    AppendAcrossBlocks(buf, n);
  }
  void AppendAcrossBlocks(const void* buf, std::size_t n);
  // Replaces the four bytes at pos, which lie inside what was written.
  void PatchU32(std::size_t pos, std::uint32_t v) {
    flatStale_ = true;
    const std::size_t at = pos % kBlockSize;
    if (at <= kBlockSize - 4) {
      std::uint8_t* p = blocks_[pos / kBlockSize].get() + at;
      for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
      return;
    }
    for (int i = 0; i < 4; ++i) At(pos + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::uint8_t& At(std::size_t pos) {
    flatStale_ = true;
    return blocks_[pos / kBlockSize][pos % kBlockSize];
  }

  static constexpr std::size_t kBlockSize = std::size_t(1) << 16;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t size_ = 0;
  mutable std::vector<std::uint8_t> flat_;  // Bytes()
  mutable bool flatStale_ = true;
  OpenChunkStack<Open> open_;
  std::vector<std::size_t> floors_;
  std::size_t floor_ = 0;  // floors_.back(), or 0 without a fence
  void SyncFloor() { floor_ = floors_.empty() ? 0 : floors_.back(); }
  WStr error_;
  WStr fileName_;
  std::function<int(void*)> refIds_;
  std::vector<std::uint8_t> stringBytes_;  // WriteWString's encoding, reused
};

class HOST_API ChunkReader : public ILoad {
 public:
  // Reads the chunks of data[begin, end). The bytes must outlive the reader.
  ChunkReader(const std::uint8_t* data, std::size_t begin, std::size_t end);

  IOResult OpenChunk() override;
  USHORT CurChunkID() override;
  ChunkType CurChunkType() override;
  ULONG CurChunkLength() override;
  int CurChunkDepth() override;
  IOResult CloseChunk() override;
  USHORT PeekNextChunkID() override;
  IOResult Read(void* buf, ULONG nbytes, ULONG* nread) override;
  IOResult ReadWStringChunk(MCHAR*& buf) override;
  IOResult ReadWStringChunk(WStr& str) override;
  IOResult ReadCStringChunk(char*& buf) override;
  IOResult RecordBackpatch(int refID, void** patchThis) override;
  void RegisterPostLoadCallback(PostLoadCallback* cb) override;
  const MCHAR* GetFileName() override { return fileName_.data(); }
  BOOL IsMerging() override { return merging_ ? TRUE : FALSE; }

  // Host side.
  void SetFileName(const WStr& name) { fileName_ = name; }
  void SetMerging(bool merging) { merging_ = merging; }
  // Starts reading the chunks of data[begin, end) afresh; strings read so
  // far, backpatches and callbacks stay.
  void SetRange(std::size_t begin, std::size_t end);
  void PushFloor();
  void PopFloor();  // closes what the fenced code left open
  // Set once a chunk header is found damaged; the text says where.
  bool Damaged() const { return !damage_.isNull(); }
  const WStr& Damage() const { return damage_; }
  // Offset of the next byte to read, and of the end of the open level.
  std::size_t Position() const { return pos_; }

  struct Backpatch {
    int refID;
    void** patch;
  };
  const std::vector<Backpatch>& Backpatches() const { return backpatches_; }
  std::vector<PostLoadCallback*>& PostLoadCallbacks() { return postLoad_; }

 private:
  struct Open {
    USHORT id = 0;
    std::size_t start = 0;  // first payload byte
    std::size_t end = 0;    // one past the last payload byte
    bool container = false;
  };
  std::size_t LevelEnd() const { return open_.empty() ? end_ : open_.back().end; }
  [[gnu::cold, gnu::noinline]] void MarkDamaged(std::size_t at, const char* what);

  const std::uint8_t* data_;
  std::size_t end_;
  std::size_t pos_;
  OpenChunkStack<Open> open_;
  std::vector<std::size_t> floors_;
  std::size_t floor_ = 0;  // floors_.back(), or 0 without a fence
  void SyncFloor() { floor_ = floors_.empty() ? 0 : floors_.back(); }
  std::deque<std::wstring> wstrings_;
  std::deque<std::string> cstrings_;
  std::vector<Backpatch> backpatches_;
  std::vector<PostLoadCallback*> postLoad_;
  WStr damage_;
  WStr fileName_;
  bool merging_ = false;
};

}  // namespace host
