// A referenced node that lights leave out is deleted, the scene is saved,
// and the deletion is undone. The save's preparation takes the deleted
// node's empty entry out of every exclusion list, so the file holds none;
// the scene gets the entry back after the save, and the undo puts the node
// back at its place in the master's light's list and in the user's own
// light's list, without taking another node's place. The redo takes it out
// again, and what the lists then hold is what a later file keeps.
#include <gtest/gtest.h>

#include "tests/engine/SceneScriptFixture.h"

namespace {

const MCHAR* const kUndo = L"actionMan.executeAction 0 \"40015\"";
const MCHAR* const kRedo = L"actionMan.executeAction 0 \"40016\"";
const char* const kListed = "#($T1, $PC) #($T1, $T2)";
const char* const kWithoutT1 = "#($PC) #($T2)";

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
    ASSERT_EQ(Lists(), kListed);
  }
  static std::string Lists() {
    return Run(L"($Lt.excludeList as string) + \" \" + ($UL.excludeList as string)").GetText().ToUTF8();
  }
  void Save() const { Run(L"saveMaxFile " + Quoted(FilePath("scene.max"))); }
  // Saves, opens the file again and reloads the reference.
  void SaveReopenReload() const {
    const WStr scene = Quoted(FilePath("scene.max"));
    Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt\nloadMaxFile " + scene +
        L"\n(Vantorel.GetAllVantorel())[1].Reload()");
  }
};

// Saves between the deletion and its undo: one or several.
class ExclusionListUndoAfterSavesTest : public ExclusionListUndoAfterSaveTest, public ::testing::WithParamInterface<int> {};

TEST_P(ExclusionListUndoAfterSavesTest, UndoPutsTheNodeBackAtItsPlaceInEveryList) {
  ReferenceMaster();
  Run(L"undo on (delete $T1)");
  ASSERT_EQ(Lists(), kWithoutT1);
  for (int i = 0; i < GetParam(); ++i) Save();
  Run(kUndo);
  EXPECT_EQ(Count(L"T1"), 1);
  EXPECT_EQ(Lists(), kListed);

  // The lists as the undo left them are what the file and the reference's
  // records keep.
  SaveReopenReload();
  EXPECT_EQ(Count(L"T1"), 1);
  EXPECT_EQ(Lists(), kListed);
  SaveReopenReload();
  EXPECT_EQ(Lists(), kListed);
}

INSTANTIATE_TEST_SUITE_P(Saves, ExclusionListUndoAfterSavesTest, ::testing::Values(1, 2));

TEST_F(ExclusionListUndoAfterSaveTest, RedoTakesTheNodeOutAgainAndLeavesTheOthers) {
  ReferenceMaster();
  Run(L"undo on (delete $T1)");
  Save();
  Run(kUndo);
  ASSERT_EQ(Lists(), kListed);
  Run(kRedo);
  EXPECT_EQ(Count(L"T1"), 0);
  EXPECT_EQ(Lists(), kWithoutT1);
  Save();
  Run(kUndo);
  EXPECT_EQ(Lists(), kListed);
  Run(kRedo);
  EXPECT_EQ(Lists(), kWithoutT1);

  // The reload brings the master's light back without the deleted node.
  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Count(L"T1"), 0);
  EXPECT_EQ(Lists(), kWithoutT1);
  SaveReopenReload();
  EXPECT_EQ(Count(L"T1"), 0);
  EXPECT_EQ(Lists(), kWithoutT1);
}

// Two deletions from the same lists, one save, two undos: each undo puts
// its node back at its own place.
TEST_F(ExclusionListUndoAfterSaveTest, EachUndoPutsItsOwnNodeBack) {
  ReferenceMaster();
  Run(L"undo on (delete $T1)\nundo on (delete $PC)");
  ASSERT_EQ(Lists(), "#() #($T2)");
  Save();
  Run(kUndo);
  EXPECT_EQ(Lists(), kWithoutT1);
  Run(kUndo);
  EXPECT_EQ(Lists(), kListed);
  SaveReopenReload();
  EXPECT_EQ(Lists(), kListed);
}

}  // namespace
