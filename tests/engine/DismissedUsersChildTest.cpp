// A node of the user's own linked below a referenced node stays in the
// scene when the reference goes for good (removed, its helper deleted,
// dismissed, or reset, which drops every record that would link it back):
// it stays where it stands. An unload keeps it in its parent's terms
// instead, as the next load links it back below the fresh node; when the
// reference goes for good while unloaded, no load links it back, and it
// goes back to where it stood before the unload.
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

INSTANTIATE_TEST_SUITE_P(Dismissals, DismissedUsersChildTest, ::testing::ValuesIn(kDismissals),
                         [](const ::testing::TestParamInfo<Dismissal>& info) { return std::string(info.param.name); });

}  // namespace dismisseduserschild
