// A referenced node the user linked below another node, that node deleted
// with undo on (the host moves the child to the root), the child linked
// elsewhere outside the history (undo off, or a callback of a redo), then
// the deletion undone: the host's undo puts the deleted node back with its
// children below it, the child among them, whatever was made of its link
// since. The child's record follows the scene, so a reload, and a save, an
// open and a reload, leave the child where the undo put it, not below the
// node it was linked to outside the history.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace relinkedchildofundonedeletion {

struct RelinkCase {
  const char* name;
  const MCHAR* child;   // the referenced node the user links
  const MCHAR* parent;  // the node it is linked below, then deleted
  const MCHAR* steps;   // after the deletion: the link outside the history and the undo
  const char* shown;    // where the child stands once the steps are over
};

void PrintTo(const RelinkCase& c, std::ostream* os) { *os << c.name; }

const RelinkCase kCases[] = {
    // Reference A holds Crate > Lid, reference B Lamp > Bulb and CamB; Mine
    // is the user's.
    {"OtherReferencesParentUndoOff", L"Lamp", L"Crate",
     L"undo off ($Lamp.parent = $Lid)\nactionMan.executeAction 0 \"40015\"\n", "Crate [0,0,50]"},
    {"OtherReferencesParentToUsersNode", L"Lamp", L"Crate",
     L"undo off ($Lamp.parent = $Mine)\nactionMan.executeAction 0 \"40015\"\n", "Crate [0,0,50]"},
    {"SameReferencesParentUndoOff", L"Bulb", L"CamB",
     L"undo off ($Bulb.parent = $Lamp)\nactionMan.executeAction 0 \"40015\"\n", "CamB [0,5,50]"},
    {"RedoCallbackThenUndo", L"Lamp", L"Crate",
     L"callbacks.addScript #sceneRedo \"if $Lamp != undefined and $Lid != undefined do $Lamp.parent = $Lid\" "
     L"id:#relink\nactionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\n"
     L"callbacks.removeScripts id:#relink\nactionMan.executeAction 0 \"40015\"\n",
     "Crate [0,0,50]"},
};

class RelinkedChildOfUndoneDeletionTest : public enginetest::SceneScriptFixture,
                                          public ::testing::WithParamInterface<RelinkCase> {
 protected:
  static void ReloadAll() { Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()"); }
  // Links the child below the parent, deletes the parent with undo on and
  // runs the case's steps.
  void LinkDeleteAndUndo() {
    const RelinkCase& c = GetParam();
    const WStr a = SaveScene("a.max", L"box name:\"Lid\" pos:[0,10,0] parent:(box name:\"Crate\" pos:[10,0,0])");
    const WStr b = SaveScene("b.max",
                             L"box name:\"Bulb\" pos:[0,5,50] parent:(box name:\"Lamp\" pos:[0,0,50])\n"
                             L"freeCamera name:\"CamB\" pos:[0,50,20]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(a) +
        L"\nVantorel.AddVantorel " + Quoted(b) + L"\nbox name:\"Mine\" pos:[5,5,5]\n$" + c.child + L".parent = $" +
        c.parent + L"\nundo on (delete $" + c.parent + L")");
    ASSERT_EQ(Placement(c.child).rfind("root", 0), 0u);
    Run(c.steps);
    ASSERT_EQ(Placement(c.child), c.shown);
  }
};

TEST_P(RelinkedChildOfUndoneDeletionTest, TheChildStaysWhereTheUndoPutIt) {
  const RelinkCase& c = GetParam();
  LinkDeleteAndUndo();
  if (HasFatalFailure()) return;
  ReloadAll();
  EXPECT_EQ(Placement(c.child), c.shown) << "reloaded";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(c.child), c.shown) << "opened";
  ReloadAll();
  EXPECT_EQ(Placement(c.child), c.shown) << "opened and reloaded";
}

// The deletion redone takes the child to the root again, and it stays there.
TEST_P(RelinkedChildOfUndoneDeletionTest, TheRedoneDeletionLeavesTheChildAtTheRoot) {
  const RelinkCase& c = GetParam();
  LinkDeleteAndUndo();
  if (HasFatalFailure()) return;
  Run(L"actionMan.executeAction 0 \"40016\"");
  const std::string redone = Placement(c.child);
  EXPECT_EQ(redone.rfind("root", 0), 0u) << redone;
  ReloadAll();
  EXPECT_EQ(Placement(c.child), redone) << "reloaded";
}

INSTANTIATE_TEST_SUITE_P(Cases, RelinkedChildOfUndoneDeletionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RelinkCase>& info) { return std::string(info.param.name); });

}  // namespace relinkedchildofundonedeletion
