// A referenced node that lights leave out is deleted, the scene is saved,
// and the deletion is undone. The save's preparation takes the deleted
// node's empty entry out of every exclusion list (outside any undo), so
// the entries behind it move up: the undo must leave the nodes still
// listed where they are (the master's light's and the user's own light's)
// rather than put the deleted node back over one of them.
#include <gtest/gtest.h>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class ExclusionListUndoAfterSaveTest : public enginetest::SceneScriptFixture {
 protected:
  // The master: two boxes and a light leaving out the first box and the
  // light's neighbour box; the user's light leaves out both boxes.
  void ReferenceMaster() {
    const WStr master = SaveScene("master.max",
                                  L"t1 = box name:\"T1\" pos:[40,0,0]\nt2 = box name:\"T2\" pos:[0,40,0]\n"
                                  L"pc = box name:\"PC\"\nlt = omniLight name:\"Lt\"\nlt.excludeList = #(t1, pc)\n");
    Run(L"Vantorel.AddVantorel " + Quoted(master) +
        L"\nul = omniLight name:\"UL\"\nul.excludeList = #($T1, $T2)");
  }
  static std::string Lists() {
    return Run(L"($Lt.excludeList as string) + \" \" + ($UL.excludeList as string)").GetText().ToUTF8();
  }
};

TEST_F(ExclusionListUndoAfterSaveTest, UndoKeepsTheNodesListedBehindTheDeletedOne) {
  ReferenceMaster();
  ASSERT_EQ(Lists(), "#($T1, $PC) #($T1, $T2)");
  Run(L"undo on (delete $T1)");
  ASSERT_EQ(Lists(), "#($PC) #($T2)");
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene));
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Count(L"T1"), 1);
  // The save took the deleted node's entries out for good: the node comes
  // back, the others stay listed.
  EXPECT_EQ(Lists(), "#($PC) #($T2)");
  Run(L"actionMan.executeAction 0 \"40016\"");
  EXPECT_EQ(Count(L"T1"), 0);
  EXPECT_EQ(Lists(), "#($PC) #($T2)");

  // The reload brings the master's light back as the master has it.
  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Lists(), "#($PC) #($T2)");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\n(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Count(L"T1"), 0);
  EXPECT_EQ(Lists(), "#($PC) #($T2)");
}

}  // namespace
