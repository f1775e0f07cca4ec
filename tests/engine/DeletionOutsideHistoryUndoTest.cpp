// The user deletes a referenced node with undo on and undoes it, then
// deletes the node once more where no undo record takes it (undo off, or a
// callback on the undo's announcement). The host's record of the first
// deletion still holds the node: a redo of that entry finds it gone already,
// and the undo after it puts the node back in the scene with its children
// below it. The records follow what the scene shows: the node is there after
// a reload and after a save, an open and a reload, with its children where
// they stood; once redone and not undone again, it stays deleted.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace deletionoutsidehistoryundo {

struct SecondDeletion {
  const char* name;
  // The user's deletion with undo on.
  const MCHAR* first;
  // Undoes it and deletes its nodes again, with no record.
  const MCHAR* again;
  // Where B stands once the first deletion is redone.
  const MCHAR* redoneB;
};

void PrintTo(const SecondDeletion& d, std::ostream* os) { *os << d.name; }

const SecondDeletion kSecondDeletions[] = {
    {"UndoOff", L"delete $A", L"actionMan.executeAction 0 \"40015\"\nundo off (delete $A)", L"Root [2,0,0]"},
    {"UndoCallback", L"delete $A",
     L"callbacks.addScript #sceneUndo \"if $A != undefined do delete $A\" id:#deleteAgain\n"
     L"actionMan.executeAction 0 \"40015\"\ncallbacks.removeScripts id:#deleteAgain",
     L"Root [2,0,0]"},
    // Deleted again in the other order: the names are noted in another
    // order than the first deletion's.
    {"TwoNodesUndoOff", L"delete #($A, $B)",
     L"actionMan.executeAction 0 \"40015\"\nundo off (delete $B)\nundo off (delete $A)", L"gone"},
};

class DeletionOutsideHistoryUndoTest : public enginetest::SceneScriptFixture,
                                       public ::testing::WithParamInterface<SecondDeletion> {
 protected:
  static std::wstring Where(const MCHAR* name) {
    return Run(WStr(L"n = $") + name +
               L"\nif n == undefined then \"gone\" else "
               L"((if n.parent == undefined then \"root\" else n.parent.name) + \" \" + (n.pos as string))")
        .GetText()
        .str();
  }
  static void ReloadAll() { Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()"); }
  // Master: Root > A > B; the user's U below A. A is deleted with undo on,
  // the deletion undone, A deleted again outside the history, and the first
  // deletion redone.
  void DeleteTwiceAndRedo() {
    const WStr master = SaveScene("master.max",
                                  L"r = box name:\"Root\"\na = box name:\"A\" pos:[1,0,0] parent:r\n"
                                  L"box name:\"B\" pos:[2,0,0] parent:a");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
        L"\nu = box name:\"U\" pos:[5,5,0]\nu.parent = $A");
    Run(WStr(L"undo \"delete\" on (") + GetParam().first + L")");
    Run(GetParam().again);
    ASSERT_EQ(Where(L"A"), L"gone");
    Run(L"actionMan.executeAction 0 \"40016\"");
    ASSERT_EQ(Where(L"A"), L"gone");
  }
  void ExpectEverywhere(const std::wstring& a, const std::wstring& b, const std::wstring& u) {
    auto expect = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(Where(L"A"), a);
      EXPECT_EQ(Where(L"B"), b);
      EXPECT_EQ(Where(L"U"), u);
      EXPECT_EQ(Count(L"A"), a == L"gone" ? 0 : 1);
      EXPECT_EQ(Count(L"B"), b == L"gone" ? 0 : 1);
    };
    expect("in the scene");
    ReloadAll();
    expect("reloaded");
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    expect("opened");
    ReloadAll();
    expect("opened and reloaded");
  }
};

TEST_P(DeletionOutsideHistoryUndoTest, TheUndoAfterTheRedoBringsTheNodeBackForGood) {
  DeleteTwiceAndRedo();
  Run(L"actionMan.executeAction 0 \"40015\"");
  ExpectEverywhere(L"Root [1,0,0]", L"A [2,0,0]", L"A [5,5,0]");
}

TEST_P(DeletionOutsideHistoryUndoTest, TheRedoneDeletionStays) {
  DeleteTwiceAndRedo();
  ExpectEverywhere(L"gone", GetParam().redoneB, L"Root [5,5,0]");
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeletionOutsideHistoryUndoTest, ::testing::ValuesIn(kSecondDeletions),
                         [](const ::testing::TestParamInfo<SecondDeletion>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace deletionoutsidehistoryundo
