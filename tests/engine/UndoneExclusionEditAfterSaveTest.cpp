// A referenced light leaves out a referenced node. The user changes the
// light's list (deleting the node takes it out of the list too), saves, and
// undoes the change: the list is the file's again. The save's look at the
// list saw the user's list; once the undo took it back, a reload must find
// what it finds without that save. A user's list keeps the nodes it names
// through a reload, so the old node would outlive a reload after the file
// renamed it, next to the file's node of the new name.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

const MCHAR* const kUndoOfTheEdit = L"actionMan.executeAction 0 \"40015\"";

const MCHAR* const kMaster =
    L"c = box name:\"Crate\"\nd = box name:\"Lid\" pos:[0,30,0]\n"
    L"(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c, d)";
const MCHAR* const kRenamed =
    L"c = box name:\"Crate2\"\nd = box name:\"Lid\" pos:[0,30,0]\n"
    L"(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c, d)";

struct UndoneEdit {
  const char* name;
  const MCHAR* edit;  // the user's step, under undo
  bool saved;         // a save between the step and the undo
  bool undone;
  int oldNodesAfter;   // nodes "Crate" after the file renamed it and the reload
  const char* listed;  // the light's list then
};

void PrintTo(const UndoneEdit& c, std::ostream* os) { *os << c.name; }

const UndoneEdit kUndoneEdits[] = {
    {"DeletionUndoneAfterSave", L"delete $Crate", true, true, 0, "#($Crate2, $Lid)"},
    {"ListEditUndoneAfterSave", L"$Lamp.excludeList = #($Lid)", true, true, 0, "#($Crate2, $Lid)"},
    {"DeletionUndoneWithoutSave", L"delete $Crate", false, true, 0, "#($Crate2, $Lid)"},
    // The user's list stands: it keeps the node it names.
    {"ListEditKept", L"$Lamp.excludeList = #($Lid, $Crate)", true, false, 1, "#($Lid, $Crate)"},
};

class UndoneExclusionEditAfterSaveTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<UndoneEdit> {
 protected:
  // The master, and the same file after it renamed the listed node.
  void SetUp() override {
    SceneScriptFixture::SetUp();
    master_ = SaveScene("master.max", kMaster);
    renamed_ = SaveScene("renamed.max", kRenamed);
  }
  void RenameInMaster() const {
    std::filesystem::copy_file(renamed_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  }
  static std::string Listed() { return Run(L"$Lamp.excludeList as string").GetText().ToUTF8(); }

  WStr master_;
  WStr renamed_;
};

TEST_P(UndoneExclusionEditAfterSaveTest, TheReloadAfterTheFileRenamedTheNodeKeepsNoUndoneList) {
  const UndoneEdit& c = GetParam();
  const WStr scene = Quoted(FilePath("scene.max"));
  Run(L"Vantorel.AddVantorel " + Quoted(master_) + L"\nundo on (" + c.edit + L")");
  if (c.saved) Run(L"saveMaxFile " + scene);
  if (c.undone) {
    Run(kUndoOfTheEdit);
    ASSERT_EQ(Listed(), "#($Crate, $Lid)");
  }
  RenameInMaster();

  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Count(L"Crate2"), 1);
  EXPECT_EQ(Count(L"Crate"), c.oldNodesAfter);
  EXPECT_EQ(Listed(), c.listed);

  // Another reload and a round trip through the scene file change nothing.
  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt\nloadMaxFile " + scene +
      L"\n(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Count(L"Crate2"), 1);
  EXPECT_EQ(Count(L"Crate"), c.oldNodesAfter);
  EXPECT_EQ(Listed(), c.listed);
}

INSTANTIATE_TEST_SUITE_P(Steps, UndoneExclusionEditAfterSaveTest, ::testing::ValuesIn(kUndoneEdits),
                         [](const ::testing::TestParamInfo<UndoneEdit>& info) { return info.param.name; });

// The light's own setting the user changed stays when the undone list edit
// is taken back.
TEST_F(UndoneExclusionEditAfterSaveTest, ASettingOfTheSameLightStays) {
  Run(L"Vantorel.AddVantorel " + Quoted(master_) + L"\nundo on ($Lamp.baseObject.castShadows = true)\n" +
      L"undo on (delete $Crate)\nsaveMaxFile " + Quoted(FilePath("scene.max")));
  Run(kUndoOfTheEdit);
  ASSERT_EQ(Listed(), "#($Crate, $Lid)");
  RenameInMaster();

  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Listed(), "#($Crate2, $Lid)");
  EXPECT_EQ(Run(L"$Lamp.baseObject.castShadows as string").GetText().ToUTF8(), "true");
}

// Two references of one file: the second one's node is deleted, the scene
// saved and the deletion undone; each reference renames the node, and the
// first one writes the file with its name. The second reference's reload
// leaves one node for the file's node, the file's, and no old node beside.
TEST_F(UndoneExclusionEditAfterSaveTest, AnotherReferencesOverwriteLeavesNoOldNode) {
  Run(L"fn NodeOf h nm = (local res = undefined; for o in h.GetNodes() do if o.name == nm do res = o; res)\n"
      L"fn NodeCount h = (local n = 0; for o in h.GetNodes() do n = n + 1; n)\n"
      L"Vantorel.AddVantorel " + Quoted(master_) + L"\nVantorel.AddVantorel " + Quoted(master_) +
      L"\nra = (Vantorel.GetAllVantorel())[1]\nrb = (Vantorel.GetAllVantorel())[2]\n"
      L"nn = NodeOf rb \"Crate\"\nundo on (delete nn)\nsaveMaxFile " + Quoted(FilePath("scene.max")));
  Run(kUndoOfTheEdit);
  Run(L"undo on ((NodeOf ra \"Crate\").name = \"CrateA\")\nundo on ((NodeOf rb \"Crate\").name = \"CrateB\")\n"
      L"ra.Overwrite()\nrb.Reload()\nra.Reload()");
  EXPECT_EQ(Count(L"CrateB"), 0);
  EXPECT_EQ(Count(L"CrateA"), 2);
  EXPECT_EQ(Run(L"(NodeCount rb) as string").GetText().ToUTF8(), "3");
  EXPECT_EQ(Run(L"(NodeCount ra) as string").GetText().ToUTF8(), "3");
}

}  // namespace
