// The older parameter block's record as a user meets it: values of a
// referenced object's older block set by hand are recorded one entry per
// parameter (ints and bools kept as floats, the stored format), undo takes
// values and entries back, save and open keep every entry, and a reload
// writes them into the fresh block while the rest follows the file.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "ChunkStream.h"
#include "ParamBlockTestScene.h"
#include "core/ClassDescriptors.h"
#include "module/DllEntry.h"
#include "refanim/KindClassifier.h"

namespace {

using namespace testsupport;
using pbtest::FlagMap;
using pbtest::ParamBlockScene;

class RefAnimPblockTest : public ParamBlockScene {
 protected:
  // This is the record attached to the object's older parameter block.
  RefAnimPblock* OldRecord() const { return RecordOf<RefAnimPblock>(OldBlock()); }
  // This gives the entries' parameter indices in the order they were recorded.
  static std::vector<int> Indices(RefAnimPblock* record) {
    std::vector<int> out;
    for (const PblockParam& e : record->Entries()) out.push_back(e.index);
    return out;
  }
};

TEST_F(RefAnimPblockTest, ValuesSetByHandComeBackAfterSaveOpenAndReload) {
  // The file sets op_bool to 1, so the user's 0 later is a real change.
  WriteSource([](SampleObject* object) { object->OldBlock()->SetValue(op_bool, 0, 1); });
  ReferenceSource();
  RefAnimPblock* record = OldRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetKind(), REFANIM_KIND_PBLOCK);

  UserEdit([&] { OldBlock()->SetValue(op_int, 0, 7); });
  UserEdit([&] { OldBlock()->SetValue(op_bool, 0, 0); });
  UserEdit([&] { OldBlock()->SetValue(op_color, 0, Color{0.25f, 0.5f, 1.0f}); });
  UserEdit([&] { OldBlock()->SetValue(op_point3, 0, Point3(1, 2, 3)); });
  const FlagMap edited = BaselineWith({{kOldBlock, REFANIM_MODIFIED}});
  EXPECT_EQ(Flags(), edited);
  // There is one entry per edited parameter, in edit order, each indexed by its parameter id.
  EXPECT_EQ(Indices(record), (std::vector<int>{op_int, op_bool, op_color, op_point3}));
  // The int 7 and the bool 0 are kept as floats in the first value slot.
  EXPECT_FLOAT_EQ(record->Entries()[0].value[0], 7.0f);
  EXPECT_FLOAT_EQ(record->Entries()[1].value[0], 0.0f);

  SaveAndOpen();
  EXPECT_EQ(Flags(), edited);
  record = OldRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Indices(record), (std::vector<int>{op_int, op_bool, op_color, op_point3}));

  // The changed file sets op_bool back to 1 and sets op_float to 5.5. After the reload the user's
  // 0 wins, and the unedited op_float takes the file's 5.5.
  WriteSource([](SampleObject* object) {
    object->OldBlock()->SetValue(op_bool, 0, 1);
    object->OldBlock()->SetValue(op_float, 0, 5.5f);
  });
  Reload();
  EXPECT_EQ(OldBlock()->GetInt(op_int), 7);
  EXPECT_EQ(OldBlock()->GetInt(op_bool), 0);
  Color c = OldBlock()->GetColor(op_color);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(OldBlock()->GetPoint3(op_point3).z, 3.0f);
  EXPECT_FLOAT_EQ(OldBlock()->GetFloat(op_float), 5.5f);
  EXPECT_EQ(Flags(), edited);
  EXPECT_EQ(OldRecord(), record);
}

TEST_F(RefAnimPblockTest, UndoPutsTheFirstValueBackThenRemovesTheEntry) {
  WriteSource();
  ReferenceSource();
  RefAnimPblock* record = OldRecord();
  UserEdit([&] { OldBlock()->SetValue(op_float, 0, 2.0f); });
  UserEdit([&] { OldBlock()->SetValue(op_float, 0, 3.0f); });
  ASSERT_EQ(record->Entries().size(), 1u);
  EXPECT_FLOAT_EQ(record->Entries()[0].value[0], 3.0f);
  // The first undo restores 2.0 in the same entry; the second removes the entry and the block's
  // mark.
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(record->Entries().size(), 1u);
  EXPECT_FLOAT_EQ(record->Entries()[0].value[0], 2.0f);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(record->Entries().empty());
  EXPECT_EQ(Flags(), baseline_);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(record->Entries().size(), 1u);
  EXPECT_FLOAT_EQ(record->Entries()[0].value[0], 3.0f);
  EXPECT_EQ(Flags(), BaselineWith({{kOldBlock, REFANIM_MODIFIED}}));
}

