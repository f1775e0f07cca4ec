// List controller records: a referenced box whose height runs through a
// float list with the items A, B, C and D. The record keeps the user's
// edits item by item (new names, deleted items, inserted controllers, the
// active item), keeps the paths of the items' own records in step, and
// re-applies the edits to a freshly merged list on reload.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ChunkStream.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "ListControl.h"
#include "MaxScript.h"
#include "ParamBlock2.h"
#include "refanim/RefAnimListCtrl.h"
#include "tests/refanim_kinds/KindsTestScene.h"

namespace {

using kindstest::KindsScene;
using Names = std::vector<std::wstring>;

Control* NewFloat(float value) {
  auto* c = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  c->SetValue(0, &value);
  return c;
}

IParamBlock2* BoxParams(INode* node) { return node->GetObjectRef()->FindBaseObject()->GetParamBlock(0); }
ListControl* ListOf(INode* node) { return dynamic_cast<ListControl*>(BoxParams(node)->GetController(box_height)); }

Names ItemNames(ListControl* list) {
  Names out;
  for (int i = 0; list && i < list->GetListCount(); ++i) out.push_back(list->GetName(i).data());
  return out;
}

class ListControllerKindTest : public KindsScene {
 protected:
  // The item: a box whose height is a float list A, B, C, D (values 1 to
  // 4), saved as its file, then referenced.
  RefAnimListCtrl* ReferenceListBox() {
    node_ = MakeItem({});
    list_ = new ListControl(FLOAT_LIST_CLASS_ID, false);
    list_->SetName(0, L"A");
    list_->GetSubCtrl(0)->SetValue(0, &one_);
    list_->InsertItem(1, NewFloat(2), L"B");
    list_->InsertItem(2, NewFloat(3), L"C");
    list_->InsertItem(3, NewFloat(4), L"D");
    BoxParams(node_)->SetController(box_height, 0, list_, FALSE);
    path_ = SaveItem(node_, "list.max");
    owner_ = Reference(node_);
    return dynamic_cast<RefAnimListCtrl*>(RecordOf(owner_, list_));
  }
  // The record of item index's controller, or null.
  RefAnim* ItemRecord(ListControl* list, int index) { return RecordOf(owner_, list->GetSubCtrl(index)); }
  static std::vector<int> Numbers(RefAnim* record) { return KindsScene::Numbers(record); }
  static int Last(RefAnim* record) { return record->GetPathByNumber()[record->GetPathSize() - 1]; }
  // The list of a fresh merge of the file with the records re-applied.
  ListControl* ReloadList() {
    INode* fresh = Reload(owner_, path_);
    return fresh ? ListOf(fresh) : nullptr;
  }

  static void Step(const std::function<void()>& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"List edit");
  }

  float one_ = 1.0f;
  INode* node_ = nullptr;
  ListControl* list_ = nullptr;
  RefNode* owner_ = nullptr;
  WStr path_;
};

TEST_F(ListControllerKindTest, RecordFollowsTheListItemByItem) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ClassID(), REFANIM_LISTCTRL_CLASS_ID);
  EXPECT_EQ(record->GetLastSubAnim(), list_->GetWeights());
  EXPECT_EQ(record->GetActiveIndex(), list_->GetActive());
  const auto& monitored = record->Tables().monitored;
  ASSERT_EQ(monitored.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(monitored[static_cast<size_t>(i)].name, list_->GetName(i));
    EXPECT_EQ(monitored[static_cast<size_t>(i)].ctrl, list_->GetSubCtrl(i));
    EXPECT_EQ(monitored[static_cast<size_t>(i)].index, i);
  }
  // Each item's controller has a record of its own below the list.
  RefAnim* d = ItemRecord(list_, 3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Last(d), 4);
  EXPECT_EQ(record->GetFlags(), 0);
  EXPECT_TRUE(record->TracksSubAnim(0));
  EXPECT_TRUE(record->TracksSubAnim(4));
}

