// The chunk writer and reader. Lengths are patched into a chunk's header
// when it ends; the reader checks every header against the bytes its
// parent has left before it trusts it.
#include "ChunkStream.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace host {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

namespace {

// Writes the UTF-16LE units of one character c (not zero) at p, which has
// room for two units; answers the byte after them. Names are almost all
// below the surrogates: one unit each, the first test.
inline std::uint8_t* EncodeCharUTF16(std::uint32_t c, std::uint8_t* p) {
  auto unit = [&p](std::uint32_t u) {
    p[0] = static_cast<std::uint8_t>(u & 0xff);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p += 2;
  };
  if (c < 0xD800u) {
    unit(c);
  } else if (c >= 0x10000 && c <= 0x10FFFF) {
    c -= 0x10000;
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3ff));
  } else if (c > 0x10FFFF) {
    unit(0xFFFD);
  } else {
    unit(c);
  }
  return p;
}

// The UTF-16LE bytes of s[0, n) with a terminating zero unit, written at
// out, which holds at least 4 * n + 2 bytes (a unit pair per character at
// most); answers how many bytes were written.
std::size_t EncodeUTF16(const wchar_t* s, std::size_t n, std::uint8_t* out) {
  std::uint8_t* p = out;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(s[i]);
    if (c == 0) break;
    p = EncodeCharUTF16(c, p);
  }
  p[0] = 0;
  p[1] = 0;
  return static_cast<std::size_t>(p + 2 - out);
}

// The same bytes for the zero-terminated s, written at out as long as they
// fit before end: answers how many bytes were written, or 0 when s does not
// fit (what was written past the caller's data then means nothing).
std::size_t EncodeUTF16Within(const wchar_t* s, std::uint8_t* out, const std::uint8_t* end) {
  constexpr std::ptrdiff_t kRoomForPairAndEnd = 6;
  std::uint8_t* p = out;
  for (;; ++s) {
    if (end - p < kRoomForPairAndEnd) return 0;
    const auto c = static_cast<std::uint32_t>(*s);
    if (c == 0) break;
    p = EncodeCharUTF16(c, p);
  }
  p[0] = 0;
  p[1] = 0;
  return static_cast<std::size_t>(p + 2 - out);
}

}  // namespace

void PutUTF16(std::vector<std::uint8_t>& out, const std::wstring& s) {
  const std::size_t at = out.size();
  out.resize(at + 4 * s.size() + 2);
  out.resize(at + EncodeUTF16(s.data(), s.size(), out.data() + at));
}

namespace {

// Decodes units UTF-16 code units at p into out, which has room for one
// character a unit; answers how many characters it wrote.
template <typename Out>
std::size_t DecodeUnits(const std::uint8_t* p, std::size_t units, Out& out) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = GetU16(p + 2 * i);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      std::uint32_t lo = GetU16(p + 2 * (i + 1));
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        out[length++] = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;  // a lone surrogate
    out[length++] = static_cast<wchar_t>(u);
  }
  return length;
}

}  // namespace

bool DecodeUTF16(const std::uint8_t* p, std::size_t n, std::wstring& out) {
  out.clear();
  if (n % 2 != 0) return false;
  // Written in place, then cut to length.
  out.resize(n / 2);
  out.resize(DecodeUnits(p, n / 2, out));
  return true;
}

// The same decoding into a WStr, which keeps the string's room: the odd
// length is refused before the string is touched.
static bool DecodeUTF16(const std::uint8_t* p, std::size_t n, WStr& out) {
  if (n % 2 != 0) return false;
  out.Resize(static_cast<int>(n / 2));
  out.Resize(static_cast<int>(DecodeUnits(p, n / 2, out)));
  return true;
}

// ---------------------------------------------------------------- writer