TEST_F(RefAnimPblockTest, AnimatedParameterAndOwnOperationsAreNotRecorded) {
  WriteSource([](SampleObject* object) {
    object->OldBlock()->SetController(
        op_float, static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID)));
  });
  ReferenceSource();
  UserEdit([&] { OldBlock()->SetValue(op_float, 0, 4.0f); });
  EXPECT_TRUE(OldRecord()->Entries().empty());
  {
    // A set during the presave phase is not recorded either.
    OperationPhaseScope save(VT_PHASE_PRESAVE);
    OldBlock()->SetValue(op_int, 0, 3);
  }
  EXPECT_TRUE(OldRecord()->Entries().empty());
}

// Ints are stored as float32 (the stored file format): beyond 2^24 they
// come back as the nearest single-precision value.
struct IntCase {
  int set;
  int back;
};

class PblockIntStorageTest : public RefAnimPblockTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(PblockIntStorageTest, IntComesBackThroughItsFloatStorage) {
  WriteSource();
  ReferenceSource();
  UserEdit([&] { OldBlock()->SetValue(op_int, 0, GetParam().set); });
  WriteSource();
  Reload();
  EXPECT_EQ(OldBlock()->GetInt(op_int), GetParam().back);
}

// A float32 holds 24 bits of mantissa: 16777217 (2^24+1) comes back as 16777216, while 2147483520
// (2^31-128) is a multiple of the spacing 128 and returns exactly.
INSTANTIATE_TEST_SUITE_P(Ints, PblockIntStorageTest,
                         ::testing::Values(IntCase{7, 7}, IntCase{-7, -7}, IntCase{16777216, 16777216},
                                           IntCase{16777217, 16777216}, IntCase{2147483520, 2147483520}),
                         testsupport::CaseNamesBy([](const IntCase& c) {
                           return testsupport::CaseName("Set", c.set);
                         }));

// Chunks of a record as bytes, for the loader tests.
std::vector<std::uint8_t> Saved(ReferenceTarget* record) {
  // The record is written inside chunk 1, so that LoadInto can open that chunk before calling
  // Load.
  host::ChunkWriter writer;
  writer.BeginChunk(1);
  EXPECT_EQ(record->Save(&writer), IO_OK);
  writer.EndChunk();
  return writer.Bytes();
}

// If the outer chunk cannot be opened, the result is IO_ERROR and Load is never called.
IOResult LoadInto(ReferenceTarget* record, const std::vector<std::uint8_t>& bytes) {
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  if (reader.OpenChunk() != IO_OK) return IO_ERROR;
  IOResult res = record->Load(&reader);
  reader.CloseChunk();
  return res;
}

TEST_F(RefAnimPblockTest, EntriesRoundTripByteForByteAndBadCountsAreRefused) {
  auto* record = new RefAnimPblock;
  record->Entries().push_back(PblockParam{3, {1.5f, -2.0f, 16777216.0f}});
  record->Entries().push_back(PblockParam{0, {7.0f, 0, 0}});
  std::vector<std::uint8_t> bytes = Saved(record);
  auto* loaded = static_cast<RefAnimPblock*>(LibClassDesc(8)->Create(TRUE));
  ASSERT_EQ(LoadInto(loaded, bytes), IO_OK);
  ASSERT_EQ(loaded->Entries().size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(std::memcmp(&loaded->Entries()[i], &record->Entries()[i], sizeof(PblockParam)), 0);

  // A negative entry count is damage: the load fails and keeps no entry.
  host::ChunkWriter writer;
  writer.BeginChunk(1);
  int negative = -5;
  ULONG n = 0;
  // The count chunk holds -5, which Load must refuse.
  writer.BeginChunk(REFANIM_PBLOCK_CHUNK_COUNT);
  writer.Write(&negative, sizeof negative, &n);
  writer.EndChunk();
  writer.EndChunk();
  auto* damaged = new RefAnimPblock;
  EXPECT_EQ(LoadInto(damaged, writer.Bytes()), IO_ERROR);
  EXPECT_TRUE(damaged->Entries().empty());
  // Each of the three records made by this test is released.
  for (RefAnimPblock* r : {record, loaded, damaged}) r->MaybeAutoDelete();
}

}  // namespace
