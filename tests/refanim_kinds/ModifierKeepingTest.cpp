// What a modifier record keeps of the user's modifier and how it writes it:
// the context copy's chunk (every field back after a round trip, a second
// chunk replacing the first, a short one refused), the LocDep rule of
// SetFlag, and the one host registration a keeping record holds.
#include <gtest/gtest.h>

#include "BlockModifiers.h"
#include "ChunkStream.h"
#include "CreateInstance.h"
#include "Notify.h"
#include "VertexEditModifier.h"
#include "core/OperationState.h"
#include "refanim_kinds/RefAnimMod.h"
#include "refanim_kinds/RefAnimPointMod.h"
#include "refanim_kinds/RefAnimWithRefsMod.h"
#include "tests/support/HostFixture.h"

namespace {

struct ContextBytes {
  Matrix3 tm;
  Box3 box;
};

ContextBytes MakeContext(float seed) {
  ContextBytes c;
  c.tm = Matrix3(Point3(seed, 2, 3), Point3(4, seed + 5, 6), Point3(7, 8, seed + 9), Point3(10, 11, 12));
  c.box.pmin = Point3(-seed, -2, -3);
  c.box.pmax = Point3(seed, 2, 3);
  return c;
}

void WriteContextChunk(host::ChunkWriter& out, USHORT id, const ContextBytes& c, ULONG bytes = 76) {
  std::uint8_t raw[76];
  std::memcpy(raw, &c.tm, 52);
  std::memcpy(raw + 52, &c.box, 24);
  out.BeginChunk(id);
  out.Write(raw, bytes, nullptr);
  out.EndChunk();
}

void ExpectContext(const ModContext* mc, const ContextBytes& c) {
  ASSERT_NE(mc, nullptr);
  ASSERT_NE(mc->tm, nullptr);
  ASSERT_NE(mc->box, nullptr);
  EXPECT_EQ(std::memcmp(mc->tm, &c.tm, sizeof(Matrix3)), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mc->box->pmin[i], c.box.pmin[i]);
    EXPECT_EQ(mc->box->pmax[i], c.box.pmax[i]);
  }
}

class ModifierKeepingTest : public HostFixture {};

TEST_F(ModifierKeepingTest, SecondContextChunkReplacesTheFirst) {
  host::ChunkWriter out;
  WriteContextChunk(out, REFANIM_MOD_CHUNK_CONTEXT, MakeContext(1));
  WriteContextChunk(out, REFANIM_MOD_CHUNK_CONTEXT, MakeContext(20));
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  auto* record = new RefAnimMod;
  ASSERT_EQ(record->Load(&in), IO_OK);
  ExpectContext(record->GetContextCopy(), MakeContext(20));
  record->MaybeAutoDelete();
}

struct ShortCase {
  const char* name;
  ULONG bytes;
  IOResult result;
};

class ContextChunkLengthTest : public ModifierKeepingTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ContextChunkLengthTest, ShortChunkIsALoadError) {
  host::ChunkWriter out;
  WriteContextChunk(out, REFANIM_MOD_CHUNK_CONTEXT, MakeContext(3), GetParam().bytes);
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  auto* record = new RefAnimMod;
  EXPECT_EQ(record->Load(&in), GetParam().result);
  record->MaybeAutoDelete();
}

INSTANTIATE_TEST_SUITE_P(Lengths, ContextChunkLengthTest,
                         ::testing::Values(ShortCase{"Whole", 76, IO_OK}, ShortCase{"NoBox", 52, IO_ERROR},
                                           ShortCase{"BoxCut", 75, IO_ERROR}, ShortCase{"Empty", 0, IO_ERROR}),
                         [](const ::testing::TestParamInfo<ShortCase>& info) { return info.param.name; });

