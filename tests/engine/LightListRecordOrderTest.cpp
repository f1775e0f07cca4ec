// A referenced light leaves out two referenced nodes. The user changes the
// light's list and reloads, with or without a save between: the reload's
// collect may be the first to see the list. A user's list keeps the nodes it
// names through a reload, whichever of the light's and the node's records
// the collect comes to first (the master's order of the nodes decides it).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

// The light made after the nodes (their records come first) or before them.
WStr LampMaster(bool lightFirst, const MCHAR* crate) {
  const WStr light = L"l = omniLight name:\"Lamp\" pos:[0,0,50]\n";
  const WStr boxes = WStr(L"c = box name:\"") + crate + L"\"\nd = box name:\"Lid\" pos:[0,30,0]\n";
  return (lightFirst ? light + boxes : boxes + light) + L"l.excludeList = #(c, d)";
}

struct LampListEdit {
  const char* name;
  bool lightFirst;
  const MCHAR* edit;   // the user's list, under undo
  bool saved;          // a save between the edit and the reload
  int oldNodesAfter;   // nodes "Crate" after the file renamed it and the reload
  const char* listed;  // the light's list then
};

void PrintTo(const LampListEdit& c, std::ostream* os) { *os << c.name; }

const LampListEdit kLampListEdits[] = {
    {"NodesFirstNoSave", false, L"$Lamp.excludeList = #($Lid, $Crate)", false, 1, "#($Lid, $Crate)"},
    {"LightFirstNoSave", true, L"$Lamp.excludeList = #($Lid, $Crate)", false, 1, "#($Lid, $Crate)"},
    {"NodesFirstSaved", false, L"$Lamp.excludeList = #($Lid, $Crate)", true, 1, "#($Lid, $Crate)"},
    {"LightFirstSaved", true, L"$Lamp.excludeList = #($Lid, $Crate)", true, 1, "#($Lid, $Crate)"},
    // A node the user's list no longer names is not kept by it.
    {"NodeTakenOutNoSave", false, L"$Lamp.excludeList = #($Lid)", false, 0, "#($Lid)"},
};

class LightListRecordOrderTest : public enginetest::SceneScriptFixture,
                                 public ::testing::WithParamInterface<LampListEdit> {
 protected:
  static std::string Listed() { return Run(L"$Lamp.excludeList as string").GetText().ToUTF8(); }
};

TEST_P(LightListRecordOrderTest, TheReloadKeepsTheNodesTheUsersListNames) {
  const LampListEdit& c = GetParam();
  const WStr master = SaveScene("master.max", LampMaster(c.lightFirst, L"Crate"));
  const WStr renamed = SaveScene("renamed.max", LampMaster(c.lightFirst, L"Crate2"));
  const WStr scene = Quoted(FilePath("scene.max"));
  Run(L"Vantorel.AddVantorel " + Quoted(master) + L"\nundo on (" + c.edit + L")");
  // The records keep the master's order: the collect comes to them so.
  ASSERT_EQ(Run(L"((Vantorel.GetAllVantorel())[1].GetNodes())[1].name").GetText().ToUTF8(),
            c.lightFirst ? "Lamp" : "Crate");
  if (c.saved) Run(L"saveMaxFile " + scene);
  std::filesystem::copy_file(renamed.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);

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

INSTANTIATE_TEST_SUITE_P(Edits, LightListRecordOrderTest, ::testing::ValuesIn(kLampListEdits),
                         [](const ::testing::TestParamInfo<LampListEdit>& info) { return info.param.name; });

}  // namespace
