// The user links a node of the user's own from below a referenced node to
// below another node of the user's with undo on, and undoes it; a user's
// callback of the undo's end deletes that other node. The redo cannot link
// the node below a deleted node: it stays below the referenced node, and
// the referenced node's record, whose redo took the node out of its
// children, must hold it again, or the next reload, save and open move it to
// the scene's root.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace userslinknotredone {

class UsersLinkNotRedoneTest : public enginetest::SceneScriptFixture {
 protected:
  static std::string Mine() {
    return Run(L"(if $Mine.parent == undefined then \"root\" else $Mine.parent.name) + \" \" + ($Mine.pos as string)")
        .GetText()
        .ToUTF8();
  }
};

TEST_F(UsersLinkNotRedoneTest, TheNodeStaysBelowTheReferencedNode) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
      L"\nbox name:\"Mine\" pos:[0,0,40]\nbox name:\"Other\" pos:[5,5,5]\n$Mine.parent = $Crate");
  Run(L"undo on ($Mine.parent = $Other)");
  Run(L"fn deleteOther = (if $Other != undefined do delete $Other)\n"
      L"callbacks.addScript #sceneUndo deleteOther id:#deleteOther\nactionMan.executeAction 0 \"40015\"\n"
      L"callbacks.removeScripts id:#deleteOther");
  ASSERT_EQ(Run(L"($Other == undefined) as string").GetText().ToUTF8(), "true") << "the callback did not run";
  Run(L"actionMan.executeAction 0 \"40016\"");
  const std::string shown = Mine();
  ASSERT_EQ(shown.rfind("Crate ", 0), 0U) << shown;
  Run(L"r.Reload()");
  EXPECT_EQ(Mine(), shown) << "after a reload";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Mine(), shown) << "after a save and an open";
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Mine(), shown) << "after a reload of the opened scene";
}

}  // namespace userslinknotredone
