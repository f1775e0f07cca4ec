// TextPlus records through the host: the user changes a referenced TextPlus
// object's elements; the element nodes leave the object for a save and come
// back after it; a reload moves the reloaded element nodes into the user's
// object.
#include <string>

#include "INode.h"
#include "Interface.h"
#include "Notify.h"
#include "TextPlusObject.h"
#include "refanim_kinds/RefAnimTextPlus.h"
#include "tests/refanim_kinds/ObjectKindsScripts.h"

namespace {

using objectkinds::ObjectKindsScene;

class TextPlusKindTest : public ObjectKindsScene {
 protected:
  // The master: a TextPlus object with two element nodes.
  void MakeMaster() {
    MakeMasterAndReference(
        L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\n"
        L"appendTextPlusElement t (box name:\"E1\")\n"
        L"appendTextPlusElement t (box name:\"E2\")\n");
  }
  void ChangeMasterTitle() {
    ChangeMaster(
        L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\n"
        L"a = box name:\"E1\"\nb = box name:\"E2\"\nc = box name:\"Shelf\"\n"
        L"appendTextPlusElement t a\nappendTextPlusElement t b\n",
        L"t, a, b, c");
  }
  static RefAnimTextPlus* Record() { return RecordOn<RefAnimTextPlus>(L"Title"); }
  static Animatable* Root() { return GetCOREInterface()->GetINodeByName(L"Title"); }
};

TEST_F(TextPlusKindTest, AnUntouchedObjectKeepsItsElementsAtACollect) {
  MakeMaster();
  RefAnimTextPlus* record = Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetElementCount(), 2);
  record->Collect(Root());
  EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e.name"), "#(\"E1\", \"E2\")");
  EXPECT_EQ(record->GetTakenNodes().Count(), 0);
}

TEST_F(TextPlusKindTest, AnElementTheUserAddsIsAdoptedAndTheReloadKeepsTheCount) {
  MakeMaster();
  Run(L"appendTextPlusElement $Title (box name:\"Mine\")");
  RefAnimTextPlus* record = Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetElementCount(), 3);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_NE(GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Mine")), nullptr);
  ChangeMasterTitle();
  Reload();
  EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e.name"), "#(\"E1\", \"E2\", \"ElementNode_0002\")");
  EXPECT_EQ(Show(L"(textPlusElements $Title)[3].parent.name"), "Title");
  EXPECT_EQ(Show(L"$Shelf.name"), "Shelf");
  EXPECT_EQ(Show(L"$Title.elementMode"), "2");
}

// The element nodes leave a changed object before a save of a reference
// that is not persisted, and come back once the file is written; the
// handler is armed once however often the save collects.
TEST_F(TextPlusKindTest, ElementNodesComeBackAfterTheSave) {
  MakeMaster();
  Run(L"$Title.text = \"Mine\"\nappendTextPlusElement $Title (box name:\"Mine\")");
  RefAnimTextPlus* record = Record();
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope phase(VT_PHASE_PRESAVE);
    record->Collect(Root());
    EXPECT_TRUE(record->IsPostSaveArmed());
    record->Collect(Root());
  }
  EXPECT_EQ(Show(L"(textPlusElements $Title).count"), "0");
  EXPECT_EQ(Show(L"$Title.elementMode"), "0");
  EXPECT_EQ(record->GetTakenNodes().Count(), 3);
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
  EXPECT_FALSE(record->IsPostSaveArmed());
  EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e.name"), "#(\"E1\", \"E2\", \"Mine\")");
  EXPECT_EQ(Show(L"$Title.elementMode"), "2");
  // A second broadcast finds nothing to give back.
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
  EXPECT_EQ(Show(L"(textPlusElements $Title).count"), "3");
}

// A persisted reference is saved with its content: its element nodes stay.
TEST_F(TextPlusKindTest, APersistedReferenceKeepsItsElementsThroughTheSave) {
  MakeMaster();
  Run(L"ref.PersistRef = true\nappendTextPlusElement $Title (box name:\"Mine\")");
  RefAnimTextPlus* record = Record();
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope phase(VT_PHASE_PRESAVE);
    record->Collect(Root());
  }
  EXPECT_FALSE(record->IsPostSaveArmed());
  EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e.name"), "#(\"E1\", \"E2\", \"Mine\")");
  EXPECT_EQ(Show(L"$Title.elementMode"), "2");
}

