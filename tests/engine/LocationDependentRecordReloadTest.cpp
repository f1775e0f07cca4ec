// A referenced helper object that a node of the user's instances is location
// dependent: its record is kept through a reload (its only mark is the
// location dependence) and re-binds to the object the reload merged, the one
// the user's instance now shares with the referenced node, so the record
// never holds on to the object the reload left behind. (The instance itself
// is moved by the node record's own location-dependence step, which runs
// before the records of the node's animatables.)
#include <gtest/gtest.h>

#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimLocDep.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

class LocationDependentRecordReloadTest : public enginetest::SceneScriptFixture {
 protected:
  // The record of the referenced dummy's object kind, if the node keeps one.
  static RefAnimLocDep* DummyObjectRecord() {
    INode* dummy = Node(L"D");
    RefNode* record = dummy ? GetRefNodeFromAnim(dummy) : nullptr;
    if (!record) return nullptr;
    for (RefAnim* entry : record->GetRefAnims())
      if (auto* found = dynamic_cast<RefAnimLocDep*>(entry)) return found;
    return nullptr;
  }
};

TEST_F(LocationDependentRecordReloadTest, AKeptRecordRebindsToTheReloadedObjectTheUsersInstanceShares) {
  const WStr master = FilePath("master.max");
  Run(L"dummy name:\"D\" boxsize:[10,10,10]\nsaveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"h = (Vantorel.AddVantorel ") + Quoted(master) + L").baseObject.VantorelHelper");
  RefAnimLocDep* record = DummyObjectRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));
  const RefPathNumbers numbers = record->GetPathByNumber();

  Run(L"twin = instance $D\ntwin.name = \"Twin\"");
  for (int reload = 0; reload < 2; ++reload) {
    Object* before = Node(L"D")->GetObjectRef();
    EXPECT_EQ(Run(L"h.Reload()").i, 1) << reload;
    ASSERT_EQ(Count(L"D"), 1) << reload;
    ASSERT_EQ(Count(L"Twin"), 1) << reload;
    Object* merged = Node(L"D")->GetObjectRef();
    ASSERT_NE(merged, before) << reload;
    // The same record, kept for its location dependence alone.
    ASSERT_EQ(DummyObjectRecord(), record) << reload;
    EXPECT_EQ(record->GetFlags() & 0xFF, REFANIM_LOCDEP) << reload;
    // It stands at its path on the merged object, which the user's instance
    // shares with the referenced node.
    EXPECT_EQ(record->GetAnim(), merged) << reload;
    EXPECT_TRUE(SameRefPath(record->GetPathByNumber(), numbers)) << reload;
    EXPECT_EQ(Node(L"Twin")->GetObjectRef(), merged) << reload;
  }
}

}  // namespace
