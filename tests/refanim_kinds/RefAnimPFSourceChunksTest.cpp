// A Particle Flow record's scene chunks: every field saved comes back, and
// a damaged count or entry fails the load without keeping half a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ChunkStream.h"
#include "module/DllEntry.h"
#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

using pftest::ParticleFlowScene;

// NewLoaded casts whatever the class descriptor at this index creates to RefAnimPFSource, so this
// index must stay on that record's descriptor.
constexpr int kSourceRegistryIndex = 22;

// Wraps the record's own chunks in an outer chunk with id 1, so that LoadInto can open exactly one
// chunk before handing the reader to Load. A failed Save is flagged, but the bytes are still
// returned.
std::vector<std::uint8_t> Saved(ReferenceTarget* record) {
  host::ChunkWriter writer;
  writer.BeginChunk(1);
  EXPECT_EQ(record->Save(&writer), IO_OK);
  writer.EndChunk();
  return writer.Bytes();
}

// The reader spans the whole buffer from offset 0. If the outer chunk cannot be opened, Load is
// never called. The chunk is closed after Load whatever Load returned.
IOResult LoadInto(ReferenceTarget* record, const std::vector<std::uint8_t>& bytes) {
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  if (reader.OpenChunk() != IO_OK) return IO_ERROR;
  IOResult res = record->Load(&reader);
  reader.CloseChunk();
  return res;
}

// Each record made here belongs to the test, which releases it with MaybeAutoDelete.
RefAnimPFSource* NewLoaded() { return static_cast<RefAnimPFSource*>(LibClassDesc(kSourceRegistryIndex)->Create(TRUE)); }

class PFSourceChunksTest : public ParticleFlowScene {};

// The script gives Event01 one toggled and one added entry and Source01 one deleted connection.
// Each record is then saved, loaded into a fresh record and compared with the original table by
// table.
TEST_F(PFSourceChunksTest, EveryTableComesBackFromTheChunks) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\nref.PersistRef = true\n" +
      L"pfSetActionActive $Event01 3 false\n"
      L"pfInsertAction $Event01 (pfOperator name:\"Mine\") 1\n"
      L"pfSetActionActive $Event01 1 false\n"
      L"pfWireEvent $Source01 (pfEvent name:\"MyEvent\")\n"
      L"pfUnwireEvent $Source01 2\n");
  for (const MCHAR* name : {L"Event01", L"Source01"}) {
    SCOPED_TRACE(WStr(name).ToUTF8());
    auto* record = RecordOf<RefAnimPFSource>(name);
    ASSERT_NE(record, nullptr);
    RefAnimPFSource* loaded = NewLoaded();
    ASSERT_EQ(LoadInto(loaded, Saved(record)), IO_OK);
    EXPECT_EQ(loaded->GetKind(), record->GetKind());
    EXPECT_EQ(loaded->GetFlags(), record->GetFlags());
    EXPECT_EQ(loaded->GetPathByNumber().Count(), record->GetPathByNumber().Count());
    const PFActionTables& a = record->Tables();
    const PFActionTables& b = loaded->Tables();
    ASSERT_EQ(b.toggled.size(), a.toggled.size());
    for (size_t i = 0; i < a.toggled.size(); ++i) {
      EXPECT_EQ(b.toggled[i]->name, a.toggled[i]->name);
      EXPECT_EQ(b.toggled[i]->index, a.toggled[i]->index);
      EXPECT_EQ(b.toggled[i]->active, a.toggled[i]->active);
    }
    ASSERT_EQ(b.added.size(), a.added.size());
    for (size_t i = 0; i < a.added.size(); ++i) {
      EXPECT_EQ(b.added[i]->index, a.added[i]->index);
      EXPECT_EQ(b.added[i]->active, a.added[i]->active);
    }
    ASSERT_EQ(b.monitored.size(), a.monitored.size());
    for (size_t i = 0; i < a.monitored.size(); ++i) {
      EXPECT_EQ(b.monitored[i]->active, a.monitored[i]->active);
      // Monitored entries point into the record's own added and toggled tables, so the two records
      // can only agree on each target's position in its table, not on the pointer.
      EXPECT_EQ(b.PositionOf(b.monitored[i]->added), a.PositionOf(a.monitored[i]->added));
      EXPECT_EQ(b.PositionOf(b.monitored[i]->toggled), a.PositionOf(a.monitored[i]->toggled));
    }
    EXPECT_EQ(loaded->AddedConnections().size(), record->AddedConnections().size());
    ASSERT_EQ(loaded->DeletedConns().size(), record->DeletedConns().size());
    for (size_t i = 0; i < record->DeletedConns().size(); ++i) {
      EXPECT_EQ(loaded->DeletedConns()[i]->name, record->DeletedConns()[i]->name);
      EXPECT_EQ(loaded->DeletedConns()[i]->index, record->DeletedConns()[i]->index);
    }
    // The node references come back as the references after the tables.
    EXPECT_EQ(loaded->NumRefs(), record->NumRefs());
    // Releases the fresh record before the next name in the loop.
    loaded->MaybeAutoDelete();
  }
  // Makes sure the round trip compared filled tables rather than two empty ones.
  auto* event = RecordOf<RefAnimPFSource>(L"Event01");
  EXPECT_EQ(event->Tables().toggled.size(), 1u);
  EXPECT_EQ(event->Tables().added.size(), 1u);
  EXPECT_EQ(RecordOf<RefAnimPFSource>(L"Source01")->DeletedConns().size(), 1u);
}

