// A master that holds a reference of its own: when the outer reference
// loads it, the nested helper's content becomes the outer reference's and
// the nested helper goes for good. Deleting the nested helper's node is
// announced, and a user's callback on that announcement may delete other
// nodes the outer load has just merged: one of the master's own nodes, or
// one the nested helper brought. The load follows the deletion (it reads
// no freed node), ends loaded, and the next reload brings the deleted
// content back from the file, since it never was the user's deletion of a
// referenced node.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct NestedMergeDeletion {
  const char* name;
  // The notification's name for callbacks.addScript.
  const MCHAR* notification;
  // The node the callback deletes.
  const MCHAR* deleted;
};

void PrintTo(const NestedMergeDeletion& c, std::ostream* os) { *os << c.name; }

class NestedHelperMergeCallbackTest : public enginetest::SceneScriptFixture,
                                      public ::testing::WithParamInterface<NestedMergeDeletion> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", L"box name:\"Crate\"\nbox name:\"Lid\"");
    // The outer master: a node of its own, listed before its nested helper.
    const WStr outer = SaveScene("outer.max", L"box name:\"Floor\"\nVantorel.AddVantorel " + Quoted(master));
    Run(L"outer = " + Quoted(outer) + L"\n");
  }

  static void ExpectRecordsLive(VantorelHelper* helper) {
    for (RefNode* record : helper->RefNodes()) {
      if (record && record->GetNode()) {
        EXPECT_TRUE(IsAnimAlive(record->GetNode()));
      }
    }
  }
};

TEST_P(NestedHelperMergeCallbackTest, TheLoadFollowsTheDeletionAndTheReloadBringsItBack) {
  const NestedMergeDeletion& c = GetParam();
  // Removes itself first: its own deletion is announced too.
  Run(L"callbacks.addScript #" + WStr(c.notification) +
      L" \"callbacks.removeScripts id:#userDeletes; if $" + WStr(c.deleted) + L" != undefined do delete $" +
      WStr(c.deleted) + L"\" id:#userDeletes");
  Run(L"ref = Vantorel.AddVantorel outer");
  Run(L"callbacks.removeScripts id:#userDeletes");

  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  VantorelHelper* helper = HelperOf(L"outer");
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  ExpectRecordsLive(helper);
  EXPECT_EQ(Count(c.deleted), 0);
  EXPECT_EQ(Count(L"Floor") + Count(L"Crate") + Count(L"Lid"), 2);

  Run(L"ref.Reload()");
  helper = HelperOf(L"outer");
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  ExpectRecordsLive(helper);
  EXPECT_EQ(Count(L"Floor"), 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
}

// The nested helper node's deletion is announced before and after it.
const NestedMergeDeletion kNestedMergeDeletions[] = {
    {"PreDeleteDeletesAMastersNode", L"nodePreDelete", L"Floor"},
    {"PostDeleteDeletesAMastersNode", L"nodePostDelete", L"Floor"},
    {"PreDeleteDeletesANestedNode", L"nodePreDelete", L"Lid"},
    {"PostDeleteDeletesANestedNode", L"nodePostDelete", L"Lid"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NestedHelperMergeCallbackTest, ::testing::ValuesIn(kNestedMergeDeletions),
                         testsupport::CaseNames());

}  // namespace
