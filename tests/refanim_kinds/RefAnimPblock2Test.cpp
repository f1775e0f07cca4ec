// The parameter block 2 record as a user meets it: a referenced object's
// parameter set by hand (one case per value type), a table resized, a map
// parameter pointed at another map. Only the block's record is marked; undo
// and redo take the record's values back and forth with the flags; the
// scene saved and opened keeps them; after the file changed, a reload
// brings the user's edits back while what the user left alone follows the
// file, and an edited table element the file's table no longer has is left
// unresolved.
#include <gtest/gtest.h>

#include <cstring>

#include "MaxScript.h"
#include "ParamBlockTestScene.h"
#include "refanim/KindClassifier.h"
#include "tests/refanim/RefAnimTestSupport.h"

namespace {

using namespace testsupport;
using pbtest::FlagMap;
using pbtest::ParamBlockScene;

// A value of one parameter as bytes (strings and bitmaps as their text), so
// every type compares the same way.
std::string ValueOf(IParamBlock2* pb, ParamID id, int tab = 0) {
  // The lambda copies the object's raw bytes (sizeof v of them), so two values compare equal only
  // when every byte matches; a float gives 4 bytes, a Matrix3 its rows and its ident flags as
  // well.
  auto bytes = [](const auto& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  // Masking TYPE_TAB reads a table parameter with its element type; tab picks the element, and a
  // plain parameter is read with tab 0.
  switch (pb->GetParameterType(id) & ~TYPE_TAB) {
    // Angles are stored as floats, so both read through GetFloat.
    case TYPE_FLOAT:
    case TYPE_ANGLE:
      return bytes(pb->GetFloat(id, 0, tab));
    case TYPE_INT:
    // Bools are read as ints, the same as the Int case.
    case TYPE_BOOL:
      return bytes(pb->GetInt(id, 0, tab));
    // An RGBA colour reads as a Point3 of the same three floats.
    case TYPE_POINT3:
    case TYPE_RGBA:
      return bytes(pb->GetPoint3(id, 0, tab));
    case TYPE_POINT4:
    case TYPE_FRGBA:
      return bytes(pb->GetPoint4(id, 0, tab));
    case TYPE_MATRIX3:
      return bytes(pb->GetMatrix3(id, 0, tab));
    case TYPE_POINT2:
      return bytes(pb->GetPoint2(id, 0, tab));
    // Strings compare by their UTF-8 text, not by the pointer the block hands out.
    case TYPE_STRING:
      return WStr(pb->GetStr(id, 0, tab)).ToUTF8();
    case TYPE_BITMAP: {
      PBBitmap* bm = pb->GetBitmap(id, 0, tab);
      return bm ? WStr(bm->bi.Name()).ToUTF8() : std::string("<none>");
    }
    // Any other type gives an empty string, so a case of such a type fails the ASSERT_NE that
    // checks the edit changed the value.
    default:
      return {};
  }
}

// One value test: what names the case and its test, id and tab pick the parameter and element,
// typeCode is the type the record's entry must report, and set performs the user's edit.
struct ValueCase {
  const char* what;
  ParamID id;
  int tab;
  int typeCode;
  std::function<void(IParamBlock2*)> set;
};

// Axes x=(0,1,0), y=(-1,0,0) and z=(0,0,1) turn the frame about z, with the origin at (5,6,7); the
// ident flags are set outright because ValueOf compares them as bytes too.
Matrix3 UserFrame() {
  Matrix3 m(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(5, 6, 7));
  m.SetIdentFlags(0x5);
  return m;
}

// Types that share storage share a type code: Angle with Float, Bool with Int, Color with Point3,
// FRGBA with Point4. TableElement edits element 1 of sp_floats, so it never overlaps FileChange's
// element 0.
const ValueCase kValueCases[] = {
    {"Float", sp_float, 0, PB2PARAM_TYPE_FLOAT, [](IParamBlock2* pb) { pb->SetValue(sp_float, 0, 2.5f); }},
    {"Angle", sp_angle, 0, PB2PARAM_TYPE_FLOAT, [](IParamBlock2* pb) { pb->SetValue(sp_angle, 0, 0.75f); }},
    {"Int", sp_int, 0, PB2PARAM_TYPE_INT, [](IParamBlock2* pb) { pb->SetValue(sp_int, 0, 12); }},
    {"Bool", sp_bool, 0, PB2PARAM_TYPE_INT, [](IParamBlock2* pb) { pb->SetValue(sp_bool, 0, 1); }},
    {"Point3", sp_point3, 0, PB2PARAM_TYPE_POINT3,
     [](IParamBlock2* pb) { pb->SetValue(sp_point3, 0, Point3(1, -2, 3)); }},
    {"Color", sp_color, 0, PB2PARAM_TYPE_POINT3,
     [](IParamBlock2* pb) {
       pb->SetValue(sp_color, 0, Color{0.5f, 0.25f, 1});
     }},
    {"Point4", sp_point4, 0, PB2PARAM_TYPE_POINT4,
     [](IParamBlock2* pb) {
       pb->SetValue(sp_point4, 0, Point4{1, 2, 3, 4});
     }},
    {"FRGBA", sp_frgba, 0, PB2PARAM_TYPE_POINT4,
     [](IParamBlock2* pb) {
       pb->SetValue(sp_frgba, 0, Point4{0.1f, 0.2f, 0.3f, 0.4f});
     }},
    {"Matrix3", sp_matrix, 0, PB2PARAM_TYPE_MATRIX3, [](IParamBlock2* pb) { pb->SetValue(sp_matrix, 0, UserFrame()); }},
    {"String", sp_string, 0, PB2PARAM_TYPE_STRING, [](IParamBlock2* pb) { pb->SetValue(sp_string, 0, L"mine \"1\""); }},
    {"Bitmap", sp_bitmap, 0, PB2PARAM_TYPE_BITMAP,
     [](IParamBlock2* pb) {
       // The name is what ValueOf compares; the width and height are not part of that comparison.
       BitmapInfo info(L"maps/brick.png");
       info.SetWidth(64);
       info.SetHeight(32);
       pb->SetValue(sp_bitmap, 0, new PBBitmap(info));
     }},
    {"Point2", sp_point2, 0, PB2PARAM_TYPE_POINT2,
     [](IParamBlock2* pb) { pb->SetValue(sp_point2, 0, Point2(3, 0.5f)); }},
    {"TableElement", sp_floats, 1, PB2PARAM_TYPE_FLOAT, [](IParamBlock2* pb) { pb->SetValue(sp_floats, 0, 9.0f, 1); }},
};

// What the file changes between the user's save and the reload: a
// parameter no case edits.
void FileChange(SampleObject* object) { object->GetParamBlock(0)->SetValue(sp_floats, 0, 42.0f, 0); }

// Each ValueCase runs the full sequence on a scene built by ParamBlockScene.
class Pblock2ValueTest : public ParamBlockScene, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(Pblock2ValueTest, UserValueIsRecordedUndoneRedoneSavedAndComesBackOnReload) {
  const ValueCase& c = GetParam();
  // The master file is written and then referenced; baseline_ holds the flags right after
  // referencing, and the block starts with flag 0.
  WriteSource();
  ReferenceSource();
  RefAnimPblock2* record = BlockRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetKind(), REFANIM_KIND_PBLOCK2);
  EXPECT_EQ(baseline_.at(kBlock), 0);
  // This value is taken before the edit, for the undo and for the inequality check.
  const std::string fileValue = ValueOf(Block(), c.id, c.tab);

  // UserEdit makes the change one user step, which the theHold.Undo below takes back.
  UserEdit([&] { c.set(Block()); });
  const std::string userValue = ValueOf(Block(), c.id, c.tab);
  // A case whose edit left the value as the file had it could not tell undo, redo or reload apart.
  ASSERT_NE(userValue, fileValue);
  // Only the block's place gains REFANIM_MODIFIED; every other place keeps its baseline flags.
  const FlagMap edited = BaselineWith({{kBlock, REFANIM_MODIFIED}});
  EXPECT_EQ(Flags(), edited);
  // One edit gives exactly one entry; for TableElement that entry carries tab 1.
  ASSERT_EQ(record->GetParams().size(), 1u);
  Pblock2Param* value = record->GetParams()[0];
  EXPECT_EQ(value->GetType(), c.typeCode);
  EXPECT_EQ(value->GetParamID(), c.id);
  EXPECT_EQ(value->GetTabIndex(), c.tab);
  EXPECT_EQ(value->GetName(), WStr(Block()->GetParamDef(c.id).int_name));

  // Undo takes the record and the mark back, redo brings both.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ValueOf(Block(), c.id, c.tab), fileValue);
  EXPECT_EQ(Flags(), baseline_);
  // Undo removes the entry as well as the value and the mark.
  EXPECT_TRUE(record->GetParams().empty());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(ValueOf(Block(), c.id, c.tab), userValue);
  EXPECT_EQ(Flags(), edited);
  ASSERT_EQ(record->GetParams().size(), 1u);

  SaveAndOpen();
  EXPECT_EQ(Flags(), edited);
  // The open makes new objects, so the record is looked up again.
  record = BlockRecord();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetParams().size(), 1u);
  EXPECT_EQ(record->GetParams()[0]->GetType(), c.typeCode);
  EXPECT_EQ(ValueOf(Block(), c.id, c.tab), userValue);

