// A node of the user's own linked below a referenced node stays in the
// scene when the reference goes for good (removed, its helper deleted,
// dismissed, or reset, which drops every record that would link it back):
// it stays where it stands. An unload keeps it in its parent's terms
// instead, as the next load links it back below the fresh node; when the
// reference goes for good while unloaded, no load links it back, and it
// goes back to where it stood before the unload. A node of another
// reference the user linked there keeps where it stands through that other
// reference's reloads: its own record takes the unlink. A user's callback
// that links the node back below its parent as the dismissal unlinks it
// does not move it either: the node goes when its parent goes, where it
// stands. The reset of the links alone drops the records that would link
// the node back, and reloads: it stays where it stands too.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace dismisseduserschild {

struct Dismissal {
  const char* name;
  const MCHAR* script;
};

void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

const Dismissal kDismissals[] = {
    {"Removed", L"Vantorel.RemoveVantorel #(1)"},
    {"HelperDeleted", L"delete hn"},
    {"Reset", L"(Vantorel.GetVantorel 1).Reset()"},
    {"Dismissed", L"(Vantorel.GetVantorel 1).Dismiss()"},
    // The links' part of the reset alone.
    {"LinksReset", L"Vantorel.AdvancedReset references:#(1) parameters:#(6)"},
};

class DismissedUsersChildTest : public enginetest::SceneScriptFixture,
                                public ::testing::WithParamInterface<Dismissal> {
 protected:
  void MakeScene() {
    const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(master) +
        L"\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate");
  }
  void ExpectWhereItStood() {
    EXPECT_EQ(Placement(L"Mine"), "root [0,0,40]");
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Placement(L"Mine"), "root [0,0,40]") << "after a save and an open";
  }
};

class UsersChildWaitingForAnotherReferenceTest : public enginetest::SceneScriptFixture {};

TEST_P(DismissedUsersChildTest, TheUsersNodeStaysWhereItStands) {
  MakeScene();
  Run(GetParam().script);
  ExpectWhereItStood();
}

TEST_P(DismissedUsersChildTest, AfterAnUnloadTheUsersNodeGoesBackWhereItStood) {
  MakeScene();
  Run(L"(Vantorel.GetVantorel 1).Unload()");
  ASSERT_EQ(Placement(L"Mine"), "root [-10,0,40]") << "waiting in its parent's terms";
  Run(GetParam().script);
  ExpectWhereItStood();
}

// The user's undo right after it: the reference is gone past any undo, and
// so is the node's move back, which is part of that; an undo that took the
// move back alone would leave the node moved by its old parent's offset for
// good.
TEST_P(DismissedUsersChildTest, AnUndoAfterItLeavesTheWaitingNodeWhereItStood) {
  MakeScene();
  Run(L"(Vantorel.GetVantorel 1).Unload()");
  Run(L"undo on (" + WStr(GetParam().script) + L")\nactionMan.executeAction 0 \"40015\"");
  ExpectWhereItStood();
}

// The user moved the waiting node meanwhile: it stays where they put it.
TEST_P(DismissedUsersChildTest, ANodeTheUserMovedWhileUnloadedStaysWhereTheyPutIt) {
  MakeScene();
  Run(L"(Vantorel.GetVantorel 1).Unload()\n$Mine.pos = [5,5,5]");
  Run(GetParam().script);
  EXPECT_EQ(Placement(L"Mine"), "root [5,5,5]");
}

// A node of another reference the user linked below the referenced node
// waits in its parent's terms too, its record naming the parent's.
TEST_P(DismissedUsersChildTest, AfterAnUnloadANodeOfAnotherReferenceGoesBackWhereItStood) {
  const WStr lids = SaveScene("lids.max", L"box name:\"Lid\" pos:[0,10,0]");
  MakeScene();
  Run(L"lids = Vantorel.AddVantorel " + Quoted(lids) + L"\n$Lid.parent = $Crate\n(Vantorel.GetVantorel 1).Unload()");
  ASSERT_EQ(Placement(L"Lid"), "root [-10,10,0]") << "waiting in its parent's terms";
  Run(GetParam().script);
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]");
  Run(L"lids.Reload()");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]") << "after a reload of its own reference";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]") << "after a save and an open";
}

