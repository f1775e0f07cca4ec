// The user deletes referenced nodes with undo on, undoes the deletion and
// redoes it. The host moves each deleted node's children to the deleted
// node's parent on the deletion and on its redo, and puts them back below
// the node on the undo: once redone, the records keep the children where the
// deletion left them through a reload, and through a save, an open and a
// reload, as they do for a deletion never undone, and the deleted nodes stay
// deleted. Undone, the deletion leaves no link of the user's behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/SceneScriptFixture.h"

namespace redonedeletionchildren {

struct Moved {
  const MCHAR* child;
  const MCHAR* parent;  // before the deletion
  const MCHAR* after;   // after it ("root": the scene's root)
};

struct DeletionCase {
  const char* name;
  const MCHAR* setup;     // run with undo off once both references are in
  const MCHAR* deletion;  // the user's deletion, run with undo on
  std::vector<const MCHAR*> deleted;
  std::vector<Moved> moved;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

const DeletionCase kCases[] = {
    {"ReferencedChild", L"", L"delete $A", {L"A"}, {{L"B", L"A", L"Root"}}},
    {"UsersChild",
     L"box name:\"U\" pos:[3,0,0] parent:$A",
     L"delete $A",
     {L"A"},
     {{L"U", L"A", L"Root"}, {L"B", L"A", L"Root"}}},
    {"ChildOfAnotherReference",
     L"$X.parent = $A",
     L"delete $A",
     {L"A"},
     {{L"X", L"A", L"Root"}, {L"B", L"A", L"Root"}}},
    {"TwoNodesAtOnce", L"", L"delete #($A, $C)", {L"A", L"C"}, {{L"B", L"A", L"Root"}, {L"D", L"C", L"Root"}}},
    // The children go below another reference's node, itself moved by the
    // same deletion.
    {"RootsOfBothReferences",
     L"$Root.parent = $X",
     L"delete #($Y, $Root)",
     {L"Y", L"Root"},
     {{L"A", L"Root", L"X"}, {L"C", L"Root", L"X"}, {L"X", L"Y", L"root"}}},
};

class RedoneDeletionChildrenTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<DeletionCase> {
 protected:
  static std::wstring ParentOf(const MCHAR* name) {
    return Run(WStr(L"n = $") + name +
               L"\nif n == undefined then \"gone\" else if n.parent == undefined then \"root\" else n.parent.name")
        .GetText()
        .str();
  }
  void ExpectDeletionKept(const char* when) {
    SCOPED_TRACE(when);
    for (const Moved& m : GetParam().moved) EXPECT_EQ(ParentOf(m.child), m.after) << WStr(m.child).ToUTF8();
    for (const MCHAR* name : GetParam().deleted) EXPECT_EQ(Count(name), 0) << WStr(name).ToUTF8();
  }
  static void ReloadAll() { Run(L"for r in Vantorel.GetAllVantorel() do r.Reload()"); }
  // Deletes, undoes and redoes; the scene is saved between the undo and the
  // redo when betweenSave is set.
  void DeleteUndoRedo(bool betweenSave) {
    const DeletionCase& c = GetParam();
    const WStr first = SaveScene("first.max",
                                 L"r = box name:\"Root\"\na = box name:\"A\" pos:[1,0,0] parent:r\n"
                                 L"box name:\"B\" pos:[2,0,0] parent:a\nk = box name:\"C\" pos:[0,1,0] parent:r\n"
                                 L"box name:\"D\" pos:[0,2,0] parent:k");
    const WStr second =
        SaveScene("second.max", L"y = box name:\"Y\" pos:[0,0,3]\nbox name:\"X\" pos:[0,0,4] parent:y");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(first) +
        L"\nVantorel.AddVantorel " + Quoted(second) + L"\nundo off (" + c.setup + L")");
    for (const Moved& m : c.moved) ASSERT_EQ(ParentOf(m.child), m.parent);

    Run(WStr(L"undo \"delete\" on (") + c.deletion + L")");
    Run(L"actionMan.executeAction 0 \"40015\"");
    for (const Moved& m : c.moved) ASSERT_EQ(ParentOf(m.child), m.parent);
    if (betweenSave) Run(L"saveMaxFile scene");
    Run(L"actionMan.executeAction 0 \"40016\"");
  }
  void ExpectKeptThroughReloadAndOpen() {
    ExpectDeletionKept("redone");
    ReloadAll();
    ExpectDeletionKept("reloaded");
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    ExpectDeletionKept("opened");
    ReloadAll();
    ExpectDeletionKept("opened and reloaded");
  }
};

TEST_P(RedoneDeletionChildrenTest, TheRedoneDeletionKeepsTheChildrenBelowTheParent) {
  DeleteUndoRedo(false);
  ExpectKeptThroughReloadAndOpen();
}

TEST_P(RedoneDeletionChildrenTest, ASaveBetweenUndoAndRedoChangesNothing) {
  DeleteUndoRedo(true);
  ExpectKeptThroughReloadAndOpen();
}

// Undone, the deletion leaves no parent of the user's on the referenced
// child: the child follows its file when the file moves it.
TEST_F(RedoneDeletionChildrenTest, TheUndoneDeletionLeavesTheChildToItsFile) {
  const WStr made = L"r = box name:\"Root\"\na = box name:\"A\" pos:[1,0,0] parent:r\n"
                    L"k = box name:\"C\" pos:[0,1,0] parent:r\n";
  const WStr first = SaveScene("first.max", made + L"box name:\"B\" pos:[2,0,0] parent:a");
  const WStr moved = SaveScene("moved.max", made + L"box name:\"B\" pos:[2,0,0] parent:k");
  Run(L"Vantorel.AddVantorel " + Quoted(first) + L"\nundo \"delete\" on (delete $A)");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(ParentOf(L"B"), L"A");
  std::filesystem::copy_file(moved.ToUTF8(), first.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ReloadAll();
  EXPECT_EQ(ParentOf(L"B"), L"C");
}

INSTANTIATE_TEST_SUITE_P(Cases, RedoneDeletionChildrenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace redonedeletionchildren