TEST_F(ListControllerKindTest, RenamingTwiceKeepsTheFilesNameAndTheLatestNewName) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  RefAnim* b = ItemRecord(list_, 1);
  ASSERT_NE(b, nullptr);
  Step([&] { list_->SetName(1, L"Walk"); });
  Step([&] { list_->SetName(1, L"Run"); });
  ASSERT_EQ(record->Tables().renamed.size(), 1u);
  EXPECT_EQ(record->Tables().renamed[0].name, WStr(L"B"));
  EXPECT_EQ(record->Tables().renamed[0].index, 1);
  EXPECT_EQ(record->Tables().renamed[0].newName, WStr(L"Run"));
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  // The path of the item's own record follows the name.
  EXPECT_EQ(b->GetPathItem(b->GetPathSize() - 1), WStr(L"Run"));
  // Undo puts the name back; the record follows the list's structure
  // message and notes the file's name as the latest.
  theHold.Undo();
  EXPECT_EQ(list_->GetName(1), WStr(L"Walk"));
  EXPECT_EQ(record->Tables().renamed[0].newName, WStr(L"Walk"));
}

TEST_F(ListControllerKindTest, DeletingAFileItemRecordsItAndMovesThePathsAbove) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  RefAnim* d = ItemRecord(list_, 3);
  Control* c = list_->GetSubCtrl(2);
  ASSERT_NE(RecordOf(owner_, c), nullptr);
  Step([&] { list_->SetName(2, L"Jump"); });
  Step([&] { list_->DeleteItem(2); });
  ASSERT_EQ(record->Tables().deleted.size(), 1u);
  // The deleted item is noted under the file's name; its new name goes.
  EXPECT_EQ(record->Tables().deleted[0].name, WStr(L"C"));
  EXPECT_EQ(record->Tables().deleted[0].index, 2);
  EXPECT_TRUE(record->Tables().renamed.empty());
  EXPECT_EQ(record->Tables().monitored.size(), 3u);
  // The records below the deleted item are dropped; D's moves down.
  EXPECT_EQ(RecordOf(owner_, c), nullptr);
  EXPECT_EQ(Last(d), 3);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);

  // Undo gives back the tables, the numbers and the flag of the deletion.
  theHold.Undo();
  EXPECT_TRUE(record->Tables().deleted.empty());
  EXPECT_EQ(record->Tables().monitored.size(), 4u);
  EXPECT_EQ(Last(d), 4);
  theHold.Redo();
  EXPECT_EQ(record->Tables().deleted.size(), 1u);
  EXPECT_EQ(Last(d), 3);
}

TEST_F(ListControllerKindTest, InsertingAndUndoingKeepsTablesReferencesAndFlagsInStep) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  RefAnim* d = ItemRecord(list_, 3);
  Control* x = NewFloat(10);
  Step([&] { list_->InsertItem(3, x, L"X"); });
  ASSERT_EQ(record->Tables().added.size(), 1u);
  EXPECT_EQ(record->Tables().added[0].name, WStr(L"X"));
  EXPECT_EQ(record->Tables().added[0].index, 3);
  EXPECT_EQ(record->GetReference(RefAnimListCtrl::kFirstAddedRef), x);
  EXPECT_EQ(record->NumRefs(), 3);
  EXPECT_EQ(record->Tables().monitored[3].addedIndex, 0);
  EXPECT_FALSE(record->TracksSubAnim(3));
  EXPECT_EQ(Last(d), 5);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  Control* y = NewFloat(20);
  Step([&] { list_->InsertItem(5, y, L"Y"); });
  ASSERT_EQ(record->Tables().added.size(), 2u);
  // An appended controller comes last with anchor -1.
  EXPECT_EQ(record->Tables().added[1].index, -1);

  theHold.Undo();
  theHold.Undo();
  EXPECT_TRUE(record->Tables().added.empty());
  EXPECT_EQ(record->Tables().monitored.size(), 4u);
  EXPECT_EQ(Last(d), 4);
  EXPECT_EQ(record->GetFlags(), 0);
  theHold.Redo();
  EXPECT_EQ(record->Tables().added.size(), 1u);
  EXPECT_EQ(Last(d), 5);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  // Deleting the inserted item again takes its entry and reference away
  // and notes no deletion.
  Step([&] { list_->DeleteItem(3); });
  EXPECT_TRUE(record->Tables().added.empty());
  EXPECT_TRUE(record->Tables().deleted.empty());
  EXPECT_EQ(record->NumRefs(), 2);
}

// Whether the record is a dependent of each controller its inserted
// entries name, and of nothing else among the list's items.
bool HoldsItsInsertedControllers(RefAnimListCtrl* record, ListControl* list) {
  for (const AddedCtrl& entry : record->Tables().added) {
    if (!entry.ctrl) return false;
    bool found = false;
    DependentIterator it(entry.ctrl);
    while (ReferenceMaker* maker = it.Next()) found = found || maker == record;
    if (!found) return false;
  }
  for (int i = 0; i < list->GetListCount(); ++i) {
    Control* item = list->GetSubCtrl(i);
    bool named = false;
    for (const AddedCtrl& entry : record->Tables().added) named = named || entry.ctrl == item;
    DependentIterator it(item);
    while (ReferenceMaker* maker = it.Next())
      if (maker == record && !named) return false;
  }
  return true;
}