// chunk is the id of the count chunk written inside the outer chunk, and count is the value
// written into it.
struct DamageCase {
  const char* name;
  USHORT chunk;
  int count;
};

class PFSourceDamagedCountTest : public ::testing::TestWithParam<DamageCase> {};

// Counts from a file size tables: a negative or an absurd one is damage.
TEST_P(PFSourceDamagedCountTest, IsRefusedAndLeavesNoTable) {
  const DamageCase& c = GetParam();
  host::ChunkWriter writer;
  ULONG n = 0;
  writer.BeginChunk(1);
  // A valid toggled entry first: the failed load must drop it too.
  writer.BeginChunk(44);
  writer.BeginChunk(0);
  writer.WriteWString(L"Speed01");
  writer.EndChunk();
  writer.BeginChunk(1);
  const int entry[2] = {1, 0};
  writer.Write(entry, sizeof entry, &n);
  writer.EndChunk();
  writer.EndChunk();
  // The damaged count comes after the valid entry, so the load has already stored that entry when
  // it meets the count.
  writer.BeginChunk(c.chunk);
  writer.Write(&c.count, sizeof c.count, &n);
  writer.EndChunk();
  writer.EndChunk();
  RefAnimPFSource* record = NewLoaded();
  EXPECT_EQ(LoadInto(record, writer.Bytes()), IO_ERROR);
  EXPECT_TRUE(record->Tables().toggled.empty());
  EXPECT_TRUE(record->AddedConnections().empty());
  // A fresh record holds two references; any more would mean slots were left behind by the failed
  // load.
  EXPECT_EQ(record->NumRefs(), 2);
  record->MaybeAutoDelete();
}

// Each instance is named after its case, so a failure names the count that got through.
INSTANTIATE_TEST_SUITE_P(Counts, PFSourceDamagedCountTest,
                         ::testing::Values(DamageCase{"toggledNegative", 43, -1}, DamageCase{"addedNegative", 45, -1},
                                           DamageCase{"connectionsNegative", 47, -3},
                                           DamageCase{"connectionsHuge", 47, 0x7fffffff},
                                           DamageCase{"deletedHuge", 48, 0x40000000},
                                           DamageCase{"monitoredNegative", 52, -2}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The largest count a file may give is taken; one past it is refused.
TEST(PFSourceCountLimitTest, LastAcceptedCountAndFirstRefused) {
  // A count accepted in chunk 47 adds that many reference slots: 65536 gives 2 + 65536 = 65538
  // references. The refused 65537 must leave the record at 2.
  for (int count : {65536, 65537}) {
    host::ChunkWriter writer;
    ULONG n = 0;
    writer.BeginChunk(1);
    writer.BeginChunk(47);
    writer.Write(&count, sizeof count, &n);
    writer.EndChunk();
    writer.EndChunk();
    RefAnimPFSource* record = NewLoaded();
    EXPECT_EQ(LoadInto(record, writer.Bytes()), count == 65536 ? IO_OK : IO_ERROR) << count;
    EXPECT_EQ(record->NumRefs(), count == 65536 ? 2 + count : 2) << count;
    record->MaybeAutoDelete();
  }
}

// An entry cut short (its second sub-chunk missing) fails the load.
TEST(PFSourceTruncatedEntryTest, IsRefused) {
  host::ChunkWriter writer;
  writer.BeginChunk(1);
  // Chunk 49 holds only its name sub-chunk, so the load has to fail, and the record must not keep
  // a half-read entry in DeletedConns.
  writer.BeginChunk(49);
  writer.BeginChunk(0);
  writer.WriteWString(L"Event02");
  writer.EndChunk();
  writer.EndChunk();
  writer.EndChunk();
  RefAnimPFSource* record = NewLoaded();
  EXPECT_EQ(LoadInto(record, writer.Bytes()), IO_ERROR);
  EXPECT_TRUE(record->DeletedConns().empty());
  record->MaybeAutoDelete();
}

}  // namespace
