// The value records and the tables of a parameter block 2 record as scene
// files hold them: a record finds its parameter by name, a bitmap record
// without a bitmap saves, loads and applies as "no bitmap", and damaged
// tables (a count below zero or beyond the records present, a value record
// among the table sizes) are refused without keeping anything of them.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "ChunkStream.h"
#include "ConfigurableClass.h"
#include "Mtl.h"
#include "ParamBlockTestScene.h"
#include "RemapDir.h"
#include "module/DllEntry.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"

namespace {

using namespace testsupport;

class Pblock2ParamTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    SampleObject::Register();
    object_ = new SampleObject(FALSE);
    node_ = GetCOREInterface()->CreateObjectNode(object_, L"Sample01");
  }
  IParamBlock2* Block() { return object_->GetParamBlock(0); }

  template <class Fn>
  static std::vector<std::uint8_t> Write(Fn fn) {
    host::ChunkWriter writer;
    writer.BeginChunk(1);
    EXPECT_EQ(fn(static_cast<ISave*>(&writer)), IO_OK);
    writer.EndChunk();
    return writer.Bytes();
  }
  template <class Fn>
  static IOResult Read(const std::vector<std::uint8_t>& bytes, Fn fn) {
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    if (reader.OpenChunk() != IO_OK) return IO_ERROR;
    IOResult res = fn(static_cast<ILoad*>(&reader));
    reader.CloseChunk();
    return res;
  }

  SampleObject* object_ = nullptr;
  INode* node_ = nullptr;
};

TEST_F(Pblock2ParamTest, BitmapRecordWithoutBitmapSavesLoadsClonesAndAppliesAsNone) {
  BitmapParam record;
  record.Init(sp_bitmap, 0, Block());
  EXPECT_EQ(record.GetBitmap(), nullptr);
  std::vector<std::uint8_t> bytes = Write([&](ISave* s) { return record.Save(s); });
  BitmapParam loaded;
  loaded.SetBitmap(new PBBitmap);  // replaced by the file's "none"
  ASSERT_EQ(Read(bytes, [&](ILoad* l) { return loaded.Load(l); }), IO_OK);
  EXPECT_EQ(loaded.GetBitmap(), nullptr);
  EXPECT_EQ(loaded.GetName(), WStr(L"image"));
  std::unique_ptr<Pblock2Param> copy(loaded.Clone());
  EXPECT_EQ(static_cast<BitmapParam*>(copy.get())->GetBitmap(), nullptr);

  // Applying none takes the block's bitmap away (the recorded choice is
  // "no image") and leaves the record resolved.
  BitmapInfo info(L"theirs.png");
  Block()->SetValue(sp_bitmap, 0, new PBBitmap(info));
  loaded.Apply(Block());
  EXPECT_EQ(Block()->GetBitmap(sp_bitmap), nullptr);
  EXPECT_EQ(loaded.GetParamID(), sp_bitmap);

  // A bitmap round-trips with its whole description.
  Block()->SetValue(sp_bitmap, 0, new PBBitmap(info));
  BitmapParam full;
  full.Init(sp_bitmap, 0, Block());
  std::vector<std::uint8_t> fullBytes = Write([&](ISave* s) { return full.Save(s); });
  BitmapParam back;
  ASSERT_EQ(Read(fullBytes, [&](ILoad* l) { return back.Load(l); }), IO_OK);
  ASSERT_NE(back.GetBitmap(), nullptr);
  EXPECT_TRUE(back.GetBitmap()->bi == Block()->GetBitmap(sp_bitmap)->bi);
}

TEST_F(Pblock2ParamTest, RecordFindsItsParameterByNameAndGivesUpOutsideATable) {
  FloatParam record;
  record.Init(sp_float, 0, Block());
  record.value = 6.0f;
  // An id that another parameter has now: found again by name.
  record.SetParamID(sp_angle);
  record.Apply(Block());
  EXPECT_EQ(record.GetParamID(), sp_float);
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_float), 6.0f);

  // A tab index beyond the table: not written, unresolved.
  FloatParam element;
  element.Init(sp_floats, 1, Block());
  element.SetTabIndex(3);
  element.value = 1.0f;
  element.Apply(Block());
  EXPECT_EQ(element.GetParamID(), -1);

  // A name the block does not have: unresolved, tried again later.
  FloatParam gone;
  gone.SetName(L"vanished");
  gone.SetParamID(sp_float);
  gone.Apply(Block());
  EXPECT_EQ(gone.GetParamID(), -1);
}