  // The rewritten master sets element 0 of sp_floats to 42. After the reload the user's value
  // stays, and the untouched element follows the file.
  WriteSource(FileChange);
  Reload();
  EXPECT_EQ(ValueOf(Block(), c.id, c.tab), userValue);
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_floats, 0, 0), 42.0f);
  EXPECT_EQ(Flags(), edited);
  // The reload keeps the same record object; it does not build a new one.
  EXPECT_EQ(BlockRecord(), record);
  EXPECT_EQ(record->GetParams()[0]->GetParamID(), c.id);
}

// gtest prints a case by its name in failure messages.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

// The case name becomes part of the test name, so each what has no spaces.
INSTANTIATE_TEST_SUITE_P(ValueTypes, Pblock2ValueTest, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.what); });

class Pblock2RecordTest : public ParamBlockScene {};

// The user's value of a table element, after the file changed the table's
// size: an element still in the table is written again; one at the new
// size (one past the last entry, or entry 0 of an emptied table) is left
// unresolved, nothing is written and the reload goes on.
struct TableBoundCase {
  const char* name;
  int edited;       // the element the user set (the table has 2)
  int countInFile;  // the table's size in the changed file
  // Whether the user's 9.0 is written again and the entry keeps sp_floats as its id.
  bool applied;
};