TEST_P(DismissedUsersChildTest, AnotherReferencesNodeStaysWhereItStands) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  // The other reference's node hangs below a node of its own file, so that
  // a reload that forgot the user's link would move it back there.
  const WStr other = SaveScene("other.max", L"box name:\"Top\" pos:[0,10,0] parent:(box name:\"Base\" pos:[20,0,0])");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(master) +
      L"\nother = Vantorel.AddVantorel " + Quoted(other) + L"\n$Top.parent = $Crate");
  Run(GetParam().script);
  EXPECT_EQ(Placement(L"Top"), "root [0,10,0]");
  Run(L"other.Reload()");
  EXPECT_EQ(Placement(L"Top"), "root [0,10,0]");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Top"), "root [0,10,0]");
  Run(L"$other.Reload()");
  EXPECT_EQ(Placement(L"Top"), "root [0,10,0]");
}

// Crate > Lid: a node below the child node stays where it stands too,
// though its parent goes after the parent's own parent.
const MCHAR* const kCrateAndLid = L"box name:\"Lid\" pos:[0,10,0] parent:(box name:\"Crate\" pos:[10,0,0])";

TEST_P(DismissedUsersChildTest, ANodeBelowAChildNodeStaysWhereItStands) {
  const WStr master = SaveScene("master.max", kCrateAndLid);
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(master) +
      L"\nbox name:\"Mine\" pos:[0,0,40] parent:$Lid");
  Run(GetParam().script);
  ExpectWhereItStood();
}

TEST_P(DismissedUsersChildTest, AnotherReferencesNodeBelowAChildNodeStaysWhereItStands) {
  const WStr master = SaveScene("master.max", kCrateAndLid);
  const WStr other = SaveScene("other.max", L"box name:\"Top\" pos:[3,3,3]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(master) +
      L"\nother = Vantorel.AddVantorel " + Quoted(other) + L"\n$Top.parent = $Lid");
  Run(GetParam().script);
  EXPECT_EQ(Placement(L"Top"), "root [3,3,3]");
  Run(L"other.Reload()");
  EXPECT_EQ(Placement(L"Top"), "root [3,3,3]") << "after a reload of its own reference";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Top"), "root [3,3,3]") << "after a save and an open";
}

// The links reset lets go of the user's links and reloads: the callback
// links the node below a node the reload is deleting, which no record lists
// it below, so it goes to the root where it stands, as from the user's own
// deletion of that node; the fresh node does not take it.
TEST_P(DismissedUsersChildTest, NodeLinkedBackByACallbackStaysWhereItStands) {
  // Crate > Lid: the user's nodes hang below the top node and below its
  // child.
  const WStr master = SaveScene("master.max", kCrateAndLid);
  Run(L"hn = Vantorel.AddVantorel " + Quoted(master) +
      L"\nbox name:\"OnCrate\" pos:[0,0,40] parent:$Crate\nbox name:\"OnLid\" pos:[0,30,0] parent:$Lid\n"
      L"global onCrateBack = false\nglobal onLidBack = false\n"
      L"callbacks.addScript #nodeLinked \"n = callbacks.notificationParam()\n"
      L"if n.parent == undefined and n.name == \\\"OnCrate\\\" and onCrateBack == false and $Crate != undefined "
      L"do (onCrateBack = true; n.parent = $Crate)\n"
      L"if n.parent == undefined and n.name == \\\"OnLid\\\" and onLidBack == false and $Lid != undefined "
      L"do (onLidBack = true; n.parent = $Lid)\" id:#linkBack");
  Run(GetParam().script);
  Run(L"callbacks.removeScripts id:#linkBack");
  ASSERT_NE(Run(L"onCrateBack and onLidBack").i, 0);
  EXPECT_EQ(Placement(L"OnCrate"), "root [0,0,40]");
  EXPECT_EQ(Placement(L"OnLid"), "root [0,30,0]");
}