void ChunkWriter::AppendAcrossBlocks(const void* buf, std::size_t n) {
  flatStale_ = true;
  const auto* p = static_cast<const std::uint8_t*>(buf);
  while (n > 0) {
    std::size_t at = size_ % kBlockSize;
    if (at == 0 && size_ / kBlockSize == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize));
    std::size_t take = std::min(n, kBlockSize - at);
    std::memcpy(blocks_[size_ / kBlockSize].get() + at, p, take);
    size_ += take;
    p += take;
    n -= take;
  }
}

const std::vector<std::uint8_t>& ChunkWriter::Bytes() const {
  if (flatStale_) {
    flat_.resize(size_);
    for (std::size_t pos = 0; pos < size_; pos += kBlockSize)
      std::memcpy(flat_.data() + pos, blocks_[pos / kBlockSize].get(), std::min(kBlockSize, size_ - pos));
    flatStale_ = false;
  }
  return flat_;
}

void ChunkWriter::WriteTo(std::ostream& out) const {
  for (std::size_t pos = 0; pos < size_ && out; pos += kBlockSize)
    out.write(reinterpret_cast<const char*>(blocks_[pos / kBlockSize].get()),
              static_cast<std::streamsize>(std::min(kBlockSize, size_ - pos)));
}

void ChunkWriter::OverwriteU32(std::size_t pos, std::uint32_t v) {
  if (pos > size_ || size_ - pos < 4) return;
  PatchU32(pos, v);
}

void ChunkWriter::Fail(const MCHAR* text) {
  if (error_.isNull()) error_ = text;
}

void ChunkWriter::FailChunkInData(USHORT id) {
  WStr t;
  t.printf(L"chunk 0x%04X begun inside a chunk that already holds data", id);
  if (error_.isNull()) error_ = t;
}

void ChunkWriter::BeginChunk(USHORT id) {
  if (!open_.empty()) {
    Open& parent = open_.back();
    if (parent.hasData) FailChunkInData(id);
    parent.hasChunks = true;
  }
  open_.push_back({size_});
  const std::uint8_t header[kChunkHeaderSize] = {static_cast<std::uint8_t>(id & 0xff), static_cast<std::uint8_t>(id >> 8), 0, 0, 0, 0};
  Append(header, sizeof header);
}

void ChunkWriter::EndChunk() {
  const std::size_t floor = floor_;
  if (open_.size() <= floor) {
    Fail(L"EndChunk without a matching BeginChunk");
    return;
  }
  Open o = open_.back();
  open_.pop_back();
  std::size_t len = size_ - o.headerPos;
  if (len > kChunkMaxLength) {
    Fail(L"chunk longer than the file format allows");
    len = kChunkMaxLength;
  }
  auto word = static_cast<std::uint32_t>(len);
  if (o.hasChunks) word |= kChunkContainerBit;
  PatchU32(o.headerPos + 2, word);
}

int ChunkWriter::CurChunkDepth() {
  const std::size_t floor = floor_;
  return static_cast<int>(open_.size() - floor);
}

IOResult ChunkWriter::Write(const void* buf, ULONG nbytes, ULONG* nwrit) {
  if (nwrit) *nwrit = 0;
  const std::size_t floor = floor_;
  if (open_.size() <= floor) {
    Fail(L"data written outside a chunk");
    return IO_ERROR;
  }
  Open& o = open_.back();
  if (o.hasChunks) {
    Fail(L"data written into a chunk that holds chunks");
    return IO_ERROR;
  }
  if (nbytes > 0 && buf == nullptr) return IO_ERROR;
  o.hasData = o.hasData || nbytes > 0;
  const auto* p = static_cast<const std::uint8_t*>(buf);
  if (nbytes > 0) Append(p, nbytes);
  if (nwrit) *nwrit = nbytes;
  return IO_OK;
}