// A parameter without an internal name answers to "unnamed" (the first
// such one); one whose definition is read-only is never written, even when
// its name matches.
TEST_F(Pblock2ParamTest, UnnamedParameterAnswersToUnnamedAndReadOnlyOneIsNotWritten) {
  ParamBlockDesc2 desc;
  // A float parameter; a null name leaves the internal name unset.
  auto addFloat = [&desc](ParamID id, const wchar_t* name, decltype(ParamDef::flags) flags = 0) {
    ParamDef def;
    def.ID = id;
    if (name) def.SetIntName(name);
    def.type = TYPE_FLOAT;
    def.flags = flags;
    return desc.AddParam(def);
  };
  ASSERT_TRUE(addFloat(4, L"amount"));
  ASSERT_TRUE(addFloat(5, nullptr));
  ASSERT_TRUE(addFloat(6, L""));
  ASSERT_TRUE(addFloat(7, L"locked", PB2PARAM_READ_ONLY_FLAG));
  IParamBlock2* block = CreateParameterBlock2(&desc, nullptr);

  FloatParam record;
  record.SetName(L"unnamed");
  record.SetParamID(4);  // the id of a named parameter: not trusted
  record.value = 2.5f;
  record.Apply(block);
  EXPECT_EQ(record.GetParamID(), 5);
  EXPECT_FLOAT_EQ(block->GetFloat(5), 2.5f);
  EXPECT_FLOAT_EQ(block->GetFloat(4), 0.0f);

  // The empty name at the stored id reads "unnamed" too: trusted as it is.
  FloatParam second;
  second.SetName(L"unnamed");
  second.SetParamID(6);
  second.value = 3.5f;
  second.Apply(block);
  EXPECT_EQ(second.GetParamID(), 6);
  EXPECT_FLOAT_EQ(block->GetFloat(6), 3.5f);

  FloatParam frozen;
  frozen.SetName(L"locked");
  frozen.SetParamID(7);
  frozen.value = 4.5f;
  frozen.Apply(block);
  EXPECT_EQ(frozen.GetParamID(), -1);
  EXPECT_FLOAT_EQ(block->GetFloat(7), 0.0f);
  block->DeleteMe();  // before its description goes
}

TEST_F(Pblock2ParamTest, ValueDrivenByAControllerWithSubAnimsIsLeftToIt) {
  // A controller without sub-anims: the value is written through it.
  ASSERT_TRUE(Block()->SetController(
      sp_float, 0, static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID))));
  FloatParam record;
  record.Init(sp_float, 0, Block());
  record.value = 9.0f;
  record.Apply(Block());
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_float), 9.0f);
  EXPECT_EQ(record.GetParamID(), sp_float);

  // One with sub-anims drives the value itself: nothing is written and the
  // record becomes unresolved.
  host::ConfigurableClassSpec spec;
  spec.superClassID = CTRL_FLOAT_CLASS_ID;
  spec.classID = Class_ID(0x7e5ac0f1, 0x1);
  spec.className = L"LimitedFloat";
  spec.numRefs = 1;
  spec.subAnims = {{L"Limit", 0}};
  auto* limited = static_cast<Control*>(host::CreateConfigurable(spec));
  ASSERT_TRUE(Block()->SetController(sp_angle, 0, limited));
  FloatParam turn;
  turn.Init(sp_angle, 0, Block());
  turn.value = turn.value + 5.0f;
  turn.Apply(Block());
  EXPECT_EQ(turn.GetParamID(), -1);
  EXPECT_NE(Block()->GetFloat(sp_angle), turn.value);
}

TEST_F(Pblock2ParamTest, TableSizesHoldOnlyTableSizeRecords) {
  // A file whose size table holds a value record.
  RefAnimPblock2::ParamTable table{new FloatParam};
  table[0]->SetName(L"size");
  std::vector<std::uint8_t> bytes = Write([&](ISave* s) {
    s->BeginChunk(REFANIM_PBLOCK2_CHUNK_TAB_PARAMS);
    IOResult res = RefAnimPblock2::SaveParamTable(s, table);
    s->EndChunk();
    return res;
  });
  delete table[0];
  auto* record = new RefAnimPblock2;
  EXPECT_EQ(Read(bytes, [&](ILoad* l) { return record->Load(l); }), IO_ERROR);
  EXPECT_TRUE(record->GetTabParams().empty());
  record->MaybeAutoDelete();
}

