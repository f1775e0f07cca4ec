// The undo record of a node property edit puts back, and puts forward
// again, only the property the edit changed: another property of the node
// changed since without a record (a callback, a script with undo off) is
// left as it is, down to another switch of the same group and another bit
// of the same lock mask.
#include <functional>
#include <ostream>
#include <string>

#include "Hold.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

constexpr DWORD kOtherWireColor = 0x00405060;

struct NodePropertyPair {
  const char* name;
  std::function<void(INode*)> mine;    // the edit made under undo
  std::function<void(INode*)> other;   // the edit made afterwards with nothing holding
  std::function<bool(INode*)> mineOn;  // the scene shows the first edit
  std::function<bool(INode*)> otherOn; // the scene shows the second edit
};

void PrintTo(const NodePropertyPair& c, std::ostream* os) { *os << c.name; }

bool TransformLocked(INode* n, int type, int axis) { return n->GetTransformLock(type, axis) == TRUE; }

class NodePropertyUndoTest : public HostFixture, public ::testing::WithParamInterface<NodePropertyPair> {};

TEST_P(NodePropertyUndoTest, UndoAndRedoLeaveAnotherPropertyChangedWithoutARecord) {
  const NodePropertyPair& c = GetParam();
  INode* node = MakeNode(L"A");
  theHold.Begin();
  c.mine(node);
  theHold.Accept(L"Edit");
  ASSERT_FALSE(theHold.Holding());
  c.other(node);
  ASSERT_TRUE(c.mineOn(node));
  ASSERT_TRUE(c.otherOn(node));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(c.mineOn(node)) << "after the undo";
  EXPECT_TRUE(c.otherOn(node)) << "after the undo";

  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(c.mineOn(node)) << "after the redo";
  EXPECT_TRUE(c.otherOn(node)) << "after the redo";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NodePropertyUndoTest,
    ::testing::Values(
        NodePropertyPair{"HideThenWireColor", [](INode* n) { n->Hide(TRUE); },
                 [](INode* n) { n->SetWireColor(kOtherWireColor); }, [](INode* n) { return n->IsHidden() == TRUE; },
                 [](INode* n) { return n->GetWireColor() == kOtherWireColor; }},
        NodePropertyPair{"FreezeThenWireColor", [](INode* n) { n->Freeze(TRUE); },
                 [](INode* n) { n->SetWireColor(kOtherWireColor); }, [](INode* n) { return n->IsFrozen() == TRUE; },
                 [](INode* n) { return n->GetWireColor() == kOtherWireColor; }},
        NodePropertyPair{"HideThenRenderable", [](INode* n) { n->Hide(TRUE); },
                 [](INode* n) { n->SetRenderSwitch(NODE_RND_RENDERABLE, FALSE); },
                 [](INode* n) { return n->IsHidden() == TRUE; },
                 [](INode* n) { return n->GetRenderSwitch(NODE_RND_RENDERABLE) == FALSE; }},
        NodePropertyPair{"RenderableThenCastShadows", [](INode* n) { n->SetRenderSwitch(NODE_RND_RENDERABLE, FALSE); },
                 [](INode* n) { n->SetRenderSwitch(NODE_RND_CAST_SHADOWS, FALSE); },
                 [](INode* n) { return n->GetRenderSwitch(NODE_RND_RENDERABLE) == FALSE; },
                 [](INode* n) { return n->GetRenderSwitch(NODE_RND_CAST_SHADOWS) == FALSE; }},
        NodePropertyPair{"RotationLockThenPositionLock", [](INode* n) { n->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Z, TRUE); },
                 [](INode* n) { n->SetTransformLock(INODE_LOCKPOS, INODE_LOCK_X, TRUE); },
                 [](INode* n) { return TransformLocked(n, INODE_LOCKROT, INODE_LOCK_Z); },
                 [](INode* n) { return TransformLocked(n, INODE_LOCKPOS, INODE_LOCK_X); }},
        NodePropertyPair{"UserPropsThenHide", [](INode* n) { n->SetUserPropBuffer(L"weight = 3"); },
                 [](INode* n) { n->Hide(TRUE); },
                 [](INode* n) {
                   MSTR buf;
                   n->GetUserPropBuffer(buf);
                   return buf == L"weight = 3";
                 },
                 [](INode* n) { return n->IsHidden() == TRUE; }}),
    [](const ::testing::TestParamInfo<NodePropertyPair>& info) { return std::string(info.param.name); });

using NodePropertyUndo = HostFixture;

// The property the edit changed goes back to its value before the edit, as
// a setter's own record puts it, whatever it was set to since.
TEST_F(NodePropertyUndo, UndoPutsTheEditedPropertyBackWhateverItHoldsNow) {
  INode* node = MakeNode(L"A");
  const DWORD before = node->GetWireColor();
  theHold.Begin();
  node->SetWireColor(0x00102030);
  theHold.Accept(L"Edit");
  node->SetWireColor(kOtherWireColor);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(node->GetWireColor(), before);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(node->GetWireColor(), 0x00102030u);
}

}  // namespace