IOResult ChunkWriter::WriteWString(const MCHAR* str) {
  // The usual case: a data chunk is open and the string fits in what its
  // block has left, so the units are encoded where they belong as the
  // string is read, with the same bookkeeping as Write.
  const std::size_t at = size_ % kBlockSize;
  if (at != 0 && open_.size() > floor_ && !open_.back().hasChunks) {
    std::uint8_t* const begin = blocks_.back().get() + at;
    if (const std::size_t written = EncodeUTF16Within(str ? str : L"", begin, begin + (kBlockSize - at))) {
      open_.back().hasData = true;
      flatStale_ = true;
      size_ += written;
      return IO_OK;
    }
  }
  const std::size_t n = str ? std::wcslen(str) : 0;
  std::vector<std::uint8_t>& bytes = stringBytes_;
  bytes.resize(4 * n + 2);
  bytes.resize(EncodeUTF16(str ? str : L"", n, bytes.data()));
  ULONG written = 0;
  return Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}

IOResult ChunkWriter::WriteWString(const char* utf8) {
  std::wstring w = utf8 ? FromUTF8(std::string(utf8)) : std::wstring();
  return WriteWString(w.c_str());
}

IOResult ChunkWriter::WriteCString(const char* str) {
  std::string s = str ? str : "";
  ULONG n = 0;
  return Write(s.c_str(), static_cast<ULONG>(s.size() + 1), &n);
}

IOResult ChunkWriter::WriteCString(const MCHAR* str) {
  std::string s = str ? ToUTF8(std::wstring(str)) : std::string();
  return WriteCString(s.c_str());
}

int ChunkWriter::GetRefID(void* target) {
  if (!target) return -1;
  return refIds_ ? refIds_(target) : -1;
}

void ChunkWriter::PushFloor() {
  floors_.push_back(open_.size());
  floor_ = open_.size();
}

void ChunkWriter::PopFloor() {
  if (floors_.empty()) return;
  std::size_t floor = floors_.back();
  floors_.pop_back();
  if (open_.size() > floor) {
    Fail(L"chunks left open by Save");
    std::vector<std::size_t> keep(floors_);
    floors_.clear();
    floors_.push_back(floor);
    SyncFloor();
    while (open_.size() > floor) EndChunk();
    floors_ = keep;
  }
  SyncFloor();
}

void ChunkWriter::WriteRaw(const void* buf, std::size_t n) { Append(buf, n); }

// ---------------------------------------------------------------- reader

ChunkReader::ChunkReader(const std::uint8_t* data, std::size_t begin, std::size_t end)
    : data_(data), end_(end), pos_(begin) {}

void ChunkReader::MarkDamaged(std::size_t at, const char* what) {
  if (!damage_.isNull()) return;
  damage_.printf(L"damaged chunk at byte %zu: %hs", at, what);
}

IOResult ChunkReader::OpenChunk() {
  if (!open_.empty() && !open_.back().container) {
    // A data chunk has no sub-chunks; an empty one simply has none left.
    return open_.back().start == open_.back().end ? IO_END : IO_ERROR;
  }
  std::size_t levelEnd = LevelEnd();
  if (pos_ >= levelEnd) return IO_END;
  if (levelEnd - pos_ < kChunkHeaderSize) {
    MarkDamaged(pos_, "truncated chunk header");
    return IO_ERROR;
  }
  USHORT id = GetU16(data_ + pos_);
  std::uint32_t word = GetU32(data_ + pos_ + 2);
  std::size_t len = word & kChunkMaxLength;
  if (len < kChunkHeaderSize || len > levelEnd - pos_) {
    MarkDamaged(pos_, "chunk length runs past the data that contains it");
    return IO_ERROR;
  }
  Open o{id, pos_ + kChunkHeaderSize, pos_ + len, (word & kChunkContainerBit) != 0};
  open_.push_back(o);
  pos_ = o.start;
  return IO_OK;
}

USHORT ChunkReader::CurChunkID() {
  const std::size_t floor = floor_;
  return open_.size() > floor ? open_.back().id : 0;
}

ChunkType ChunkReader::CurChunkType() {
  const std::size_t floor = floor_;
  if (open_.size() <= floor) return UNKNOWN_CHUNK;
  return open_.back().container ? CONTAINER_CHUNK : DATA_CHUNK;
}