struct CountCase {
  const char* what;
  int count;
  int records;
};

class Pblock2TableCountTest : public Pblock2ParamTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Pblock2TableCountTest, CountThatDoesNotMatchTheRecordsIsRefused) {
  const CountCase& c = GetParam();
  std::vector<std::uint8_t> bytes = Write([&](ISave* s) {
    s->BeginChunk(REFANIM_PBLOCK2_CHUNK_PARAMS);
    ULONG n = 0;
    s->BeginChunk(REFANIM_PBLOCK2_TABLE_COUNT);
    s->Write(&c.count, sizeof c.count, &n);
    s->EndChunk();
    IntParam value;
    value.SetName(L"segments");
    for (int i = 0; i < c.records; ++i) {
      int type = PB2PARAM_TYPE_INT;
      s->BeginChunk(REFANIM_PBLOCK2_TABLE_TYPE);
      s->Write(&type, sizeof type, &n);
      s->EndChunk();
      s->BeginChunk(REFANIM_PBLOCK2_TABLE_RECORD);
      value.Save(s);
      s->EndChunk();
    }
    s->EndChunk();
    return IO_OK;
  });
  auto* record = new RefAnimPblock2;
  IOResult res = Read(bytes, [&](ILoad* l) { return record->Load(l); });
  if (c.count >= 0 && c.count <= c.records) {
    EXPECT_EQ(res, IO_OK);
    EXPECT_EQ(record->GetParams().size(), static_cast<size_t>(c.count));
  } else {
    EXPECT_EQ(res, IO_ERROR);
    EXPECT_TRUE(record->GetParams().empty());
  }
  record->MaybeAutoDelete();
}

INSTANTIATE_TEST_SUITE_P(Counts, Pblock2TableCountTest,
                         ::testing::Values(CountCase{"Negative", -1, 0}, CountCase{"Zero", 0, 0},
                                           CountCase{"Exact", 2, 2}, CountCase{"OneMore", 3, 2},
                                           CountCase{"Huge", 0x7fffffff, 1}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.what); });

TEST_F(Pblock2ParamTest, RecordKeepsBothTablesItsVariantAndHoldFlagThroughAFile) {
  auto* record = static_cast<RefAnimPblock2*>(CreateRefAnimOfKind(REFANIM_KIND_PBLOCK2_OBJECT));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetKind(), REFANIM_KIND_PBLOCK2_OBJECT);
  record->ReplaceReference(0, Block());
  Block()->SetValue(sp_string, 0, L"x");
  Block()->SetValue(sp_point2, 0, Point2(1, 2));
  record->RecordParamValue(sp_string, 0);
  record->RecordParamValue(sp_point2, 0);
  std::vector<std::uint8_t> bytes = Write([&](ISave* s) { return record->Save(s); });
  auto* loaded = static_cast<RefAnimPblock2*>(static_cast<Animatable*>(LibClassDesc(9)->Create(TRUE)));
  ASSERT_EQ(Read(bytes, [&](ILoad* l) { return loaded->Load(l); }), IO_OK);
  EXPECT_EQ(loaded->GetKind(), REFANIM_KIND_PBLOCK2_OBJECT);
  ASSERT_EQ(loaded->GetParams().size(), 2u);
  EXPECT_EQ(static_cast<StringParam*>(loaded->GetParams()[0])->value, WStr(L"x"));
  EXPECT_FLOAT_EQ(static_cast<Point2Param*>(loaded->GetParams()[1])->value.y, 2.0f);
  // A loaded record has no snapshot until its block is set.
  EXPECT_TRUE(loaded->GetTabSizes().empty());
  loaded->ReplaceReference(0, Block());
  EXPECT_EQ(static_cast<int>(loaded->GetTabSizes().size()), Block()->NumParams());
  ASSERT_NE(loaded->GetRefSnapshot(Block()->IDtoIndex(sp_maps)), nullptr);
  record->MaybeAutoDelete();
  loaded->MaybeAutoDelete();
}

