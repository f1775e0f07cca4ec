// Reading and patching the bytes of a saved scene file in tests: find a
// chunk, find an object of the object table and its reference slots, put
// a value at an offset.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChunkStream.h"
#include "SceneFileFormat.h"

namespace filetest {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Offsets where a chunk starts or ends, anywhere in the file.
inline void ChunkBoundaries(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end,
                            std::vector<std::size_t>& out) {
  std::size_t pos = begin;
  while (pos + host::kChunkHeaderSize <= end) {
    std::uint32_t word = host::GetU32(b.data() + pos + 2);
    std::size_t len = word & host::kChunkMaxLength;
    out.push_back(pos);
    if (word & host::kChunkContainerBit) ChunkBoundaries(b, pos + host::kChunkHeaderSize, pos + len, out);
    pos += len;
    out.push_back(pos);
  }
}

// Offset of the payload of the first chunk with this id (0: none).
inline std::size_t FindChunk(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end, USHORT id) {
  std::size_t pos = begin;
  while (pos + host::kChunkHeaderSize <= end) {
    std::uint32_t word = host::GetU32(b.data() + pos + 2);
    std::size_t len = word & host::kChunkMaxLength;
    if (host::GetU16(b.data() + pos) == id) return pos + host::kChunkHeaderSize;
    if (word & host::kChunkContainerBit) {
      std::size_t inner = FindChunk(b, pos + host::kChunkHeaderSize, pos + len, id);
      if (inner) return inner;
    }
    pos += len;
  }
  return 0;
}

inline std::size_t FindChunk(const std::vector<std::uint8_t>& b, USHORT id) { return FindChunk(b, 12, b.size(), id); }

inline void PutU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One object of a file's object table: its class and where its slot
// values stand.
struct ObjectInFile {
  SClass_ID superClassID = 0;
  Class_ID classID;
  std::size_t slotsAt = 0;  // payload of its slot chunk: count, then one value per slot
  std::size_t dataAt = 0;   // payload of its own chunks
  std::size_t dataEnd = 0;
  int NumSlots(const std::vector<std::uint8_t>& b) const {
    return slotsAt ? static_cast<int>(host::GetU32(b.data() + slotsAt)) : 0;
  }
  int Slot(const std::vector<std::uint8_t>& b, int i) const {
    return static_cast<std::int32_t>(host::GetU32(b.data() + slotsAt + 4 + 4 * static_cast<std::size_t>(i)));
  }
};

// The object table of a well-formed file, in file order.
inline std::vector<ObjectInFile> ObjectsOf(const std::vector<std::uint8_t>& b) {
  struct Cls {
    SClass_ID sc;
    Class_ID cid;
  };
  std::vector<Cls> classes;
  auto each = [&](std::size_t begin, std::size_t end, auto&& fn) {
    for (std::size_t pos = begin; pos + host::kChunkHeaderSize <= end;) {
      std::size_t len = host::GetU32(b.data() + pos + 2) & host::kChunkMaxLength;
      fn(host::GetU16(b.data() + pos), pos + host::kChunkHeaderSize, pos + len);
      pos += len;
    }
  };
  auto span = [&](USHORT id, std::size_t& begin, std::size_t& end) {
    begin = FindChunk(b, id);
    end = begin - host::kChunkHeaderSize + (host::GetU32(b.data() + begin - 4) & host::kChunkMaxLength);
  };
  std::size_t begin = 0, end = 0;
  span(host::kChunkClasses, begin, end);
  each(begin, end, [&](USHORT id, std::size_t at, std::size_t) {
    if (id == host::kChunkClass)
      classes.push_back({host::GetU32(b.data() + at), Class_ID(host::GetU32(b.data() + at + 4), host::GetU32(b.data() + at + 8))});
  });
  std::vector<ObjectInFile> objects;
  span(host::kChunkObjects, begin, end);
  each(begin, end, [&](USHORT id, std::size_t at, std::size_t objEnd) {
    if (id != host::kChunkObject) return;
    ObjectInFile o;
    each(at, objEnd, [&](USHORT part, std::size_t p, std::size_t pEnd) {
      if (part == host::kChunkObjectClass) {
        const Cls& c = classes[host::GetU32(b.data() + p)];
        o.superClassID = c.sc;
        o.classID = c.cid;
      } else if (part == host::kChunkObjectRefs) {
        o.slotsAt = p;
      } else if (part == host::kChunkObjectData) {
        o.dataAt = p;
        o.dataEnd = pEnd;
      }
    });
    objects.push_back(o);
  });
  return objects;
}

// Index of the first object of this class at or after `from` (-1: none).
inline int FindObject(const std::vector<ObjectInFile>& objects, SClass_ID sc, Class_ID cid, int from = 0) {
  for (int i = from; i < static_cast<int>(objects.size()); ++i)
    if (objects[static_cast<std::size_t>(i)].superClassID == sc && objects[static_cast<std::size_t>(i)].classID == cid) return i;
  return -1;
}

inline void SetSlot(std::vector<std::uint8_t>& b, const ObjectInFile& o, int slot, int value) {
  PutU32At(b, o.slotsAt + 4 + 4 * static_cast<std::size_t>(slot), static_cast<std::uint32_t>(value));
}

}  // namespace filetest
