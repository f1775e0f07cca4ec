// A referenced light's list is edited by the user to name two referenced
// nodes; the master then drops one of them. A user's list keeps the nodes it
// names: the dropped node stays in the scene as a shell, still in the list,
// whichever operation first saw the user's list (a save, an unload, the
// reload itself) and whichever of the light's and the nodes' records the
// collect came to first.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

// The light made after the nodes (their records come first) or before them.
WStr ListingMaster(bool lightFirst, bool withLid) {
  const WStr light = L"omniLight name:\"Lamp\" pos:[0,0,50]\n";
  WStr boxes = L"box name:\"Crate\"\n";
  if (withLid) boxes = boxes + L"box name:\"Lid\" pos:[0,30,0]\n";
  return lightFirst ? light + boxes : boxes + light;
}

// What comes between the user's edit and the master's change.
enum class Before { Nothing, UnloadReload };
// How the changed master comes in.
enum class After { Reload, SaveReopen };

struct DroppedListedNode {
  const char* name;
  bool lightFirst;
  const MCHAR* edit;  // the user's list, under undo
  Before before;
  After after;
  bool lidKept;        // the dropped node stays as a shell
  const char* listed;  // the light's list then
};

void PrintTo(const DroppedListedNode& c, std::ostream* os) { *os << c.name; }

constexpr const MCHAR* kBoth = L"$Lamp.excludeList = #($Crate, $Lid)";

const DroppedListedNode kDroppedListedNodes[] = {
    // The save is the first collect to see the user's list, and comes to the
    // nodes' records before the light's.
    {"SavedFirstNodesFirst", false, kBoth, Before::Nothing, After::SaveReopen, true, "#($Crate, $Lid)"},
    {"SavedFirstLightFirst", true, kBoth, Before::Nothing, After::SaveReopen, true, "#($Crate, $Lid)"},
    {"UnloadedFirstThenSaved", false, kBoth, Before::UnloadReload, After::SaveReopen, true, "#($Crate, $Lid)"},
    {"ReloadedFirst", false, kBoth, Before::Nothing, After::Reload, true, "#($Crate, $Lid)"},
    {"UnloadedFirstThenReloaded", false, kBoth, Before::UnloadReload, After::Reload, true, "#($Crate, $Lid)"},
    // A node the user's list does not name is not kept by it.
    {"NotListedSavedFirst", false, L"$Lamp.excludeList = #($Crate)", Before::Nothing, After::SaveReopen, false,
     "#($Crate)"},
};

class LightListDroppedNodeTest : public enginetest::SceneScriptFixture,
                                 public ::testing::WithParamInterface<DroppedListedNode> {
 protected:
  static std::string Listed() { return Run(L"$Lamp.excludeList as string").GetText().ToUTF8(); }
  static std::string LidObject() { return Run(L"$Lid.baseObject as string").GetText().ToUTF8(); }
  void Check(const DroppedListedNode& c) const {
    EXPECT_EQ(Count(L"Crate"), 1);
    EXPECT_EQ(Count(L"Lid"), c.lidKept ? 1 : 0);
    if (c.lidKept) {
      EXPECT_EQ(LidObject(), "<EmptyBaseObject>");
    }
    EXPECT_EQ(Listed(), c.listed);
  }
};

TEST_P(LightListDroppedNodeTest, TheDroppedNodeTheUsersListNamesStaysAsAShell) {
  const DroppedListedNode& c = GetParam();
  const WStr master = SaveScene("master.max", ListingMaster(c.lightFirst, true));
  const WStr dropped = SaveScene("dropped.max", ListingMaster(c.lightFirst, false));
  const WStr scene = Quoted(FilePath("scene.max"));
  const WStr reload = L"(Vantorel.GetAllVantorel())[1].Reload()";
  Run(L"Vantorel.AddVantorel " + Quoted(master) + L"\nundo on (" + c.edit + L")");
  // The records keep the master's order: the collect comes to them so.
  ASSERT_EQ(Run(L"((Vantorel.GetAllVantorel())[1].GetNodes())[1].name").GetText().ToUTF8(),
            c.lightFirst ? "Lamp" : "Crate");
  if (c.before == Before::UnloadReload) Run(L"(Vantorel.GetAllVantorel())[1].Unload()\n" + reload);
  if (c.after == After::SaveReopen) Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt");
  std::filesystem::copy_file(dropped.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  if (c.after == After::SaveReopen) Run(L"loadMaxFile " + scene);
  Run(reload);
  Check(c);

  // Another reload and a round trip through the scene file change nothing.
  Run(reload);
  Check(c);
  Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt\nloadMaxFile " + scene + L"\n" + reload);
  Check(c);
}

INSTANTIATE_TEST_SUITE_P(Edits, LightListDroppedNodeTest, ::testing::ValuesIn(kDroppedListedNodes),
                         [](const ::testing::TestParamInfo<DroppedListedNode>& info) { return info.param.name; });

}  // namespace