// Insertions next to earlier insertions, undone and redone in turn: after
// every step the record holds exactly the controllers its entries name,
// each entry by the controller of its own item.
TEST_F(ListControllerKindTest, UndoAndRedoOfInsertionsKeepTheRecordHoldingItsEntries) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Control* x = NewFloat(10);
  Control* y = NewFloat(20);
  Control* z = NewFloat(30);
  Step([&] { list_->InsertItem(1, x, L"X"); });
  Step([&] { list_->InsertItem(2, y, L"Y"); });
  Step([&] { list_->InsertItem(1, z, L"Z"); });
  auto check = [&](const Names& expected) {
    EXPECT_EQ(ItemNames(list_), expected);
    EXPECT_TRUE(HoldsItsInsertedControllers(record, list_));
    for (const MonitoredCtrl& m : record->Tables().monitored)
      if (m.addedIndex >= 0) {
        ASSERT_LT(m.addedIndex, static_cast<int>(record->Tables().added.size()));
        EXPECT_EQ(record->Tables().added[static_cast<size_t>(m.addedIndex)].ctrl, m.ctrl);
      }
  };
  const Names all = {L"A", L"Z", L"X", L"Y", L"B", L"C", L"D"};
  check(all);
  theHold.Undo();
  check({L"A", L"X", L"Y", L"B", L"C", L"D"});
  theHold.Undo();
  check({L"A", L"X", L"B", L"C", L"D"});
  theHold.Redo();
  check({L"A", L"X", L"Y", L"B", L"C", L"D"});
  theHold.Redo();
  check(all);
  // Deleting an inserted item, undone and redone.
  Step([&] { list_->DeleteItem(2); });
  check({L"A", L"Z", L"Y", L"B", L"C", L"D"});
  theHold.Undo();
  check(all);
  theHold.Redo();
  check({L"A", L"Z", L"Y", L"B", L"C", L"D"});
  ListControl* fresh = ReloadList();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ItemNames(fresh), (Names{L"A", L"Z", L"Y", L"B", L"C", L"D"}));
}

TEST_F(ListControllerKindTest, ReloadFromTheUnchangedFileBringsTheUsersListBack) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Control* x = NewFloat(10);
  Step([&] { list_->SetName(1, L"Walk"); });
  Step([&] { list_->DeleteItem(3); });
  Step([&] { list_->InsertItem(2, x, L"X"); });
  Step([&] { list_->SetActive(0); });
  const Names expected = {L"A", L"Walk", L"X", L"C"};
  ASSERT_EQ(ItemNames(list_), expected);

  ListControl* fresh = ReloadList();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, list_);
  EXPECT_EQ(ItemNames(fresh), expected);
  EXPECT_EQ(fresh->GetSubCtrl(2), x);
  EXPECT_EQ(fresh->GetActive(), 0);
  EXPECT_EQ(record->GetAnim(), fresh);
  // The untouched items are the file's.
  float c = 0;
  Interval valid = FOREVER;
  fresh->GetSubCtrl(3)->GetValue(0, &c, valid);
  EXPECT_FLOAT_EQ(c, 3.0f);
  // The tables stay for the next reload, the monitored entries describe
  // the merged list.
  EXPECT_EQ(record->Tables().renamed.size(), 1u);
  EXPECT_EQ(record->Tables().deleted.size(), 1u);
  EXPECT_EQ(record->Tables().added.size(), 1u);
  ASSERT_EQ(record->Tables().monitored.size(), 4u);
  EXPECT_EQ(record->Tables().monitored[2].addedIndex, 0);
  EXPECT_EQ(record->Tables().monitored[1].renamedIndex, 0);

  // A second reload gives the same list.
  ListControl* again = ReloadList();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ItemNames(again), expected);
}

TEST_F(ListControllerKindTest, UnchangedListFollowsTheFile) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  ListControl* fresh = ReloadList();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ItemNames(fresh), (Names{L"A", L"B", L"C", L"D"}));
  auto* now = dynamic_cast<RefAnimListCtrl*>(RecordOf(owner_, fresh));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetFlags(), 0);
  EXPECT_EQ(now->Tables().monitored.size(), 4u);
}

