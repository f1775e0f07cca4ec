// The order of a node's children through insertions and removals at any
// place, mass deletions and their undo: the child list must answer the
// same children, indexes and order a plain list would.
#include <algorithm>
#include <random>
#include <vector>

#include "Hold.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

using ChildOrder = HostFixture;

std::vector<INode*> Children(INode* parent) {
  std::vector<INode*> out;
  for (int i = 0; i < parent->NumberOfChildren(); ++i) out.push_back(parent->GetChildNode(i));
  return out;
}

void ExpectChildren(INode* parent, const std::vector<INode*>& want) {
  ASSERT_EQ(parent->NumberOfChildren(), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(parent->GetChildNode(static_cast<int>(i)), want[i]) << "index " << i;
    ASSERT_EQ(parent->ChildIndex(want[i]), static_cast<int>(i)) << "index " << i;
  }
  EXPECT_EQ(parent->GetChildNode(-1), nullptr);
  EXPECT_EQ(parent->GetChildNode(static_cast<int>(want.size())), nullptr);
}

// Raw links and unlinks at random places against a plain list, with
// sizes that make the list leave gaps, squeeze and reopen them.
TEST_F(ChildOrder, RandomInsertionsAndRemovalsKeepTheOrderOfAPlainList) {
  theHold.Suspend();
  INode* parent = MakeNode(L"Parent");
  std::vector<INode*> pool;
  for (int i = 0; i < 300; ++i) pool.push_back(MakeNode(L"Kid"));
  std::vector<INode*> model;
  std::mt19937 rng(7);
  for (int step = 0; step < 4000; ++step) {
    INode* n = pool[rng() % pool.size()];
    auto it = std::find(model.begin(), model.end(), n);
    if (it != model.end() && rng() % 3 != 0) {
      model.erase(it);
      n->UnlinkFromParentRaw();
    } else if (it == model.end()) {
      int at = static_cast<int>(rng() % (model.size() + 2)) - 1;  // -1: last
      parent->LinkChildRaw(n, at);
      if (at < 0 || at >= static_cast<int>(model.size()))
        model.push_back(n);
      else
        model.insert(model.begin() + at, n);
    }
    if (step % 97 == 0) ExpectChildren(parent, model);
  }
  ExpectChildren(parent, model);
  EXPECT_EQ(parent->ChildIndex(parent), -1);
  for (INode* n : pool)
    if (!n->GetParentNode()) parent->LinkChildRaw(n);  // the scene's reset deletes them
  theHold.Resume();
}

// Runs of insertions at one place, ascending and descending, as undo and
// the relinking of a deleted node's children make them.
TEST_F(ChildOrder, RunsOfInsertionsAtOnePlaceKeepTheirOrder) {
  theHold.Suspend();
  INode* parent = MakeNode(L"Parent");
  std::vector<INode*> model;
  for (int i = 0; i < 5; ++i) {
    model.push_back(MakeNode(L"Base"));
    parent->LinkChildRaw(model.back());
  }
  for (int i = 0; i < 200; ++i) {  // always at index 2
    INode* n = MakeNode(L"Down");
    parent->LinkChildRaw(n, 2);
    model.insert(model.begin() + 2, n);
  }
  for (int i = 0; i < 200; ++i) {  // 1, 2, 3 ...
    INode* n = MakeNode(L"Up");
    parent->LinkChildRaw(n, 1 + i);
    model.insert(model.begin() + 1 + i, n);
  }
  ExpectChildren(parent, model);
  theHold.Resume();
}

struct DeleteOrder {
  const char* name;
  // Picks the nodes to delete, in order, from the children.
  std::vector<INode*> (*pick)(const std::vector<INode*>&);
};

const DeleteOrder kOrders[] = {
    {"FrontToBack", [](const std::vector<INode*>& k) { return k; }},
    {"BackToFront", [](const std::vector<INode*>& k) { return std::vector<INode*>(k.rbegin(), k.rend()); }},
    {"EveryOther",
     [](const std::vector<INode*>& k) {
       std::vector<INode*> out;
       for (size_t i = 0; i < k.size(); i += 2) out.push_back(k[i]);
       return out;
     }},
    {"Shuffled",
     [](const std::vector<INode*>& k) {
       std::vector<INode*> out = k;
       std::shuffle(out.begin(), out.end(), std::mt19937(3));
       return out;
     }},
};

class MassDeletion : public HostFixture, public ::testing::WithParamInterface<DeleteOrder> {};

TEST_P(MassDeletion, LeavesTheRestInOrderAndUndoRestoresAll) {
  Interface* ip = GetCOREInterface();
  INode* parent = MakeNode(L"Parent");
  for (int i = 0; i < 600; ++i) {
    INode* kid = MakeNode(L"Kid");
    parent->AttachChild(kid);
    if (i % 50 == 0) kid->AttachChild(MakeNode(L"Grandchild"));  // moves up in place of its parent
  }
  std::vector<INode*> before = Children(parent);
  std::vector<INode*> doomed = GetParam().pick(before);
  std::vector<ULONG> handles;
  for (INode* n : before) handles.push_back(n->GetHandle());

  // What a plain list would keep: each deleted kid's children take its place.
  std::vector<INode*> expected;
  std::vector<INode*> sorted = doomed;
  std::sort(sorted.begin(), sorted.end());
  for (INode* n : before) {
    if (!std::binary_search(sorted.begin(), sorted.end(), n)) {
      expected.push_back(n);
    } else {
      for (INode* g : Children(n)) expected.push_back(g);
    }
  }

  INodeTab tab;
  for (INode* n : doomed) tab.Append(n);
  theHold.Begin();
  EXPECT_EQ(ip->DeleteNodes(tab), doomed.size());
  theHold.Accept(L"Delete");
  ExpectChildren(parent, expected);

  ASSERT_TRUE(theHold.Undo());
  std::vector<INode*> back;
  for (ULONG h : handles) back.push_back(ip->GetINodeByHandle(h));
  ExpectChildren(parent, back);
  for (int i = 0; i < 600; i += 50) EXPECT_EQ(back[static_cast<size_t>(i)]->NumberOfChildren(), 1);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(parent->NumberOfChildren(), static_cast<int>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Orders, MassDeletion, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<DeleteOrder>& p) { return std::string(p.param.name); });

}  // namespace
