// A user's callback that runs while the host undoes or redoes an edit and
// links a node below a referenced node: the link is the user's, as the same
// link made outside the undo is. A node of the user's own linked below a
// node of a reference that the scene file does not keep stays in the scene
// through a save, an open and a reload (it left the file with its parent);
// a referenced node the user had moved before goes on following the
// callback's link.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct UndoLinkCase {
  const char* name;
  const MCHAR* before;  // the user's own edits, kept
  const MCHAR* link;    // the callback's link
  const MCHAR* linked;  // the node it links below Crate
  const MCHAR* replay;  // undo, or undo and redo, of an edit of Base
};

void PrintTo(const UndoLinkCase& c, std::ostream* os) { *os << c.name; }

constexpr const MCHAR* kUndoOnly = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kUndoRedo = L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"";

const UndoLinkCase kUndoLinkCases[] = {
    {"UsersNodeDuringUndo", L"box name:\"Mine\"", L"$Mine.parent = $Crate", L"Mine", kUndoOnly},
    {"UsersNodeDuringRedo", L"box name:\"Mine\"", L"$Mine.parent = $Crate", L"Mine", kUndoRedo},
    {"MovedReferencedNodeDuringUndo", L"$Tgt.parent = $Base", L"$Tgt.parent = $Crate", L"Tgt", kUndoOnly},
};

class CallbackLinkDuringUndoTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<UndoLinkCase> {};

TEST_P(CallbackLinkDuringUndoTest, TheLinkIsTheUsers) {
  const UndoLinkCase& c = GetParam();
  const WStr master = SaveScene(
      "master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Tgt\" pos:[0,50,0]\nbox name:\"Base\" pos:[0,0,-5]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) + L"\n" + c.before +
      L"\nundo on (setUserPropBuffer $Base \"x=1\")");
  Run(WStr(L"linked = false\ncallbacks.addScript #nodeUserPropertiesChanged \"if not linked do (linked = true; ") +
      c.link + L")\" id:#userLinks");
  Run(c.replay);
  Run(L"callbacks.removeScripts id:#userLinks");
  const WStr parent = WStr(L"$") + c.linked + L".parent.name";
  ASSERT_EQ(Run(parent).GetText().ToUTF8(), "Crate");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  ASSERT_EQ(Count(c.linked), 1);
  EXPECT_EQ(Run(parent).GetText().ToUTF8(), "Crate");
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  ASSERT_EQ(Count(c.linked), 1);
  EXPECT_EQ(Run(parent).GetText().ToUTF8(), "Crate");
  EXPECT_EQ(Run(WStr(L"$") + c.linked + L".pos as string").GetText().ToUTF8(),
            WStr(c.linked) == WStr(L"Mine") ? "[0,0,0]" : "[0,50,0]");
}

// The undo's own links are not the user's: an undone link leaves no
// override, so the file's later parent shows at the next reload.
TEST_F(CallbackLinkDuringUndoTest, AnUndoneLinkLeavesNoOverride) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\"\nbox name:\"Tgt\"\nbox name:\"Base\"");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
      L"\nundo on ($Tgt.parent = $Crate)\nactionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Run(L"$Tgt.parent == undefined").i, TRUE);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt");
  SaveScene("master.max", L"b = box name:\"Base\"\nbox name:\"Crate\"\nbox name:\"Tgt\" parent:b");
  Run(L"loadMaxFile scene");
  EXPECT_EQ(Run(L"$Tgt.parent.name").GetText().ToUTF8(), "Base");
}

INSTANTIATE_TEST_SUITE_P(Links, CallbackLinkDuringUndoTest, ::testing::ValuesIn(kUndoLinkCases),
                         [](const ::testing::TestParamInfo<UndoLinkCase>& info) { return std::string(info.param.name); });

}  // namespace
