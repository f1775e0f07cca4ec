// A node of the user's that a referenced node's record took among its
// children outside the undo history (a link made with undo off, or one a
// user's callback made while an undo ran), which a later undo or redo puts
// elsewhere: the undo's own records know nothing of that link, so nothing
// of the move reaches the referenced node's record. The node stays where
// the scene shows it once the undo or redo is over: neither a reload, nor
// a save (which would link it back below the referenced node for the rest
// of the session), nor an open and a reload may move it.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace userschildmovedbyundo {

constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedo = L"actionMan.executeAction 0 \"40016\"";

struct MovedChildCase {
  const char* name;
  // Takes Mine below Lamp outside the history, then undoes or redoes what
  // moves it elsewhere.
  const MCHAR* steps;
  // Mine's parent once the steps are over.
  const char* parent;
};

void PrintTo(const MovedChildCase& c, std::ostream* os) { *os << c.name; }

const MovedChildCase kCases[] = {
    // The undo of Mine's deletion brings it back; its callback links it
    // below Lamp. The redo takes it out again, one more undo brings it back
    // where it stood before the deletion.
    {"DeletionUndoneAgainAfterTheRedo",
     L"fn linkBelowLamp = (if $Mine != undefined do $Mine.parent = $Lamp)\n"
     L"callbacks.addScript #sceneUndo linkBelowLamp id:#linkBelowLamp\n"
     L"undo on (delete $Mine)\nactionMan.executeAction 0 \"40015\"\n"
     L"callbacks.removeScripts id:#linkBelowLamp\n"
     L"actionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"",
     "root"},
    {"LinkUndoneToTheRoot",
     L"undo on ($Mine.parent = $Other)\nundo off ($Mine.parent = $Lamp)\nactionMan.executeAction 0 \"40015\"", "root"},
    {"LinkUndoneToAnotherNodeOfTheUsers",
     L"undo on ($Mine.parent = $Other)\nundo on ($Mine.parent = undefined)\nundo off ($Mine.parent = $Lamp)\n"
     L"actionMan.executeAction 0 \"40015\"",
     "Other"},
    {"LinkRedone",
     L"undo on ($Mine.parent = $Other)\nactionMan.executeAction 0 \"40015\"\nundo off ($Mine.parent = $Lamp)\n"
     L"actionMan.executeAction 0 \"40016\"",
     "Other"},
};

// Crate and Lamp are the master's; Mine and Other the user's.
class UsersChildSceneFixture : public enginetest::SceneScriptFixture {
 protected:
  void MakeScene(const MCHAR* more = L"") {
    const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lamp\" pos:[0,-40,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\nbox name:\"Mine\" pos:[0,0,40]\nbox name:\"Other\" pos:[50,0,0]\n" + more);
  }
};

class UsersChildMovedByUndoTest : public UsersChildSceneFixture,
                                  public ::testing::WithParamInterface<MovedChildCase> {};

TEST_P(UsersChildMovedByUndoTest, TheChildStaysWhereTheSceneShowsIt) {
  const MovedChildCase& c = GetParam();
  MakeScene();
  Run(c.steps);
  const std::string shown = Placement(L"Mine");
  ASSERT_EQ(shown.substr(0, shown.find(' ')), c.parent);
  Run(L"saveMaxFile scene");
  EXPECT_EQ(Placement(L"Mine"), shown) << "after a save";
  Run(L"r.Reload()");
  EXPECT_EQ(Placement(L"Mine"), shown) << "after a reload";
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Mine"), shown) << "after an open";
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Placement(L"Mine"), shown) << "after a reload of the opened scene";
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersChildMovedByUndoTest, ::testing::ValuesIn(kCases), testsupport::CaseNames());

// The child waits at the scene's root while its reference is unloaded; an
// undo and a redo meanwhile change nothing of that: the load links it back.
// A light outside the reference that leaves the node out keeps the node in
// the scene through the unload, as a shell its record holds.
struct WaitingChildCase {
  const char* name;
  const MCHAR* more;  // made with the scene
};

void PrintTo(const WaitingChildCase& c, std::ostream* os) { *os << c.name; }

const WaitingChildCase kWaitingCases[] = {
    {"NodeDeleted", L""},
    {"NodeKeptAsAShell", L"o = omniLight name:\"Sun\"\no.excludeList = #($Lamp)"},
};

class UsersChildWaitingThroughUndoTest : public UsersChildSceneFixture,
                                         public ::testing::WithParamInterface<WaitingChildCase> {};

TEST_P(UsersChildWaitingThroughUndoTest, TheLoadLinksTheChildBack) {
  MakeScene(GetParam().more);
  Run(L"undo off ($Mine.parent = $Lamp)");
  const std::string shown = Placement(L"Mine");
  Run(L"r.Unload()\nundo on ($Other.pos = [60,0,0])");
  Run(kUndo);
  Run(kRedo);
  ASSERT_EQ(Placement(L"Other"), "root [60,0,0]");
  Run(L"r.Reload()");
  EXPECT_EQ(Placement(L"Mine"), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersChildWaitingThroughUndoTest, ::testing::ValuesIn(kWaitingCases),
                         testsupport::CaseNames());

// A user's callback of each link makes an edit and undoes it while the
// reload unlinks the children and links them back: the children not linked
// back yet still wait for the load, which links every one of them back.
class UsersChildUndoDuringReloadTest : public UsersChildSceneFixture {};

TEST_F(UsersChildUndoDuringReloadTest, TheChildrenNotLinkedBackYetStillWait) {
  MakeScene(L"box name:\"Mine2\" pos:[0,0,80]");
  Run(L"undo off ($Mine.parent = $Lamp; $Mine2.parent = $Lamp)");
  const std::string first = Placement(L"Mine");
  const std::string second = Placement(L"Mine2");
  Run(L"undone = 0\nfn editAndUndo = (undone += 1; undo on ($Other.pos = [60,0,0]); " + WStr(kUndo) +
      L")\ncallbacks.addScript #nodeLinked editAndUndo id:#editAndUndo\nr.Reload()\n"
      L"callbacks.removeScripts id:#editAndUndo");
  ASSERT_GT(Run(L"undone").i, 0) << "the callback did not run";
  EXPECT_EQ(Placement(L"Mine"), first);
  EXPECT_EQ(Placement(L"Mine2"), second);
}

}  // namespace userschildmovedbyundo