// A hold setting other than 0 and 1 in a file is read, answered and saved
// as it was.
TEST_F(Pblock2ParamTest, UnusualHoldValueFromAFileIsKeptThroughSaving) {
  const int unusual = 7;
  std::vector<std::uint8_t> bytes = Write([&](ISave* s) {
    ULONG written = 0;
    s->BeginChunk(REFANIM_PBLOCK2_CHUNK_HOLD);
    IOResult res = s->Write(&unusual, sizeof unusual, &written);
    s->EndChunk();
    return res;
  });
  auto* loaded = static_cast<RefAnimPblock2*>(static_cast<Animatable*>(LibClassDesc(9)->Create(TRUE)));
  ASSERT_EQ(Read(bytes, [&](ILoad* l) { return loaded->Load(l); }), IO_OK);
  EXPECT_EQ(loaded->GetHoldOverride(), unusual);
  EXPECT_EQ(loaded->GetKind(), REFANIM_KIND_PBLOCK2_OBJECT);
  std::vector<std::uint8_t> again = Write([&](ISave* s) { return loaded->Save(s); });
  auto* reloaded = static_cast<RefAnimPblock2*>(static_cast<Animatable*>(LibClassDesc(9)->Create(TRUE)));
  ASSERT_EQ(Read(again, [&](ILoad* l) { return reloaded->Load(l); }), IO_OK);
  EXPECT_EQ(reloaded->GetHoldOverride(), unusual);
  reloaded->SetHoldOverride(0);
  EXPECT_EQ(reloaded->GetHoldOverride(), 0);
  loaded->MaybeAutoDelete();
  reloaded->MaybeAutoDelete();
}

struct VariantCase {
  int kind;
  int cloneKind;
};

class Pblock2VariantTest : public Pblock2ParamTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Pblock2VariantTest, FactoryMakesEachVariantAndACloneIsThePlainOne) {
  RefAnim* record = CreateRefAnimOfKind(GetParam().kind);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ClassID(), REFANIM_PBLOCK2_CLASS_ID);
  EXPECT_EQ(record->GetKind(), GetParam().kind);
  EXPECT_EQ(record->GetTypeName(), WStr(L"RefAnimPblock2"));
  auto* copy = static_cast<RefAnim*>(CloneRefHierarchy(record));
  EXPECT_EQ(copy->GetKind(), GetParam().cloneKind);
  copy->MaybeAutoDelete();
  record->MaybeAutoDelete();
}

INSTANTIATE_TEST_SUITE_P(Kinds, Pblock2VariantTest,
                         ::testing::Values(VariantCase{REFANIM_KIND_PBLOCK2, REFANIM_KIND_PBLOCK2},
                                           VariantCase{REFANIM_KIND_PBLOCK2_OBJECT, REFANIM_KIND_PBLOCK2},
                                           VariantCase{REFANIM_KIND_PBLOCK2_VARIANT1, REFANIM_KIND_PBLOCK2},
                                           VariantCase{REFANIM_KIND_PBLOCK2_VARIANT2, REFANIM_KIND_PBLOCK2}),
                         testsupport::CaseNamesBy([](const VariantCase& c) {
                           return testsupport::CaseName("Kind", testsupport::Hex(static_cast<unsigned>(c.kind)));
                         }));

TEST_F(Pblock2ParamTest, ElementVariantRecordsTheChangedElementButNotTheTableSize) {
  auto* record = static_cast<RefAnimPblock2*>(CreateRefAnimOfKind(REFANIM_KIND_PBLOCK2_VARIANT2));
  record->ReplaceReference(0, Block());
  Block()->SetCount(sp_floats, 3);
  EXPECT_TRUE(record->GetTabParams().empty());
  EXPECT_TRUE(record->GetParams().empty());
  EXPECT_EQ(record->GetTabSizes()[static_cast<size_t>(Block()->IDtoIndex(sp_floats))], 3);
  Block()->SetValue(sp_floats, 0, 5.0f, 2);
  ASSERT_EQ(record->GetParams().size(), 1u);
  EXPECT_EQ(record->GetParams()[0]->GetTabIndex(), 2);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  // A map put into a new element only follows into the snapshot.
  Block()->SetCount(sp_maps, 2);
  auto* map = static_cast<ReferenceTarget*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID));
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    Block()->SetValue(sp_maps, 0, map, 1);
  }
  const std::vector<ReferenceTarget*>* maps = record->GetRefSnapshot(Block()->IDtoIndex(sp_maps));
  ASSERT_NE(maps, nullptr);
  ASSERT_EQ(maps->size(), 2u);
  EXPECT_EQ((*maps)[1], map);
  EXPECT_EQ(record->GetParams().size(), 1u);
  record->MaybeAutoDelete();
}

}  // namespace