void PrintTo(const TableBoundCase& c, std::ostream* os) { *os << c.name; }

class Pblock2TableBoundTest : public ParamBlockScene, public ::testing::WithParamInterface<TableBoundCase> {};

TEST_P(Pblock2TableBoundTest, ElementAtTheTablesSizeIsUnresolved) {
  const TableBoundCase& c = GetParam();
  WriteSource();
  ReferenceSource();
  // The master's table has two entries, so edited may be 0 or 1.
  ASSERT_EQ(Block()->Count(sp_floats), 2);
  UserEdit([&] { Block()->SetValue(sp_floats, 0, 9.0f, c.edited); });
  ASSERT_EQ(BlockRecord()->GetParams().size(), 1u);
  // The changed file resizes the table to countInFile before the reload.
  WriteSource([&](SampleObject* object) { object->GetParamBlock(0)->SetCount(sp_floats, c.countInFile); });
  EXPECT_NO_THROW(Reload());
  // The reload must not swap out the referenced object, even when the element cannot be placed.
  ASSERT_EQ(node_->GetObjectRef()->FindBaseObject(), Object());
  EXPECT_EQ(Block()->Count(sp_floats), c.countInFile);
  ASSERT_EQ(BlockRecord()->GetParams().size(), 1u);
  Pblock2Param* value = BlockRecord()->GetParams()[0];
  EXPECT_EQ(value->GetTabIndex(), c.edited);
  // An unresolved entry keeps its tab index but reports -1 as its parameter id.
  EXPECT_EQ(value->GetParamID(), c.applied ? sp_floats : -1);
  // Entries the user did not set read 0.0; e.g. for OnePastTheLastEntry (edited 1, size 1),
  // element 0 stays 0.0 and nothing is written.
  for (int k = 0; k < c.countInFile; ++k)
    EXPECT_FLOAT_EQ(Block()->GetFloat(sp_floats, 0, k), c.applied && k == c.edited ? 9.0f : 0.0f) << k;
}

