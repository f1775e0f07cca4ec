// The chunk stream behind ISave/ILoad: nesting, end of level, skipping,
// short reads and damaged headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ChunkStream.h"

namespace {

using host::ChunkReader;
using host::ChunkWriter;

void WriteInt(ISave* s, USHORT id, std::int32_t v) {
  s->BeginChunk(id);
  ULONG n = 0;
  s->Write(&v, sizeof v, &n);
  s->EndChunk();
}

// chunk 1 { chunk 2 "int 7", chunk 3 { chunk 4 "int 9" } }, chunk 5 (empty), chunk 6 "int 11"
std::vector<std::uint8_t> SampleStream() {
  ChunkWriter w;
  w.BeginChunk(1);
  WriteInt(&w, 2, 7);
  w.BeginChunk(3);
  WriteInt(&w, 4, 9);
  w.EndChunk();
  w.EndChunk();
  w.BeginChunk(5);
  w.EndChunk();
  WriteInt(&w, 6, 11);
  EXPECT_FALSE(w.Failed()) << w.Error().ToUTF8();
  return w.Bytes();
}

std::int32_t ReadInt(ILoad* l) {
  std::int32_t v = 0;
  ULONG n = 0;
  EXPECT_EQ(l->Read(&v, sizeof v, &n), IO_OK);
  EXPECT_EQ(n, sizeof v);
  return v;
}

TEST(ChunkStream, NestedChunksReadBackWithEndOfEachLevel) {
  auto bytes = SampleStream();
  ChunkReader r(bytes.data(), 0, bytes.size());

  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 1);
  EXPECT_EQ(r.CurChunkType(), CONTAINER_CHUNK);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 2);
  EXPECT_EQ(r.CurChunkType(), DATA_CHUNK);
  EXPECT_EQ(r.CurChunkLength(), 4u);
  EXPECT_EQ(ReadInt(&r), 7);
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 3);
  EXPECT_EQ(r.CurChunkDepth(), 2);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 4);
  EXPECT_EQ(ReadInt(&r), 9);
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_END);  // end of chunk 3
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_END);  // end of chunk 1
  EXPECT_EQ(r.CloseChunk(), IO_OK);

  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 5);
  EXPECT_EQ(r.CurChunkLength(), 0u);
  EXPECT_EQ(r.OpenChunk(), IO_END);  // an empty chunk has no sub-chunks
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.PeekNextChunkID(), 6);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(ReadInt(&r), 11);
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_END);
  EXPECT_EQ(r.PeekNextChunkID(), 0);
  EXPECT_FALSE(r.Damaged());
}

TEST(ChunkStream, ClosingAnUnreadChunkSkipsItAndItsSubChunks) {
  auto bytes = SampleStream();
  ChunkReader r(bytes.data(), 0, bytes.size());
  std::vector<USHORT> seen;
  IOResult res;
  while ((res = r.OpenChunk()) == IO_OK) {
    seen.push_back(r.CurChunkID());
    if (r.CurChunkID() == 6) {
      EXPECT_EQ(ReadInt(&r), 11);
    }
    r.CloseChunk();
  }
  EXPECT_EQ(res, IO_END);
  EXPECT_EQ(seen, (std::vector<USHORT>{1, 5, 6}));
}

TEST(ChunkStream, ShortReadIsAnErrorThatReadsNothing) {
  auto bytes = SampleStream();
  ChunkReader r(bytes.data(), 0, bytes.size());
  ASSERT_EQ(r.OpenChunk(), IO_OK);  // 1
  ASSERT_EQ(r.OpenChunk(), IO_OK);  // 2: four bytes
  std::int64_t big = -1;
  ULONG n = 99;
  EXPECT_EQ(r.Read(&big, sizeof big, &n), IO_ERROR);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(big, -1);
  EXPECT_EQ(ReadInt(&r), 7);  // nothing was consumed by the failed read
  EXPECT_EQ(r.Read(&big, 1, &n), IO_ERROR);
  // Raw bytes cannot be read from a chunk that holds chunks.
  r.CloseChunk();
  r.CloseChunk();
  std::int32_t v = 0;
  ASSERT_EQ(r.OpenChunk(), IO_OK);  // 5 is empty
  EXPECT_EQ(r.Read(&v, 4, &n), IO_ERROR);
  EXPECT_FALSE(r.Damaged());  // misuse by a reader is not damage of the file
}

struct DamageCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class ChunkStreamDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ChunkStreamDamage, DamagedHeaderIsAnErrorAndMarksTheStream) {
  const auto& bytes = GetParam().bytes;
  ChunkReader r(bytes.data(), 0, bytes.size());
  IOResult res = IO_OK;
  // Walk everything; the damage must surface as IO_ERROR, never a crash.
  std::vector<int> depthStack;
  for (int guard = 0; guard < 100 && res != IO_ERROR; ++guard) {
    res = r.OpenChunk();
    if (res == IO_END) {
      if (r.CurChunkDepth() == 0) break;
      r.CloseChunk();
      res = IO_OK;
    } else if (res == IO_OK && r.CurChunkType() == DATA_CHUNK) {
      r.CloseChunk();
    }
  }
  EXPECT_EQ(res, IO_ERROR);
  EXPECT_TRUE(r.Damaged());
  EXPECT_NE(r.Damage().ToUTF8().find("damaged chunk"), std::string::npos);
}

