// A save takes the references' content out of the file into a temporary
// scene entry, and keeps what it takes off lightened nodes in a holder node
// made for the save. Making that node is broadcast: a user's callback that
// deletes the node, or the scene's entries with the temporary one, stops
// the save's preparation before anything is taken out. The save still
// writes a file that opens with the reference's content once, and the
// scene keeps its content and no temporary entry or holder.
#include <gtest/gtest.h>

#include "core/OperationState.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct HolderDeletion {
  const char* name;
  // Run by a callback on the holder node's creation, n the node.
  const MCHAR* script;
};

void PrintTo(const HolderDeletion& d, std::ostream* os) { *os << d.name; }

const HolderDeletion kDeletions[] = {
    {"HolderNode", L"delete n"},
    {"TemporaryEntry", L"xrefs.deleteAllXRefs()"},
};

class SaveHolderDeletedTest : public enginetest::SceneScriptFixture,
                              public ::testing::WithParamInterface<HolderDeletion> {
 protected:
  static void ExpectContentOnce() {
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
    EXPECT_EQ(Count(L"Crate"), 1);
    EXPECT_EQ(Count(L"Lid"), 1);
    EXPECT_EQ(Count(L"VTHN"), 0);
    EXPECT_EQ(Run(L"xrefs.getXRefFileCount()").i, 0);
  }
};

TEST_P(SaveHolderDeletedTest, SaveWritesTheSceneAndLeavesNothingBehind) {
  const WStr master = SaveScene("m1.max", L"c = box name:\"Crate\"\nbox name:\"Lid\" parent:c");
  const WStr scene = FilePath("scene.max");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\nscene = " + Quoted(scene) + L"\nholderDeletions = 0\n" +
      L"fn deleteHolder = (\nn = callbacks.notificationParam()\nif n.name == \"VTHN\" do (\nholderDeletions += 1\n" +
      GetParam().script + L"\n)\n)\ncallbacks.addScript #sceneNodeAdded deleteHolder id:#deleteHolder");
  Run(L"saveMaxFile scene");
  Run(L"callbacks.removeScripts id:#deleteHolder");

  EXPECT_EQ(Run(L"holderDeletions").i, 1);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(IsReferenceOperationRunning());
  ExpectContentOnce();
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  ExpectContentOnce();
}

INSTANTIATE_TEST_SUITE_P(Deletions, SaveHolderDeletedTest, ::testing::ValuesIn(kDeletions),
                         [](const ::testing::TestParamInfo<HolderDeletion>& info) { return info.param.name; });


// The holder node deleted by a callback on a link the save's preparation
// makes, before any node is lightened: a node whose object a node of the
// user's depends on keeps its own object and transform, which the file
// and the scene then hold, and nothing is left behind.
TEST_F(SaveHolderDeletedTest, HolderDeletedOnALinkLeavesTheNodesTheirOwnParts) {
  const WStr master = SaveScene("m1.max", L"box name:\"Crate\"\nbox name:\"Lid\"");
  const WStr scene = FilePath("scene.max");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\nscene = " + Quoted(scene) +
      L"\nmine = box name:\"Mine\"\npc = position_constraint()\nmine.controller.position = pc\n"
      L"pc.appendTarget $Crate 100\nkid = box name:\"Kid\"\nkid.parent = $Lid\nholder = undefined\nlinks = 0\n"
      L"fn noteHolder = (\nn = callbacks.notificationParam()\nif n.name == \"VTHN\" do holder = n\n)\n"
      L"fn deleteHolder = (\nlinks += 1\nif links == 2 do delete holder\n)\n"
      L"callbacks.addScript #sceneNodeAdded noteHolder id:#deleteHolder\n"
      L"callbacks.addScript #nodeLinked deleteHolder id:#deleteHolder");
  Run(L"saveMaxFile scene");
  Run(L"callbacks.removeScripts id:#deleteHolder");

  EXPECT_GE(Run(L"links").i, 2);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  ExpectContentOnce();
  const WStr ownParts =
      L"if ($Crate.baseObject as string) == \"<Box>\" and ($Crate.controller as string) != \"<EmptyController>\" "
      L"then 1 else 0";
  EXPECT_EQ(Run(ownParts).i, 1);
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  ExpectContentOnce();
  EXPECT_EQ(Run(ownParts).i, 1);
}

}  // namespace