// An element is applied only when edited is below countInFile: 1<2 and 0<1 hold, while 1<1 and 0<0
// do not.
const TableBoundCase kTableBounds[] = {
    {"LastEntryOfTheSameTable", 1, 2, true},
    {"LastEntryOfAShorterTable", 0, 1, true},
    {"OnePastTheLastEntry", 1, 1, false},
    {"FirstEntryOfAnEmptyTable", 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Bounds, Pblock2TableBoundTest, ::testing::ValuesIn(kTableBounds),
                         [](const ::testing::TestParamInfo<TableBoundCase>& info) { return info.param.name; });

TEST_F(Pblock2RecordTest, TwoEditsOfOneParameterKeepOneRecordWithTheSecondValue) {
  WriteSource();
  ReferenceSource();
  UserEdit([&] { Block()->SetValue(sp_float, 0, 2.0f); });
  UserEdit([&] { Block()->SetValue(sp_float, 0, 3.0f); });
  RefAnimPblock2* record = BlockRecord();
  ASSERT_EQ(record->GetParams().size(), 1u);
  // The second edit overwrites the single entry's value rather than adding an entry.
  EXPECT_FLOAT_EQ(static_cast<FloatParam*>(record->GetParams()[0])->value, 3.0f);
  // Undo of the second edit re-reads the first value into the record.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FLOAT_EQ(static_cast<FloatParam*>(record->GetParams()[0])->value, 2.0f);
  // The master is written unchanged, so what the reload writes is the record's value after the
  // undo, 2.0.
  WriteSource();
  Reload();
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_float), 2.0f);
}

TEST_F(Pblock2RecordTest, AnimatedParameterIsLeftToItsControllersRecord) {
  // A float controller on sp_float makes the parameter animated in the master.
  WriteSource([](SampleObject* object) {
    object->GetParamBlock(0)->SetController(
        sp_float, 0, static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID)));
  });
  ReferenceSource();
  UserEdit([&] { Block()->SetValue(sp_float, 0, 8.0f); });
  // An animated parameter's edit gives no entry and leaves the block's record unmarked (flags 0).
  EXPECT_TRUE(BlockRecord()->GetParams().empty());
  EXPECT_EQ(BlockRecord()->GetFlags(), 0);
}

TEST_F(Pblock2RecordTest, ChangesDuringThePluginsOwnOperationsAreNotRecorded) {
  WriteSource();
  ReferenceSource();
  {
    // While the scope is alive the phase is the unload phase, and a set during it is not taken as
    // a user edit.
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    Block()->SetValue(sp_int, 0, 99);
  }
  EXPECT_TRUE(BlockRecord()->GetParams().empty());
  EXPECT_EQ(Flags(), baseline_);
}