ULONG ChunkReader::CurChunkLength() {
  const std::size_t floor = floor_;
  if (open_.size() <= floor) return 0;
  return static_cast<ULONG>(open_.back().end - open_.back().start);
}

int ChunkReader::CurChunkDepth() {
  const std::size_t floor = floor_;
  return static_cast<int>(open_.size() - floor);
}

IOResult ChunkReader::CloseChunk() {
  const std::size_t floor = floor_;
  if (open_.size() <= floor) return IO_ERROR;
  pos_ = open_.back().end;
  open_.pop_back();
  return IO_OK;
}

USHORT ChunkReader::PeekNextChunkID() {
  if (!open_.empty() && !open_.back().container) return 0;
  std::size_t levelEnd = LevelEnd();
  if (pos_ >= levelEnd || levelEnd - pos_ < kChunkHeaderSize) return 0;
  return GetU16(data_ + pos_);
}

IOResult ChunkReader::Read(void* buf, ULONG nbytes, ULONG* nread) {
  if (nread) *nread = 0;
  const std::size_t floor = floor_;
  if (open_.size() <= floor || open_.back().container) return IO_ERROR;
  if (nbytes == 0) return IO_OK;
  if (buf == nullptr || nbytes > open_.back().end - pos_) return IO_ERROR;
  CopyBytes(static_cast<std::uint8_t*>(buf), data_ + pos_, nbytes);
  pos_ += nbytes;
  if (nread) *nread = nbytes;
  return IO_OK;
}

IOResult ChunkReader::ReadWStringChunk(MCHAR*& buf) {
  buf = nullptr;
  std::wstring s;
  const std::size_t floor = floor_;
  if (open_.size() <= floor || open_.back().container) return IO_ERROR;
  if (!DecodeUTF16(data_ + pos_, open_.back().end - pos_, s)) return IO_ERROR;
  pos_ = open_.back().end;
  wstrings_.push_back(std::move(s));
  buf = wstrings_.back().data();
  return IO_OK;
}

IOResult ChunkReader::ReadWStringChunk(WStr& str) {
  // Decoded straight into the caller's string, in the room it already has:
  // no buffer of the reader's own to keep alive, so no copy, and a caller
  // reading many strings into one string allocates only when one is longer.
  const std::size_t floor = floor_;
  if (open_.size() <= floor || open_.back().container) return IO_ERROR;
  if (!DecodeUTF16(data_ + pos_, open_.back().end - pos_, str)) return IO_ERROR;
  pos_ = open_.back().end;
  return IO_OK;
}

IOResult ChunkReader::ReadCStringChunk(char*& buf) {
  buf = nullptr;
  const std::size_t floor = floor_;
  if (open_.size() <= floor || open_.back().container) return IO_ERROR;
  const auto* p = reinterpret_cast<const char*>(data_ + pos_);
  std::size_t n = open_.back().end - pos_;
  std::size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  cstrings_.emplace_back(p, len);
  pos_ = open_.back().end;
  buf = cstrings_.back().data();
  return IO_OK;
}

IOResult ChunkReader::RecordBackpatch(int refID, void** patchThis) {
  if (!patchThis) return IO_ERROR;
  backpatches_.push_back({refID, patchThis});
  return IO_OK;
}

void ChunkReader::RegisterPostLoadCallback(PostLoadCallback* cb) {
  if (cb) postLoad_.push_back(cb);
}

void ChunkReader::SetRange(std::size_t begin, std::size_t end) {
  open_.clear();
  floors_.clear();
  floor_ = 0;
  pos_ = begin;
  end_ = end;
}

void ChunkReader::PushFloor() {
  floors_.push_back(open_.size());
  floor_ = open_.size();
}

void ChunkReader::PopFloor() {
  if (floors_.empty()) return;
  std::size_t floor = floors_.back();
  floors_.pop_back();
  SyncFloor();
  while (open_.size() > floor) {
    pos_ = open_.back().end;
    open_.pop_back();
  }
}

}  // namespace host