// A record that goes while its post-save handler waits leaves nothing
// behind for the next save to call.
TEST_F(TextPlusKindTest, ARecordThatGoesBeforeThePostSaveLeavesNoHandler) {
  MakeMaster();
  Run(L"appendTextPlusElement $Title (box name:\"Mine\")");
  RefAnimTextPlus* record = Record();
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope phase(VT_PHASE_PRESAVE);
    record->Collect(Root());
  }
  ASSERT_TRUE(record->IsPostSaveArmed());
  Run(L"resetMaxFile #noPrompt");
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
  SUCCEED();
}

TEST_F(TextPlusKindTest, CountsSurviveSaveAndOpen) {
  MakeMaster();
  Run(L"appendTextPlusElement $Title (box name:\"Mine\")");
  RefAnimTextPlus* record = Record();
  ASSERT_NE(record, nullptr);
  record->Collect(Root());
  record->ReleaseTempState();
  const int count = record->GetElementCount();
  const int param16 = record->GetKeptParam16();
  const int flags = record->GetFlags();
  SaveAndOpen(FilePath("scene.max"));
  RefAnimTextPlus* loaded = Record();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetElementCount(), count);
  EXPECT_EQ(loaded->GetKeptParam16(), param16);
  EXPECT_EQ(loaded->GetFlags(), flags);
  // The reference is not persisted: the element node the user added was
  // adopted into it and left the file with the rest of its content, and
  // the open loads the reference again. As after a reload, the user's
  // object keeps its element count with a new element node in that place.
  EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e.name"), "#(\"E1\", \"E2\", \"ElementNode_0002\")");
  EXPECT_EQ(Show(L"(textPlusElements $Title)[3].parent.name"), "Title");
  EXPECT_EQ(Show(L"$Title.elementMode"), "2");
}