TEST_F(Pblock2RecordTest, MapParameterPointedElsewhereIsRecordedAsTheNewMapsSubTree) {
  WriteSource();
  ReferenceSource();
  auto* mine = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID));
  mine->SetMapName(L"mine.png");
  UserEdit([&] { Block()->SetValue(sp_map, 0, static_cast<ReferenceTarget*>(mine)); });
  // The map parameter's place lies under the block's place: the block is marked modified, and the
  // map's own place is marked replaced.
  const std::string mapPlace = kBlock + "/pattern";
  const FlagMap edited = BaselineWith({{kBlock, REFANIM_MODIFIED}, {mapPlace, REFANIM_REPLACED}});
  EXPECT_EQ(Flags(), edited);
  // A map change is kept as the new map's record, not as a value entry of the block.
  EXPECT_TRUE(BlockRecord()->GetParams().empty());
  EXPECT_EQ(RecordOf<RefAnim>(mine)->GetFlags(), REFANIM_REPLACED);

  SaveAndOpen();
  EXPECT_EQ(Flags(), edited);
  WriteSource(FileChange);
  Reload();
  // After the reload the map slot holds the user's map again, and the file's change to element 0
  // still shows.
  auto* map = dynamic_cast<BitmapTex*>(Block()->GetReferenceTarget(sp_map));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(WStr(map->GetMapName()), WStr(L"mine.png"));
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_floats, 0, 0), 42.0f);
  EXPECT_EQ(Flags(), edited);
}

TEST_F(Pblock2RecordTest, TableResizedOnAnAttributeRecordsTheSizeAndEveryElement) {
  // The second argument builds the source with the attribute, whose block is recorded with the
  // VARIANT1 kind.
  WriteSource({}, true);
  ReferenceSource();
  auto* record = RecordOf<RefAnimPblock2>(AttributeBlock());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetKind(), REFANIM_KIND_PBLOCK2_VARIANT1);
  std::string place;
  // This keeps the key that contains "Sample/Parameters" but nothing below "Parameters/", which is
  // the attribute block's own place.
  for (const auto& [key, flags] : baseline_)
    if (key.find("Sample/Parameters") != std::string::npos && key.find("Parameters/") == std::string::npos) place = key;
  ASSERT_FALSE(place.empty());

  UserEdit([&] {
    // The resize and the set run in one user step, so a single undo takes both back.
    AttributeBlock()->SetCount(sp_floats, 3);
    AttributeBlock()->SetValue(sp_floats, 0, 6.5f, 2);
  });
  const FlagMap edited = BaselineWith({{place, REFANIM_MODIFIED}});
  EXPECT_EQ(Flags(), edited);
  ASSERT_EQ(record->GetTabParams().size(), 1u);
  // The size is kept as a TabParam holding count 3 and element type float; tab index -1 marks it
  // as the table's size, not an element.
  auto* size = static_cast<TabParam*>(record->GetTabParams()[0]);
  EXPECT_EQ(size->count, 3);
  EXPECT_EQ(size->baseType, TYPE_FLOAT);
  EXPECT_EQ(size->GetTabIndex(), -1);
  // Every element of the resized table is recorded, not just the one that was set: three entries.
  EXPECT_EQ(record->GetParams().size(), 3u);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(AttributeBlock()->Count(sp_floats), 2);
  EXPECT_TRUE(record->GetTabParams().empty());
  EXPECT_TRUE(record->GetParams().empty());
  EXPECT_EQ(Flags(), baseline_);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record->GetTabParams().size(), 1u);
  EXPECT_EQ(Flags(), edited);

  SaveAndOpen();
  EXPECT_EQ(Flags(), edited);
  // The new master file changes the attribute's sp_int to 77. The reload keeps the user's size and
  // element 2, and takes the file's 77.
  WriteSource(
      [](SampleObject* object) {
        auto* attribute = dynamic_cast<SampleAttrib*>(object->GetCustAttribContainer()->GetCustAttrib(0));
        attribute->GetParamBlock(0)->SetValue(sp_int, 0, 77);
      },
      true);
  Reload();
  ASSERT_NE(AttributeBlock(), nullptr);
  EXPECT_EQ(AttributeBlock()->Count(sp_floats), 3);
  EXPECT_FLOAT_EQ(AttributeBlock()->GetFloat(sp_floats, 0, 2), 6.5f);
  EXPECT_EQ(AttributeBlock()->GetInt(sp_int), 77);
  EXPECT_EQ(Flags(), edited);
}