// The other reference reloads (a fresh node in place of the waiting one)
// or unloads and loads again while its node waits: the fresh node waits as
// the one it replaces did, and goes back where that one stood.
TEST_P(DismissedUsersChildTest, ANodeOfAnotherReferenceReloadedWhileWaitingGoesBackWhereItStood) {
  const WStr lids = SaveScene("lids.max", L"box name:\"Lid\" pos:[0,10,0]");
  MakeScene();
  Run(L"lids = Vantorel.AddVantorel " + Quoted(lids) + L"\n$Lid.parent = $Crate\n(Vantorel.GetVantorel 1).Unload()");
  Run(L"lids.Reload()");
  ASSERT_EQ(Placement(L"Lid"), "root [-10,10,0]") << "the fresh node waiting in its parent's terms";
  Run(GetParam().script);
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]") << "reloaded before";
  Run(L"lids.Unload()\nlids.Reload()");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]") << "after an unload and a load of its own reference";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]") << "after a save and an open";
}

TEST_P(DismissedUsersChildTest, ANodeOfAnotherReferenceUnloadedWhileWaitingGoesBackWhereItStoodAtItsLoad) {
  const WStr lids = SaveScene("lids.max", L"box name:\"Lid\" pos:[0,10,0]");
  MakeScene();
  Run(L"lids = Vantorel.AddVantorel " + Quoted(lids) + L"\n$Lid.parent = $Crate\n(Vantorel.GetVantorel 1).Unload()");
  Run(L"lids.Unload()");
  Run(GetParam().script);
  Run(L"lids.Reload()");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]");
  Run(L"lids.Reload()\nsaveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]") << "after another reload, a save and an open";
}

// The user moved the node (an override its fresh node keeps) while it
// waited: it stays where they put it.
TEST_P(DismissedUsersChildTest, ANodeOfAnotherReferenceTheUserMovedStaysWhereTheyPutItThroughItsReload) {
  const WStr lids = SaveScene("lids.max", L"box name:\"Lid\" pos:[0,10,0]");
  MakeScene();
  Run(L"lids = Vantorel.AddVantorel " + Quoted(lids) + L"\n$Lid.parent = $Crate\n(Vantorel.GetVantorel 1).Unload()");
  Run(L"$Lid.pos = [5,5,5]\nlids.Reload()");
  ASSERT_EQ(Placement(L"Lid"), "root [5,5,5]");
  Run(GetParam().script);
  EXPECT_EQ(Placement(L"Lid"), "root [5,5,5]");
}

// The user takes the waiting node and links it below another reference's
// node standing at the world's origin, whose unload then frees it to the
// root in the very place the first unload had left it: it waits for that
// other reference's load now, and neither that unload's end nor the first
// reference's dismissal moves it.
TEST_F(UsersChildWaitingForAnotherReferenceTest, TheFirstReferencesWaitDoesNotMoveIt) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  const WStr hub = SaveScene("hub.max", L"box name:\"Hub\" pos:[0,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(master) +
      L"\nhub = Vantorel.AddVantorel " + Quoted(hub) + L"\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate");
  Run(L"hn.Unload()\n$Mine.parent = $Hub");
  ASSERT_EQ(Placement(L"Mine"), "Hub [-10,0,40]");
  Run(L"hub.Unload()");
  EXPECT_EQ(Placement(L"Mine"), "root [-10,0,40]") << "after the unload of its new parent's reference";
  Run(L"hn.Dismiss()");
  EXPECT_EQ(Placement(L"Mine"), "root [-10,0,40]") << "after the first reference's dismissal";
  Run(L"hub.Reload()");
  EXPECT_EQ(Placement(L"Mine"), "Hub [-10,0,40]") << "after its new parent's reload";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Mine"), "Hub [-10,0,40]") << "after a save and an open";
}

INSTANTIATE_TEST_SUITE_P(Dismissals, DismissedUsersChildTest, ::testing::ValuesIn(kDismissals),
                         [](const ::testing::TestParamInfo<Dismissal>& info) { return std::string(info.param.name); });

}  // namespace dismisseduserschild