// An insertion before a file item and a deletion of an earlier file item
// give the same list whatever order the user made them in: the anchor is
// counted with the deleted items taken out, as the reload applies them.
struct AnchorCase {
  const char* what;
  bool deleteFirst;
};

class ListAnchorTest : public ListControllerKindTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(ListAnchorTest, InsertionBeforeAFileItemLandsBeforeItAfterReload) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Control* x = NewFloat(10);
  auto deleteB = [&] { Step([&] { list_->DeleteItem(1); }); };
  auto insertBeforeD = [&] { Step([&] { list_->InsertItem(list_->GetListCount() - 1, x, L"X"); }); };
  if (GetParam().deleteFirst) {
    deleteB();
    insertBeforeD();
  } else {
    insertBeforeD();
    deleteB();
  }
  const Names expected = {L"A", L"C", L"X", L"D"};
  ASSERT_EQ(ItemNames(list_), expected);
  ASSERT_EQ(record->Tables().added.size(), 1u);
  EXPECT_EQ(record->Tables().added[0].index, 2);
  ListControl* fresh = ReloadList();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ItemNames(fresh), expected);
}

INSTANTIATE_TEST_SUITE_P(EditOrders, ListAnchorTest,
                         ::testing::Values(AnchorCase{"DeleteThenInsert", true}, AnchorCase{"InsertThenDelete", false}),
                         [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.what); });

TEST_F(ListControllerKindTest, ActiveItemAndWeightsMarkTheRecord) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  list_->GetWeights()->Set(2, 0.5f);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(record->GetActiveSetByUser(), 0);
  list_->SetActive(1);
  EXPECT_EQ(record->GetActiveIndex(), 1);
  EXPECT_EQ(record->GetActiveName(), WStr(L"B"));
  EXPECT_EQ(record->GetActiveSetByUser(), 1);
}

// Undo takes the choice of the active item back whole (index, name, the
// user's mark and the Modified flag); redo makes it again.
TEST_F(ListControllerKindTest, UndoAndRedoOfTheActiveItemTakeTheWholeChoice) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Step([&] { list_->SetActive(2); });
  ASSERT_EQ(record->GetActiveSetByUser(), 1);
  theHold.Undo();
  EXPECT_EQ(record->GetActiveIndex(), 0);
  EXPECT_EQ(record->GetActiveName(), WStr(L"A"));
  EXPECT_EQ(record->GetActiveSetByUser(), 0);
  EXPECT_EQ(record->GetFlags(), 0);
  theHold.Redo();
  EXPECT_EQ(list_->GetActive(), 2);
  EXPECT_EQ(record->GetActiveIndex(), 2);
  EXPECT_EQ(record->GetActiveName(), WStr(L"C"));
  EXPECT_EQ(record->GetActiveSetByUser(), 1);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(ListControllerKindTest, EditsDuringAnOperationChangeNothing) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    list_->SetName(0, L"Renamed");
    list_->InsertItem(0, NewFloat(5), L"New");
    list_->SetActive(2);
  }
  EXPECT_EQ(record->GetFlags(), 0);
  EXPECT_TRUE(record->Tables().renamed.empty());
  EXPECT_TRUE(record->Tables().added.empty());
}

TEST_F(ListControllerKindTest, SaveAndOpenKeepTheTablesAndTheInsertedControllers) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Step([&] { list_->SetName(0, L"Idle"); });
  Step([&] { list_->DeleteItem(2); });
  Step([&] { list_->InsertItem(1, NewFloat(7), L"X"); });
  Step([&] { list_->SetActive(3); });
  const ListCtrlTables saved = record->Tables();

  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);
  INode* opened = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(opened, nullptr);
  ListControl* list = ListOf(opened);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ItemNames(list), (Names{L"Idle", L"X", L"B", L"D"}));
  RefAnimListCtrl* kept = nullptr;
  DependentIterator it(list);
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnimListCtrl*>(maker)) kept = r;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(kept->GetActiveIndex(), 3);
  EXPECT_EQ(kept->GetActiveName(), WStr(L"D"));
  EXPECT_EQ(kept->GetActiveSetByUser(), 1);
  const ListCtrlTables& t = kept->Tables();
  ASSERT_EQ(t.renamed.size(), saved.renamed.size());
  for (size_t i = 0; i < t.renamed.size(); ++i) {
    EXPECT_EQ(t.renamed[i].name, saved.renamed[i].name);
    EXPECT_EQ(t.renamed[i].index, saved.renamed[i].index);
    EXPECT_EQ(t.renamed[i].newName, saved.renamed[i].newName);
  }
  ASSERT_EQ(t.deleted.size(), saved.deleted.size());
  for (size_t i = 0; i < t.deleted.size(); ++i) {
    EXPECT_EQ(t.deleted[i].name, saved.deleted[i].name);
    EXPECT_EQ(t.deleted[i].index, saved.deleted[i].index);
  }
  ASSERT_EQ(t.added.size(), 1u);
  EXPECT_EQ(t.added[0].name, WStr(L"X"));
  EXPECT_EQ(t.added[0].index, saved.added[0].index);
  EXPECT_EQ(t.added[0].ctrl, list->GetSubCtrl(1));
  // The reference is not persisted, so the monitored entries were not
  // saved: they are built again at the next override.
  EXPECT_TRUE(t.monitored.empty());
}