// Both families write their copy after the base chunks and read it back
// whole; a record that never kept anything writes no copy.
TEST_F(ModifierKeepingTest, ContextCopySurvivesSaveAndLoad) {
  for (bool withRefs : {false, true}) {
    SCOPED_TRACE(withRefs ? "RefAnimWithRefsMod" : "RefAnimMod");
    host::ChunkWriter seed;
    WriteContextChunk(seed, withRefs ? REFANIM_WITHREFSMOD_CHUNK_CONTEXT : REFANIM_MOD_CHUNK_CONTEXT, MakeContext(7));
    std::vector<std::uint8_t> seedBytes = seed.Bytes();
    RefAnim* first = withRefs ? static_cast<RefAnim*>(new RefAnimWithRefsMod) : new RefAnimMod;
    RefAnim* second = withRefs ? static_cast<RefAnim*>(new RefAnimWithRefsMod) : new RefAnimMod;
    RefAnim* fresh = withRefs ? static_cast<RefAnim*>(new RefAnimWithRefsMod) : new RefAnimMod;
    if (withRefs) {
      // The chunk sits beside the base chunks of a watching record.
      host::ChunkWriter wrapped;
      wrapped.BeginChunk(REFANIM_CHUNK_BASE);
      wrapped.EndChunk();
      WriteContextChunk(wrapped, REFANIM_WITHREFSMOD_CHUNK_CONTEXT, MakeContext(7));
      seedBytes = wrapped.Bytes();
    }
    host::ChunkReader seedIn(seedBytes.data(), 0, seedBytes.size());
    ASSERT_EQ(first->Load(&seedIn), IO_OK);
    host::ChunkWriter out;
    ASSERT_EQ(first->Save(&out), IO_OK);
    std::vector<std::uint8_t> bytes = out.Bytes();
    host::ChunkReader in(bytes.data(), 0, bytes.size());
    ASSERT_EQ(second->Load(&in), IO_OK);
    ModContext* copy = withRefs ? static_cast<RefAnimWithRefsMod*>(second)->GetContextCopy()
                                : static_cast<RefAnimMod*>(second)->GetContextCopy();
    ExpectContext(copy, MakeContext(7));
    host::ChunkWriter none;
    ASSERT_EQ(fresh->Save(&none), IO_OK);
    std::vector<std::uint8_t> noneBytes = none.Bytes();
    const USHORT id = withRefs ? REFANIM_WITHREFSMOD_CHUNK_CONTEXT : REFANIM_MOD_CHUNK_CONTEXT;
    bool found = false;
    for (size_t i = 0; i + 1 < noneBytes.size(); ++i) found = found || (noneBytes[i] | (noneBytes[i + 1] << 8)) == id;
    EXPECT_FALSE(found);
    for (RefAnim* r : {first, second, fresh}) r->MaybeAutoDelete();
  }
}

TEST_F(ModifierKeepingTest, LocDepAloneIsIgnoredBySetFlag) {
  auto* record = new RefAnimMod;
  record->SetFlag(REFANIM_LOCDEP, TRUE, FALSE);
  EXPECT_EQ(record->GetFlags(), 0);
  record->SetFlag(REFANIM_LOCDEP | REFANIM_MODIFIED, TRUE, FALSE);
  EXPECT_EQ(record->GetFlags(), REFANIM_LOCDEP | REFANIM_MODIFIED);
  record->SetFlag(REFANIM_LOCDEP, FALSE, FALSE);
  EXPECT_EQ(record->GetFlags(), REFANIM_LOCDEP | REFANIM_MODIFIED);
  record->MaybeAutoDelete();
}

// Pre-save collects that never see their post-save (a failed save) leave
// one registration, and the record takes it with it when it goes: a later
// post-save notification finds no record behind it.
TEST_F(ModifierKeepingTest, PostSaveHandlerIsRegisteredOnceAndLeavesWithItsRecord) {
  auto* mod = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, EDIT_POLY_MOD_CLASS_ID));
  auto* record = new RefAnimPointMod;
  record->SetAnim(mod);
  record->SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record->Collect(nullptr);
    record->Collect(nullptr);
  }
  record->MaybeAutoDelete();
  BroadcastNotification(NOTIFY_FILE_POST_SAVE);
  SUCCEED();
}

}  // namespace
