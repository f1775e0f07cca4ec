// The names of referenced nodes the user deleted, with undo and redo: many
// nodes deleted in one step, names forgotten again, and records found in a
// table that changed shape between deletions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hold.h"
#include "INodeTab.h"
#include "Interface.h"
#include "engine/DeletedNameRestore.h"
#include "tests/model/ModelTestScene.h"

namespace {

class DeletedNamesUndoTest : public modeltest::SceneFixture {
 protected:
  static std::vector<WStr> Names(VantorelHelper* helper) {
    std::vector<WStr> names;
    for (WStr* name : helper->NodesToDelete()) names.push_back(name ? *name : WStr(L"<null>"));
    return names;
  }
  static int LiveRecords(VantorelHelper* helper) {
    int n = 0;
    for (RefNode* record : helper->RefNodes()) n += record ? 1 : 0;
    return n;
  }
};

// One undoable step deletes every referenced node: each name is noted once,
// in the order of deletion; undo empties the list and brings every record
// back, redo notes them again in the same order.
TEST_F(DeletedNamesUndoTest, ManyNodesDeletedInOneStepUndoAndRedoAsOne) {
  constexpr int kNodes = 300;
  VantorelHelper* helper = MakeHelper();
  INodeTab nodes;
  std::vector<WStr> expected;
  for (int i = 0; i < kNodes; ++i) {
    WStr name = WStr(L"Box") + std::to_wstring(i);
    INode* node = MakeBoxNode(name.data());
    helper->CreateRefNode(node);
    nodes.Append(node);
    expected.push_back(name);
  }
  theHold.Begin();
  GetCOREInterface()->DeleteNodes(nodes);
  theHold.Accept(L"Delete");
  EXPECT_EQ(Names(helper), expected);
  EXPECT_EQ(LiveRecords(helper), 0);
  EXPECT_EQ(helper->NumRefNodes(), kNodes);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Names(helper).empty());
  EXPECT_EQ(LiveRecords(helper), kNodes);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(helper), expected);
  EXPECT_EQ(LiveRecords(helper), 0);
}

// Forgetting a name removes every entry of it; undo puts each back at its
// place among the others, redo takes them out again. An absent name
// changes nothing and leaves nothing to undo.
TEST_F(DeletedNamesUndoTest, ForgottenNameComesBackAtItsPlaces) {
  VantorelHelper* helper = MakeHelper();
  for (const MCHAR* name : {L"A", L"B", L"A", L"C", L"A"}) helper->NodesToDelete().Append(new WStr(name));
  const std::vector<WStr> before{L"A", L"B", L"A", L"C", L"A"};

  theHold.Begin();
  helper->ForgetDeletedNode(L"A");
  helper->ForgetDeletedNode(L"Absent");
  theHold.Accept(L"Forget");
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"B", L"C"}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(helper), before);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"B", L"C"}));

  // Without a hold the change is made all the same.
  helper->ForgetDeletedNode(L"B");
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"C"}));
  EXPECT_EQ(DeletedNameRestore::RemoveAll(helper, &helper->NodesToDelete(), L"Absent"), nullptr);
}

// Undo of a deletion followed by a forget, both in one step, in reverse.
TEST_F(DeletedNamesUndoTest, DeletionAndForgetInOneStepUndoInReverse) {
  VantorelHelper* helper = MakeHelper();
  INode* a = MakeBoxNode(L"A");
  INode* b = MakeBoxNode(L"B");
  helper->CreateRefNode(a);
  helper->CreateRefNode(b);
  helper->NodesToDelete().Append(new WStr(L"Old"));
  theHold.Begin();
  GetCOREInterface()->DeleteNode(a);
  helper->ForgetDeletedNode(L"Old");
  GetCOREInterface()->DeleteNode(b);
  theHold.Accept(L"Step");
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"A", L"B"}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"Old"}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"A", L"B"}));
}

// A file may name two nodes alike. The second one's deletion, undone and
// redone, notes its own entry again beside the first one's: the node is
// still in the scene when its record's redo runs, so the entry of the same
// name already in the list is not its own. Undone once more, it takes only
// its own entry out; the first deletion stays noted.
TEST_F(DeletedNamesUndoTest, RedoOfADeletionBesideAnEarlierOneOfTheSameName) {
  VantorelHelper* helper = MakeHelper();
  INode* first = MakeBoxNode(L"A");
  INode* second = MakeBoxNode(L"A");
  helper->CreateRefNode(first);
  helper->CreateRefNode(second);
  for (INode* node : {first, second}) {
    theHold.Begin();
    GetCOREInterface()->DeleteNode(node);
    theHold.Accept(L"Delete");
  }
  const std::vector<WStr> both{L"A", L"A"};
  const std::vector<WStr> firstOnly{L"A"};
  ASSERT_EQ(Names(helper), both);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(helper), firstOnly);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(helper), both);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(helper), firstOnly);
}

// The record table is compacted between two deletions: the second record
// is found at its new place and its own entry is emptied.
TEST_F(DeletedNamesUndoTest, RecordIsFoundAfterTheTableChangedShape) {
  VantorelHelper* helper = MakeHelper();
  INode* a = MakeBoxNode(L"A");
  INode* b = MakeBoxNode(L"B");
  INode* c = MakeBoxNode(L"C");
  helper->CreateRefNode(a);
  RefNode* recordB = helper->CreateRefNode(b);
  helper->CreateRefNode(c);
  GetCOREInterface()->DeleteNode(a);
  ASSERT_EQ(helper->GetRefNode(0), nullptr);
  // Drop the empty entry, as the start of a load does.
  Tab<RefNode*>& records = helper->RefNodes();
  records.Delete(0, 1);
  ASSERT_EQ(helper->GetRefNode(0), recordB);

  GetCOREInterface()->DeleteNode(c);
  EXPECT_EQ(Names(helper), (std::vector<WStr>{L"A", L"C"}));
  EXPECT_EQ(helper->GetRefNode(0), recordB);
  EXPECT_EQ(helper->GetRefNode(1), nullptr);
  EXPECT_EQ(helper->NumRefNodes(), 2);
}

}  // namespace