// A persisted reference that reloads only a changed file, saved with its
// content: the opened scene holds the user's own element node.
TEST_F(TextPlusKindTest, APersistedReferenceKeepsTheUsersElementOverSaveAndOpen) {
  MakeMaster();
  Run(L"ref.PersistRef = true\nref.PersistReloadType = 1\nappendTextPlusElement $Title (box name:\"Mine\")");
  SaveAndOpen(FilePath("scene.max"));
  RefAnimTextPlus* loaded = Record();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetElementCount(), 3);
  EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e.name"), "#(\"E1\", \"E2\", \"Mine\")");
  EXPECT_EQ(Show(L"$Title.elementMode"), "2");
}

}  // namespace
namespace {

// Element nodes without a record of their own (here their records were
// dropped by the developer action that drops a RefNode record) are adopted
// by the TextPlus record's collect while the reload's unload walks the
// helper's RefNode table: the table grows, and moves, under the walk. Every
// record is still remembered, the walk reads no freed storage, and the
// reload keeps the user's text and the elements.
TEST_F(TextPlusKindTest, ElementsAdoptedWhileTheUnloadWalksTheRecordsAreKept) {
  constexpr int kElements = 40;
  MakeMasterAndReference(
      L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\n"
      L"for i = 1 to 40 do appendTextPlusElement t (box name:(\"E\" + i as string))\n");
  Run(L"$Title.text = \"Mine\"\n"
      L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"DeveloperTestActions\" \"1\"");
  auto* helper = dynamic_cast<VantorelHelper*>(GetCOREInterface()->GetINodeByName(L"master")->GetObjectRef());
  ASSERT_NE(helper, nullptr);
  const int recordsBefore = helper->NumRefNodes();
  for (int i = 1; i <= kElements; ++i) {
    INode* element = GetCOREInterface()->GetINodeByName(WStr(L"E" + std::to_wstring(i)).data());
    ASSERT_NE(element, nullptr);
    int index = -1;
    for (int k = 0; k < helper->NumRefNodes() && index < 0; ++k)
      if (helper->GetRefNode(k) == GetRefNodeFromAnim(element)) index = k;
    ASSERT_GE(index, 0);
    Run(WStr(L"Vantorel.Action 27 index2:0 index3:" + std::to_wstring(index)));
    ASSERT_EQ(GetRefNodeFromAnim(element), nullptr);
  }

  Reload();

  EXPECT_EQ(Show(L"$Title.text"), "Mine");
  EXPECT_EQ(Show(L"(textPlusElements $Title).count"), std::to_string(kElements));
  EXPECT_GE(helper->NumRefNodes(), recordsBefore);
  for (int i = 1; i <= kElements; ++i) {
    FPValue element = Run(WStr(L"(textPlusElements $Title)[" + std::to_wstring(i) + L"]"));
    ASSERT_EQ(element.type, TYPE_INODE) << i;
    EXPECT_NE(GetRefNodeFromAnim(element.n), nullptr) << i;
  }
}

}  // namespace
namespace {

// The unload's walk over the helper's node records reaches the records the
// TextPlus record adopts during that walk: element nodes whose records were
// dropped (by the developer action that drops a RefNode record) are
// adopted again by the collect of the unload, and no record of the helper
// counts as loaded once the unload is done.
TEST_F(TextPlusKindTest, RecordsAdoptedWhileTheUnloadWalksAreUnloadedToo) {
  MakeMasterAndReference(
      L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\n"
      L"appendTextPlusElement t (box name:\"E1\")\nappendTextPlusElement t (box name:\"E2\")\n");
  Run(L"$Title.text = \"Mine\"\n"
      L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"DeveloperTestActions\" \"1\"");
  auto* helper = dynamic_cast<VantorelHelper*>(GetCOREInterface()->GetINodeByName(L"master")->GetObjectRef());
  ASSERT_NE(helper, nullptr);
  for (const MCHAR* name : {L"E1", L"E2"}) {
    INode* element = GetCOREInterface()->GetINodeByName(name);
    ASSERT_NE(element, nullptr);
    int index = -1;
    for (int k = 0; k < helper->NumRefNodes() && index < 0; ++k)
      if (helper->GetRefNode(k) && helper->GetRefNode(k) == GetRefNodeFromAnim(element)) index = k;
    ASSERT_GE(index, 0);
    Run(WStr(L"Vantorel.Action 27 index2:0 index3:" + std::to_wstring(index)));
    ASSERT_EQ(GetRefNodeFromAnim(element), nullptr);
  }
  const int recordsBefore = helper->NumRefNodes();

  Run(L"ref.Unload()");

  // The walk adopted the two element nodes again.
  EXPECT_GT(helper->NumRefNodes(), recordsBefore);
  int records = 0;
  for (RefNode* record : helper->RefNodes()) {
    if (!record) continue;
    ++records;
    EXPECT_FALSE(record->IsLoaded()) << record->GetName().ToUTF8();
  }
  EXPECT_GT(records, 0);
  EXPECT_FALSE(helper->IsLoaded());
}

// The reload makes the element node the user added, and the host announces
// it as it is named: a user's handler that deletes the owner node or the
// new node ends what works on the deleted one (run under valgrind to see a
// read of either).
struct ElementDeletedCase {
  const char* name;
  const MCHAR* deleted;
  // What the reload leaves: the owner node, and its elements' names.
  bool ownerStays;
  const char* elements;
};

void PrintTo(const ElementDeletedCase& c, std::ostream* os) { *os << c.name; }

class TextPlusElementDeletedTest : public TextPlusKindTest,
                                   public ::testing::WithParamInterface<ElementDeletedCase> {};

TEST_P(TextPlusElementDeletedTest, ReloadStopsAtWhatTheHandlerDeleted) {
  const ElementDeletedCase& c = GetParam();
  MakeMaster();
  Run(L"appendTextPlusElement $Title (box name:\"Mine\")");
  Run(WStr(L"global done = false\n"
           L"fn dropOnName = (if not done and $ElementNode_0002 != undefined do "
           L"(done = true; undo off (delete ") +
      c.deleted + L")))\ncallbacks.addScript #nodeNameSet dropOnName id:#dropOnName\n");

  Reload();

  Run(L"callbacks.removeScripts id:#dropOnName");
  EXPECT_EQ(Show(L"done"), "true");
  EXPECT_EQ(Show(L"$Title != undefined"), c.ownerStays ? "true" : "false");
  if (c.ownerStays) {
    EXPECT_EQ(Show(L"for e in textPlusElements $Title collect e"), c.elements);
  }
}

const ElementDeletedCase kElementDeletedCases[] = {
    {"OwnerNode", L"$Title", false, ""},
    // The entry stays, empty, as for any element node deleted.
    {"NewElementNode", L"$ElementNode_0002", true, "#($E1, $E2, undefined)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextPlusElementDeletedTest, ::testing::ValuesIn(kElementDeletedCases),
                         [](const ::testing::TestParamInfo<ElementDeletedCase>& info) { return info.param.name; });

}  // namespace
