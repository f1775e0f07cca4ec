// A referenced node whose parent the user deletes moves to that parent's
// parent, and the move is the user's. Undone and redone, the deletion moves
// it there again: the child's record keeps that parent through a save, an
// open and a reload, as it does when the deletion was never undone.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace redonedeletionchildmove {

struct NewParent {
  const char* name;
  const MCHAR* link;    // links the referenced node Lid's parent Crate below the new parent
  const MCHAR* parent;  // the new parent's name
};

void PrintTo(const NewParent& c, std::ostream* os) { *os << c.name; }

const NewParent kParents[] = {
    {"SameReference", L"$Crate.parent = $Shelf", L"Shelf"},
    {"OtherReference", L"$Crate.parent = $Table", L"Table"},
    {"UsersNode", L"$Crate.parent = box name:\"Mine\" pos:[0,0,30]", L"Mine"},
};

class RedoneDeletionChildMoveTest : public enginetest::SceneScriptFixture,
                                    public ::testing::WithParamInterface<NewParent> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr first = SaveScene("first.max",
                                 L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[10,0,10] parent:c\n"
                                 L"box name:\"Shelf\" pos:[0,20,0]");
    const WStr second = SaveScene("second.max", L"box name:\"Table\" pos:[-20,0,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(first) +
        L"\nVantorel.AddVantorel " + Quoted(second));
    Run(WStr(L"undo \"link\" on (") + GetParam().link + L")");
  }
  static std::wstring Lid() {
    return Run(L"if $Lid == undefined then \"gone\" else ((if $Lid.parent == undefined then \"root\" else "
               L"$Lid.parent.name) + \" \" + ($Lid.pos as string))")
        .GetText()
        .str();
  }
  static void ReloadAll() { Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()"); }
};

TEST_P(RedoneDeletionChildMoveTest, TheMovedChildKeepsItsNewParent) {
  Run(L"undo \"delete\" on (delete $Crate)");
  const std::wstring moved = std::wstring(GetParam().parent) + L" [10,0,10]";
  ASSERT_EQ(Lid(), moved);
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Lid(), L"Crate [10,0,10]");
  Run(L"actionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Lid(), moved);
  ReloadAll();
  EXPECT_EQ(Lid(), moved);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Lid(), moved);
  ReloadAll();
  EXPECT_EQ(Lid(), moved);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Lid"), 1);
}

INSTANTIATE_TEST_SUITE_P(Parents, RedoneDeletionChildMoveTest, ::testing::ValuesIn(kParents),
                         [](const ::testing::TestParamInfo<NewParent>& info) { return std::string(info.param.name); });

}  // namespace redonedeletionchildmove
