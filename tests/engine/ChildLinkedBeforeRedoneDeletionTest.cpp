// The user deletes a referenced node with undo on and undoes the deletion;
// then nodes are linked below it outside the undo history (with undo off, or
// by a user's callback of the undo): a node of the user's own, a node of
// another reference and one of the deleted node's own reference. Redoing the
// deletion deletes that node alone, as the deletion itself does: the nodes
// linked since go to its parent where they stand, an undo of the redo puts
// them back below it, and what the redone deletion shows stays through
// reloads and a save, an open and a reload. Nothing the user did not delete
// leaves the scene, and nothing jumps.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace childlinkedbeforeredonedeletion {

struct LinkCase {
  const char* name;
  // Run once the deletion is done, before it is undone.
  const MCHAR* beforeUndo;
  // Run once the deletion is undone.
  const MCHAR* afterUndo;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kCases[] = {
    {"WithUndoOff", L"", L"undo off (for n in #($Mine, $Lamp, $Peg) do n.parent = $Crate)"},
    {"ByACallbackOfTheUndo",
     L"fn linkBelowCrate = (if $Crate != undefined do for n in #($Mine, $Lamp, $Peg) do n.parent = $Crate)\n"
     L"callbacks.addScript #sceneUndo linkBelowCrate id:#linkBelowCrate",
     L"callbacks.removeScripts id:#linkBelowCrate"},
};

class ChildLinkedBeforeRedoneDeletionTest : public enginetest::SceneScriptFixture,
                                            public ::testing::WithParamInterface<LinkCase> {
 protected:
  static void Undo() { Run(L"actionMan.executeAction 0 \"40015\""); }
  static void Redo() { Run(L"actionMan.executeAction 0 \"40016\""); }
  static void ExpectPlaced(const char* when, const char* parent) {
    SCOPED_TRACE(when);
    const std::string below(parent);
    EXPECT_EQ(Placement(L"Mine"), below + " [5,5,5]");
    EXPECT_EQ(Placement(L"Lamp"), below + " [0,0,50]");
    EXPECT_EQ(Placement(L"Bulb"), "Lamp [0,5,50]");
    EXPECT_EQ(Placement(L"Peg"), below + " [20,0,0]");
    EXPECT_EQ(Count(L"Crate"), std::string(parent) == "Crate" ? 1 : 0);
  }
  // Two references (Ground > Crate and Peg; Lamp > Bulb) and a node of the
  // user's; Crate deleted with undo on, the deletion undone and the nodes
  // linked below Crate as the case links them.
  void DeleteUndoAndLink() const {
    const LinkCase& c = GetParam();
    const WStr first = SaveScene("first.max",
                                 L"g = box name:\"Ground\" pos:[0,0,-10]\n"
                                 L"box name:\"Crate\" pos:[10,0,0] parent:g\nbox name:\"Peg\" pos:[20,0,0]");
    const WStr second =
        SaveScene("second.max", L"box name:\"Bulb\" pos:[0,5,50] parent:(box name:\"Lamp\" pos:[0,0,50])");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(first) +
        L"\nVantorel.AddVantorel " + Quoted(second) + L"\nbox name:\"Mine\" pos:[5,5,5]");
    Run(L"undo on (delete $Crate)");
    Run(c.beforeUndo);
    Undo();
    Run(c.afterUndo);
    ExpectPlaced("undone, then linked", "Crate");
  }
};

TEST_P(ChildLinkedBeforeRedoneDeletionTest, TheRedoneDeletionTakesOutTheNodeAlone) {
  DeleteUndoAndLink();
  Redo();
  ExpectPlaced("redone", "Ground");
  Undo();
  ExpectPlaced("the redo undone", "Crate");
  Redo();
  ExpectPlaced("redone again", "Ground");

  Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()");
  ExpectPlaced("reloaded", "Ground");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  ExpectPlaced("saved and opened", "Ground");
  Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()");
  ExpectPlaced("opened and reloaded", "Ground");
}

// Undone, the redo leaves the nodes below the node it brings back: the
// records follow them there.
TEST_P(ChildLinkedBeforeRedoneDeletionTest, TheUndoneRedoKeepsTheNodesBelowTheNode) {
  DeleteUndoAndLink();
  Redo();
  Undo();
  ExpectPlaced("the redo undone", "Crate");

  Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()");
  ExpectPlaced("reloaded", "Crate");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  ExpectPlaced("saved and opened", "Crate");
  Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()");
  ExpectPlaced("opened and reloaded", "Crate");
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildLinkedBeforeRedoneDeletionTest, ::testing::ValuesIn(kCases),
                         testsupport::CaseNames());

}  // namespace childlinkedbeforeredonedeletion