TEST_F(Pblock2RecordTest, TableResizedOnAPlainObjectHandsTheWholeObjectToItsRecord) {
  WriteSource();
  ReferenceSource();
  // On a plain object the resize is not kept as a block entry.
  UserEdit([&] { Block()->SetCount(sp_floats, 4); });
  // The block's record gives way to a record that keeps the user's object.
  EXPECT_EQ(BlockRecord(), nullptr);
  RefAnim* objectRecord = RecordOf<RefAnim>(Object());
  ASSERT_NE(objectRecord, nullptr);
  EXPECT_TRUE(objectRecord->TestFlag(REFANIM_MODIFIED));
  SampleObject* mine = Object();
  WriteSource(FileChange);
  Reload();
  // The reload keeps the user's own object, pointer for pointer, with its four entries.
  EXPECT_EQ(Object(), mine);
  EXPECT_EQ(Block()->Count(sp_floats), 4);
}

TEST_F(Pblock2RecordTest, ScriptEditsByParameterNameAreTheUsersToo) {
  WriteSource({}, true);
  ReferenceSource();
  // This returns true when the script does not report failure; the result value itself is not
  // checked.
  auto run = [](const MCHAR* text) {
    FPValue result;
    return ExecuteMAXScriptScript(text, 2, TRUE, &result, FALSE) != FALSE;
  };
  // These names set sp_int and sp_bitmap on the main block and op_int on the older block, so both
  // blocks end up marked.
  ASSERT_TRUE(run(L"undo on ($Sample01.segments = 6; $Sample01.image = \"maps/a.png\"; $Sample01.oldCount = 3)"));
  EXPECT_EQ(Block()->GetInt(sp_int), 6);
  ASSERT_NE(Block()->GetBitmap(sp_bitmap), nullptr);
  EXPECT_EQ(WStr(Block()->GetBitmap(sp_bitmap)->bi.Name()), WStr(L"maps/a.png"));
  EXPECT_EQ(OldBlock()->GetInt(op_int), 3);
  EXPECT_EQ(Flags(), BaselineWith({{kBlock, REFANIM_MODIFIED}, {kOldBlock, REFANIM_MODIFIED}}));
  // Two entries belong to the main block; oldCount is recorded on the older block's record.
  EXPECT_EQ(BlockRecord()->GetParams().size(), 2u);

  // A table takes an array: resized and filled, as one user step.
  ASSERT_TRUE(run(L"undo on $Sample01.weights = #(1.0, 2.0, 3.0)"));
  EXPECT_EQ(Block()->Count(sp_floats), 3);
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_floats, 0, 2), 3.0f);
  // A value that does not fit is a script error.
  EXPECT_FALSE(run(L"$Sample01.segments = \"many\""));
  // The failed assignment left the earlier 6 in place.
  EXPECT_EQ(Block()->GetInt(sp_int), 6);
}