TEST_F(ListControllerKindTest, NamesFromTheListArePrintedAsText) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Step([&] { list_->SetName(1, L"%s%n%d"); });
  host::ClearListener();
  record->PrintData();
  const std::wstring printed = host::ListenerText().data();
  EXPECT_NE(printed.find(L"\nRenamed Ctrls: B(1)->%s%n%d, "), std::wstring::npos) << printed;
  EXPECT_NE(printed.find(L"\nMonitored Ctrls: A(0), ("), std::wstring::npos) << printed;
  EXPECT_EQ(printed.back(), L'\n');
}

TEST_F(ListControllerKindTest, CloneCopiesTheTablesAndClonesTheInsertedControllers) {
  RefAnimListCtrl* record = ReferenceListBox();
  ASSERT_NE(record, nullptr);
  Control* x = NewFloat(10);
  Step([&] { list_->InsertItem(0, x, L"X"); });
  Step([&] { list_->SetName(2, L"Walk"); });
  auto* copy = dynamic_cast<RefAnimListCtrl*>(CloneRefHierarchy(record));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Tables().added.size(), 1u);
  EXPECT_NE(copy->Tables().added[0].ctrl, nullptr);
  EXPECT_NE(copy->Tables().added[0].ctrl, x);
  EXPECT_EQ(copy->Tables().renamed.size(), 1u);
  EXPECT_TRUE(copy->Tables().monitored.empty());
  EXPECT_EQ(copy->GetLastSubAnim(), nullptr);
  copy->DeleteMe();
}

// Counts read from a scene file only size a reservation: whatever they
// say, the tables hold the entries whose chunks are there, and an entry
// cut short fails the load with the tables emptied.
struct ListCountCase {
  const char* what;
  int count;
  int entries;
  bool truncated;
  IOResult result;
  size_t renamed;
};

class ListCountTest : public KindsScene, public ::testing::WithParamInterface<ListCountCase> {};

TEST_P(ListCountTest, CountsFromTheFileAreHintsOnly) {
  const ListCountCase& c = GetParam();
  host::ChunkWriter out;
  out.BeginChunk(44);  // renamed count
  out.Write(&c.count, sizeof c.count, nullptr);
  out.EndChunk();
  for (int i = 0; i < c.entries; ++i) {
    out.BeginChunk(45);
    out.BeginChunk(0);
    out.WriteWString(L"B");
    out.EndChunk();
    out.BeginChunk(1);
    out.Write(&i, sizeof i, nullptr);
    out.EndChunk();
    if (!c.truncated) {
      out.BeginChunk(2);
      out.WriteWString(L"Walk");
      out.EndChunk();
    }
    out.EndChunk();
  }
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnimListCtrl record;
  EXPECT_EQ(record.Load(&in), c.result);
  EXPECT_EQ(record.Tables().renamed.size(), c.renamed);
  EXPECT_EQ(record.NumRefs(), RefAnimListCtrl::kFirstAddedRef);
}

INSTANTIATE_TEST_SUITE_P(Counts, ListCountTest,
                         ::testing::Values(ListCountCase{"Negative", -5, 1, false, IO_OK, 1},
                                           ListCountCase{"Zero", 0, 2, false, IO_OK, 2},
                                           ListCountCase{"Huge", 0x7FFFFFFF, 2, false, IO_OK, 2},
                                           ListCountCase{"LargerThanTheEntries", 100, 1, false, IO_OK, 1},
                                           ListCountCase{"EntryCutShort", 2, 2, true, IO_ERROR, 0}),
                         [](const ::testing::TestParamInfo<ListCountCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