std::vector<std::uint8_t> Truncated(std::size_t keep) {
  auto b = SampleStream();
  b.resize(keep);
  return b;
}

std::vector<std::uint8_t> WithLength(std::uint32_t word) {
  std::vector<std::uint8_t> b;
  host::PutU16(b, 7);
  host::PutU32(b, word);
  b.push_back(0);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkStreamDamage,
    ::testing::Values(DamageCase{"HeaderCutShort", {0x01, 0x00, 0x10}},
                      DamageCase{"LengthPastEnd", WithLength(1000)},
                      DamageCase{"LengthBelowHeader", WithLength(3)},
                      DamageCase{"HugeContainerLength", WithLength(0xFFFFFFFFu)},
                      DamageCase{"CutInsideNestedChunk", Truncated(20)},
                      DamageCase{"CutInsideLastChunk", Truncated(SampleStream().size() - 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkStream, HeadersAreLittleEndianWithContainerBit) {
  ChunkWriter w;
  w.BeginChunk(0x1234);
  WriteInt(&w, 0x0102, 0x0A0B0C0D);
  w.EndChunk();
  std::vector<std::uint8_t> expected = {0x34, 0x12, 0x10, 0x00, 0x00, 0x80,  // container, 16 bytes
                                        0x02, 0x01, 0x0A, 0x00, 0x00, 0x00,  // data, 10 bytes
                                        0x0D, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(w.Bytes(), expected);
}

TEST(ChunkStream, WideAndNarrowStringsRoundTrip) {
  const wchar_t* text = L"Caf\u00e9 \U0001F600 \u4e2d";
  ChunkWriter w;
  w.BeginChunk(1);
  w.WriteWString(text);
  w.EndChunk();
  w.BeginChunk(2);
  w.WriteWString("utf8 \xc3\xa9");
  w.EndChunk();
  w.BeginChunk(3);
  w.WriteCString("narrow");
  w.EndChunk();
  w.BeginChunk(4);
  w.WriteWString(static_cast<const MCHAR*>(nullptr));
  w.EndChunk();
  auto bytes = w.Bytes();
  // Surrogate pair for the emoji: UTF-16 on disk, whatever wchar_t is.
  EXPECT_EQ(bytes.size(), 6u + 2u * 10u + 6u + 2u * 7u + 6u + 7u + 6u + 2u);

  ChunkReader r(bytes.data(), 0, bytes.size());
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  MCHAR* buf = nullptr;
  ASSERT_EQ(r.ReadWStringChunk(buf), IO_OK);
  EXPECT_EQ(std::wstring(buf), std::wstring(text));
  r.CloseChunk();
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  WStr s;
  ASSERT_EQ(r.ReadWStringChunk(s), IO_OK);
  EXPECT_EQ(s, WStr(L"utf8 \u00e9"));
  EXPECT_EQ(std::wstring(buf), std::wstring(text));  // earlier buffers stay valid
  r.CloseChunk();
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  char* cbuf = nullptr;
  ASSERT_EQ(r.ReadCStringChunk(cbuf), IO_OK);
  EXPECT_STREQ(cbuf, "narrow");
  r.CloseChunk();
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  ASSERT_EQ(r.ReadWStringChunk(s), IO_OK);
  EXPECT_TRUE(s.isNull());
  r.CloseChunk();

  // An odd number of bytes is not a UTF-16 string.
  ChunkWriter odd;
  odd.BeginChunk(1);
  ULONG n = 0;
  odd.Write("abc", 3, &n);
  odd.EndChunk();
  ChunkReader ro(odd.Bytes().data(), 0, odd.Bytes().size());
  ASSERT_EQ(ro.OpenChunk(), IO_OK);
  s = L"kept";  // a refused string leaves the caller's string as it was
  EXPECT_EQ(ro.ReadWStringChunk(s), IO_ERROR);
  EXPECT_EQ(s, WStr(L"kept"));
}

TEST(ChunkStream, WriterRefusesMisuseWithAClearError) {
  struct Case {
    const char* name;
    void (*act)(ChunkWriter&);
    const char* error;
  };
  const Case cases[] = {
      {"DataOutsideChunk", [](ChunkWriter& w) { ULONG n; w.Write("x", 1, &n); }, "outside a chunk"},
      {"ChunkAfterData",
       [](ChunkWriter& w) {
         ULONG n;
         w.BeginChunk(1);
         w.Write("x", 1, &n);
         w.BeginChunk(2);
         w.EndChunk();
         w.EndChunk();
       },
       "already holds data"},
      {"DataAfterChunk",
       [](ChunkWriter& w) {
         ULONG n;
         w.BeginChunk(1);
         w.BeginChunk(2);
         w.EndChunk();
         w.Write("x", 1, &n);
         w.EndChunk();
       },
       "holds chunks"},
      {"UnbalancedEnd", [](ChunkWriter& w) { w.EndChunk(); }, "without a matching"},
  };
  for (const auto& c : cases) {
    ChunkWriter w;
    c.act(w);
    EXPECT_TRUE(w.Failed()) << c.name;
    EXPECT_NE(w.Error().ToUTF8().find(c.error), std::string::npos) << c.name << ": " << w.Error().ToUTF8();
  }
}

TEST(ChunkStream, FloorKeepsAnObjectInsideItsOwnChunk) {
  ChunkWriter w;
  w.BeginChunk(100);  // opened by the host around an object's Save
  w.PushFloor();
  EXPECT_EQ(w.CurChunkDepth(), 0);
  WriteInt(&w, 1, 5);
  w.EndChunk();  // one too many: refused
  w.BeginChunk(2);  // left open: closed by the host
  w.PopFloor();
  EXPECT_TRUE(w.Failed());
  w.EndChunk();
  auto bytes = w.Bytes();

  ChunkReader r(bytes.data(), 0, bytes.size());
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  r.PushFloor();
  EXPECT_EQ(r.CurChunkDepth(), 0);
  EXPECT_EQ(r.CloseChunk(), IO_ERROR);  // cannot close the host's chunk
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 1);
  ASSERT_EQ(r.OpenChunk(), IO_ERROR);  // raw bytes have no sub-chunks
  r.PopFloor();  // closes chunk 1 for the object
  EXPECT_EQ(r.CurChunkID(), 100);
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_END);
}

}  // namespace

namespace {

TEST(ChunkStream, LargeChunksSpanningManyBlocksReadBackWhole) {
  std::vector<std::uint8_t> big(300000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ChunkWriter w;
  w.WriteRaw("HDR", 3);
  for (int round = 0; round < 3; ++round) {
    w.BeginChunk(static_cast<USHORT>(10 + round));
    w.BeginChunk(1);
    w.Write(big.data(), static_cast<ULONG>(big.size()), nullptr);
    w.EndChunk();
    WriteInt(&w, 2, round);
    w.EndChunk();
  }
  ASSERT_FALSE(w.Failed());
  const auto& bytes = w.Bytes();
  ASSERT_EQ(bytes.size(), w.Size());
  ChunkReader r(bytes.data(), 3, bytes.size());
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    EXPECT_EQ(r.CurChunkID(), 10 + round);
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    ASSERT_EQ(r.CurChunkLength(), big.size());
    std::vector<std::uint8_t> back(big.size());
    ULONG n = 0;
    ASSERT_EQ(r.Read(back.data(), static_cast<ULONG>(back.size()), &n), IO_OK);
    EXPECT_EQ(back, big);
    r.CloseChunk();
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    EXPECT_EQ(ReadInt(&r), round);
    r.CloseChunk();
    EXPECT_EQ(r.OpenChunk(), IO_END);
    r.CloseChunk();
  }
  EXPECT_EQ(r.OpenChunk(), IO_END);
}

}  // namespace

namespace {

// A wide string is encoded in place when the writer's open block has room
// for it and by the general path when it does not: wherever the string
// starts, around a block's end, the chunk holds the same UTF-16 units
// (a pair for a character above the basic plane, a lone surrogate as it
// is, U+FFFD for a value beyond Unicode, then the terminating unit).
TEST(ChunkStream, WideStringBytesAreTheSameWhereverTheStringStarts) {
  std::wstring text = L"ab\u00e9";
  text += static_cast<wchar_t>(0x1F600);
  text += static_cast<wchar_t>(0xD800);
  text += L'z';
  text += static_cast<wchar_t>(0x110000);
  const std::vector<std::uint16_t> units = {'a', 'b', 0xE9, 0xD83D, 0xDE00, 0xD800, 'z', 0xFFFD, 0};
  std::vector<std::uint8_t> expected;
  for (std::uint16_t u : units) {
    expected.push_back(static_cast<std::uint8_t>(u & 0xff));
    expected.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  constexpr std::size_t kAroundBlockEnd = std::size_t(1) << 16;
  for (std::size_t filler = kAroundBlockEnd - 40; filler <= kAroundBlockEnd + 4; ++filler) {
    ChunkWriter w;
    const std::vector<std::uint8_t> raw(filler, 0xAB);
    w.WriteRaw(raw.data(), raw.size());
    w.BeginChunk(7);
    EXPECT_EQ(w.WriteWString(text.c_str()), IO_OK);
    w.EndChunk();
    ASSERT_FALSE(w.Failed()) << w.Error().ToUTF8();
    const auto& bytes = w.Bytes();
    ASSERT_EQ(bytes.size(), filler + host::kChunkHeaderSize + expected.size()) << "filler " << filler;
    const std::vector<std::uint8_t> payload(bytes.begin() + static_cast<std::ptrdiff_t>(filler + host::kChunkHeaderSize),
                                            bytes.end());
    EXPECT_EQ(payload, expected) << "filler " << filler;
  }
}

}  // namespace