TEST_F(Pblock2RecordTest, LocationDependentRecordMovesTheOtherHoldersToTheNewBlock) {
  WriteSource();
  ReferenceSource();
  RefAnimPblock2* record = BlockRecord();
  IParamBlock2* old = Block();
  // A second object gives a block that the record can be moved to.
  auto* fresh = new SampleObject(FALSE);
  INode* freshNode = GetCOREInterface()->CreateObjectNode(fresh, L"Fresh");
  ASSERT_NE(freshNode, nullptr);
  IParamBlock2* newBlock = fresh->GetParamBlock(0);
  // Two holders of the block beside its owner and the record.
  auto* first = new refanimtest::RecordingMaker(2);
  auto* second = new refanimtest::RecordingMaker(1);
  first->ReplaceReference(1, old);
  second->ReplaceReference(0, old);
  // With REFANIM_LOCDEP set, SetAnim moves the other holders onto the new block but leaves the
  // owner's reference alone.
  record->SetFlags(REFANIM_LOCDEP);
  record->SetAnim(newBlock);
  EXPECT_EQ(first->GetReference(1), newBlock);
  EXPECT_EQ(second->GetReference(0), newBlock);
  EXPECT_EQ(Object()->GetReference(0), old);  // the owner keeps its own block
  EXPECT_EQ(record->GetAnim(), newBlock);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_SET_ANIM);
  // A holder hears a structure change and then a change, both with the notify part id, as its last
  // two messages.
  ASSERT_GE(first->heard.size(), 2u);
  const auto& last = first->heard;
  EXPECT_EQ(last[last.size() - 2],
            std::make_pair(RefMessage(REFMSG_SUBANIM_STRUCTURE_CHANGED), PartID(REFANIM_NOTIFY_PART_ID)));
  EXPECT_EQ(last.back(), std::make_pair(RefMessage(REFMSG_CHANGE), PartID(REFANIM_NOTIFY_PART_ID)));
  first->DeleteMe();
  second->DeleteMe();
}

TEST_F(Pblock2RecordTest, RecordThatHoldsItsOwnOverrideIsOneUndoEntry) {
  WriteSource();
  ReferenceSource();
  // The hold override switches the record's kind to PBLOCK2_OBJECT.
  BlockRecord()->SetHoldOverride(1);
  EXPECT_EQ(BlockRecord()->GetKind(), REFANIM_KIND_PBLOCK2_OBJECT);
  UserEdit([&] { Block()->SetValue(sp_int, 0, 11); });
  // Clearing the buffer leaves only the entries the reload makes, so finding "Override" shows the
  // reload held one.
  theHold.ClearBuffer();
  WriteSource(FileChange);
  Reload();
  EXPECT_EQ(Block()->GetInt(sp_int), 11);
  bool found = false;
  for (int i = 0; i < theHold.NumUndoEntries(); ++i) found = found || theHold.UndoEntryName(i) == WStr(L"Override");
  EXPECT_TRUE(found);
}

TEST_F(Pblock2RecordTest, MapChangedBackByUndoAsksTheOwnerToRecollect) {
  WriteSource();
  ReferenceSource();
  auto* mine = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID));
  UserEdit([&] { Block()->SetValue(sp_map, 0, static_cast<ReferenceTarget*>(mine)); });
  // record_ is the fixture's record; the edit itself does not ask for a recollect, only the undo
  // of it does.
  EXPECT_FALSE(record_->IsRecollectPending());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(record_->IsRecollectPending());
  EXPECT_EQ(Block()->GetReferenceTarget(sp_map), nullptr);
}

TEST_F(Pblock2RecordTest, SnapshotsAreReadAgainAfterTheSceneIsOpened) {
  WriteSource({}, true);
  ReferenceSource();
  SaveAndOpen();
  RefAnimPblock2* record = BlockRecord();
  ASSERT_NE(record, nullptr);
  // After the open the record has one table size for each of the block's parameters, and a
  // reference snapshot as long as the map table.
  EXPECT_EQ(static_cast<int>(record->GetTabSizes().size()), Block()->NumParams());
  const std::vector<ReferenceTarget*>* maps = record->GetRefSnapshot(Block()->IDtoIndex(sp_maps));
  ASSERT_NE(maps, nullptr);
  EXPECT_EQ(static_cast<int>(maps->size()), Block()->Count(sp_maps));
  // So a map the user sets after the open is recorded.
  auto* mine = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID));
  UserEdit([&] { Block()->SetValue(sp_map, 0, static_cast<ReferenceTarget*>(mine)); });
  // Because the snapshots were read again, the map set after the open gets a record of its own.
  EXPECT_NE(RecordOf<RefAnim>(mine), nullptr);
}

}  // namespace
