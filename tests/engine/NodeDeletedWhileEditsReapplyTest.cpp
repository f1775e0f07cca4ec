// A user's callback deletes a referenced node while a reload takes the
// user's edits off it or puts them back: the edits of one kind are several
// writes to the node, each broadcast, and the user's own children linked
// under it are unlinked and linked back one by one. The reload goes on
// without the node, the user's children stay in the scene, and the next
// reload brings the node back with the user's edits.
#include <gtest/gtest.h>

#include "core/OperationState.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct DeletionMoment {
  const char* name;
  // The user's edit of the referenced node Crate.
  const MCHAR* edit;
  // The notification whose callback deletes Crate, and the condition on
  // the broadcast's node n (where the notification names one) that picks
  // the moment.
  const MCHAR* notification;
  const MCHAR* when;
  // True once the edit is on Crate again.
  const MCHAR* editShown;
  // Deleted by the unload's work, the node comes back with the load.
  bool backAtOnce = false;
};

void PrintTo(const DeletionMoment& m, std::ostream* os) { *os << m.name; }

constexpr const MCHAR* kUserChildren = L"u1 = box name:\"U1\"\nu2 = box name:\"U2\"\nu1.parent = $Crate\nu2.parent = $Crate";
constexpr const MCHAR* kChildrenShown = L"$U1.parent == $Crate and $U2.parent == $Crate";

const DeletionMoment kMoments[] = {
    {"RenderSwitches", L"$Crate.renderable = false\n$Crate.castShadows = false", L"197", L"true",
     L"not $Crate.renderable and not $Crate.castShadows"},
    {"DisplaySwitches", L"$Crate.boxMode = true\n$Crate.allEdges = true", L"#nodeDisplayPropertiesChanged",
     L"true", L"$Crate.boxMode and $Crate.allEdges"},
    {"BoneSwitches", L"$Crate.boneEnable = true", L"130", L"true", L"$Crate.boneEnable"},
    // The unload unlinks the user's children before it deletes the node.
    {"ChildUnlinked", kUserChildren, L"#nodeLinked", L"n.parent == undefined and (n.name == \"U1\" or n.name == \"U2\")",
     kChildrenShown, true},
    // The load links them to the fresh node.
    {"ChildLinkedBack", kUserChildren, L"#nodeLinked", L"n.parent == $Crate and n.name == \"U1\"", kChildrenShown},
};

class NodeDeletedWhileEditsReapplyTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<DeletionMoment> {};

TEST_P(NodeDeletedWhileEditsReapplyTest, ReloadGoesOnAndTheNextBringsNodeAndEditsBack) {
  const DeletionMoment& m = GetParam();
  const WStr master = SaveScene("m1.max", L"c = box name:\"Crate\"\nbox name:\"Lid\" parent:c");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\n" + m.edit);
  ASSERT_TRUE(Run(m.editShown).i != 0);
  Run(WStr(L"deletions = 0\nfn deleteCrate = (\nn = callbacks.notificationParam()\n") +
      L"if deletions == 0 and $Crate != undefined and (" + m.when + L") do (\ndeletions += 1\ndelete $Crate\n)\n)\n" +
      L"callbacks.addScript " + m.notification + L" deleteCrate id:#deleteCrate");
  Run(L"ref.Reload()");
  Run(L"callbacks.removeScripts id:#deleteCrate");

  EXPECT_EQ(Run(L"deletions").i, 1);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(IsReferenceOperationRunning());
  EXPECT_EQ(Count(L"Crate"), m.backAtOnce ? 1 : 0);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"U1") + Count(L"U2"), m.edit == kUserChildren ? 2 : 0);

  Run(L"ref.Reload()");
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_TRUE(Run(m.editShown).i != 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, NodeDeletedWhileEditsReapplyTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<DeletionMoment>& info) { return info.param.name; });

}  // namespace
