// A link made outside the undo history (undo off, or a callback that runs
// outside any hold, as a save's) can put the node an undo or redo would
// link below the very node it links: the host leaves that node where it
// is, and the records keep what the scene shows. Before, the records named
// each other as parents, and the scene could not be saved ("reference
// cycle") until the next reload.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace linkloopafterundo {

struct LoopCase {
  const char* name;
  const MCHAR* master;  // the referenced file's content
  const MCHAR* steps;   // the user's edit, the change outside the history and the undo or redo
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

const LoopCase kCases[] = {
    {"RedoneLinkAfterUndoOff", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Shelf\" pos:[0,20,0]",
     L"undo \"link\" on ($Crate.parent = $Shelf)\nactionMan.executeAction 0 \"40015\"\n"
     L"undo off ($Shelf.parent = $Crate)\nactionMan.executeAction 0 \"40016\""},
    {"RedoneLinkAfterASaveCallback", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Shelf\" pos:[0,20,0]",
     L"undo \"link\" on ($Crate.parent = $Shelf)\nactionMan.executeAction 0 \"40015\"\n"
     L"callbacks.addScript #filePreSave \"$Shelf.parent = $Crate\" id:#loop\nsaveMaxFile scene\n"
     L"callbacks.removeScripts id:#loop\nactionMan.executeAction 0 \"40016\""},
    {"UndoneUnlinkAfterUndoOff",
     L"s = box name:\"Shelf\" pos:[0,20,0]\nbox name:\"Crate\" pos:[10,0,0] parent:s",
     L"undo \"unlink\" on ($Crate.parent = undefined)\nundo off ($Shelf.parent = $Crate)\n"
     L"actionMan.executeAction 0 \"40015\""},
};

class LinkLoopAfterUndoTest : public enginetest::SceneScriptFixture,
                              public ::testing::WithParamInterface<LoopCase> {
 protected:
  static std::wstring Links() {
    return Run(L"fn pn n = (if n.parent == undefined then \"root\" else n.parent.name)\n"
               L"\"Crate<\" + (pn $Crate) + \"> Shelf<\" + (pn $Shelf) + \"> \" + ($Crate.pos as string) + \" \" + "
               L"($Shelf.pos as string)")
        .GetText()
        .str();
  }
};

TEST_P(LinkLoopAfterUndoTest, TheSceneKeepsItsLinksAndSaves) {
  const WStr master = SaveScene("master.max", GetParam().master);
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master));
  Run(GetParam().steps);
  // The undo's or redo's restores of the transforms still run: the
  // positions are what they leave.
  const std::wstring shown = Links();
  ASSERT_EQ(shown.rfind(L"Crate<root> Shelf<Crate> ", 0), 0u) << shown;
  EXPECT_TRUE(Run(L"saveMaxFile scene").i);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Links(), shown);
  EXPECT_TRUE(Run(L"saveMaxFile scene").i);
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Links(), shown);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Links(), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkLoopAfterUndoTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

}  // namespace linkloopafterundo
