// The user deletes a node of the user's own with undo on and undoes the
// deletion; a user's callback of the undo's end links the node back below a
// referenced node, outside the undo history. The redo of the deletion takes
// the node out of the scene again, without a word to the referenced node's
// record, which took the node among its children at the callback's link. A
// deletion the user redid stays: neither a reload nor a save and an open
// may bring the node back below the referenced node.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace userschildtakenoutbyredo {

struct RedoneDeletionCase {
  const char* name;
  // Where the user's node stands before the deletion.
  const MCHAR* before;
  // What shows the scene again after the redo.
  const MCHAR* after;
};

void PrintTo(const RedoneDeletionCase& c, std::ostream* os) { *os << c.name; }

const RedoneDeletionCase kCases[] = {
    {"FromTheRootThenReload", L"", L"r.Reload()"},
    {"FromTheRootThenSaveAndOpen", L"", L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene"},
    // Below another referenced node, whose record lists it and gives it up
    // with the deletion's own undo records.
    {"FromAnotherReferencedNodeThenReload", L"$Mine.parent = $Crate", L"r.Reload()"},
    {"FromAnotherReferencedNodeThenSaveAndOpen", L"$Mine.parent = $Crate",
     L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene"},
};

class UsersChildTakenOutByRedoTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<RedoneDeletionCase> {
 protected:
  static std::string Names() { return Run(L"s = \"\"\nfor o in objects do s += o.name + \" \"\ns").GetText().ToUTF8(); }
};

TEST_P(UsersChildTakenOutByRedoTest, TheRedoneDeletionStays) {
  const RedoneDeletionCase& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lamp\" pos:[0,-40,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
      L"\nbox name:\"Mine\" pos:[0,0,40]\n" + c.before);
  Run(L"fn linkBelowLamp = (if $Mine != undefined do $Mine.parent = $Lamp)\n"
      L"callbacks.addScript #sceneUndo linkBelowLamp id:#linkBelowLamp");
  Run(L"undo on (delete $Mine)\nactionMan.executeAction 0 \"40015\"");
  Run(L"callbacks.removeScripts id:#linkBelowLamp");
  ASSERT_EQ(Run(L"$Mine.parent.name").GetText().ToUTF8(), "Lamp") << "the callback did not link the node";
  Run(L"actionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Run(L"($Mine == undefined) as string").GetText().ToUTF8(), "true") << "the redo did not delete it";
  const std::string shown = Names();
  Run(c.after);
  EXPECT_EQ(Names(), shown);
  EXPECT_EQ(Run(L"($Mine == undefined) as string").GetText().ToUTF8(), "true");
  Run(L"r = Vantorel.GetVantorel 1\nr.Reload()");
  EXPECT_EQ(Names(), shown) << "after one more reload";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Names(), shown) << "after a save and an open";
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersChildTakenOutByRedoTest, ::testing::ValuesIn(kCases), testsupport::CaseNames());

}  // namespace userschildtakenoutbyredo
