// At the end of a load the merged nodes go from the layers the merge brought
// (or a layer of the same name the scene had) to the reference's prefixed
// layers, and the layers the merge brought go. Each move and each layer
// deletion reaches the user's callbacks, which may delete merged nodes,
// empty layers or the helper node. The load goes on with what is left: a
// deleted node is skipped, a deleted layer is not used (the prefixed layer
// the nodes still want is made again), and a deleted helper ends the load
// with the reference gone. The deletions a callback makes during the
// reference's own load are not the user's: a save, an open and a reload
// give the reference whole again.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

struct MergedLayerCase {
  const char* name;
  // A user's box on the layer the master's A and B come on, so that the
  // merge files them on a layer the scene had.
  bool sceneHasWalls;
  int code;
  // The callback's text, run on the first broadcast of code during the
  // reload; NN "X" finds the reference's node X.
  const MCHAR* callback;
  // Each node's name and layer after the reload, in scene order.
  const char* afterReload;
};

void PrintTo(const MergedLayerCase& c, std::ostream* os) { *os << c.name; }

// The master's A and B lie on Walls, C on Roof; the reference "R" has its
// name prefix on, so its layers are R_Walls and R_Roof.
constexpr const MCHAR* kMaster =
    L"box name:\"A\" layer:\"Walls\"\nbox name:\"B\" layer:\"Walls\"\nbox name:\"C\" layer:\"Roof\"";
constexpr const char* kWhole = "R 0|R_A R_Walls|R_B R_Walls|R_C R_Roof|";
constexpr const char* kWholeWithMine = "Mine Walls|R 0|R_A R_Walls|R_B R_Walls|R_C R_Roof|";

const MergedLayerCase kCases[] = {
    // A goes first: the callback deletes B before its move.
    {"NodeOfTheSameLayerDeleted", false, NOTIFY_NODE_LAYER_CHANGED, L"delete (NN \"B\")",
     "R 0|R_A R_Walls|R_C R_Roof|"},
    {"NodeOfTheSameLayerDeletedFromALayerTheSceneHad", true, NOTIFY_NODE_LAYER_CHANGED, L"delete (NN \"B\")",
     "Mine Walls|R 0|R_A R_Walls|R_C R_Roof|"},
    // The layer Roof the merge brought, left empty, goes before its turn.
    {"LaterLayerDeleted", false, NOTIFY_NODE_LAYER_CHANGED,
     L"delete (NN \"C\")\nLayerManager.deleteLayerByName \"Roof\"", "R 0|R_A R_Walls|R_B R_Walls|"},
    // The target of the moves, left empty, goes: B still goes to a layer
    // of that name.
    {"TargetLayerDeleted", false, NOTIFY_NODE_LAYER_CHANGED,
     L"delete (NN \"A\")\nLayerManager.deleteLayerByName \"R_Walls\"", "R 0|R_B R_Walls|R_C R_Roof|"},
    {"TargetLayerDeletedFromALayerTheSceneHad", true, NOTIFY_NODE_LAYER_CHANGED,
     L"delete (NN \"A\")\nLayerManager.deleteLayerByName \"R_Walls\"", "Mine Walls|R 0|R_B R_Walls|R_C R_Roof|"},
    {"HelperDeletedOnAMove", false, NOTIFY_NODE_LAYER_CHANGED, L"delete $R", ""},
    // Walls, which the merge brought, goes once A and B left it.
    {"HelperDeletedWithAMergedLayer", false, NOTIFY_LAYER_PRE_DELETE, L"delete $R", ""},
    {"LaterLayerDeletedWithAMergedLayer", false, NOTIFY_LAYER_PRE_DELETE,
     L"delete (NN \"C\")\nLayerManager.deleteLayerByName \"Roof\"", "R 0|R_A R_Walls|R_B R_Walls|"},
};

class MergedLayerCallbackTest : public enginetest::SceneScriptFixture,
                                public ::testing::WithParamInterface<MergedLayerCase> {
 protected:
  static std::string NodesAndLayers() {
    return Run(L"s = \"\"\nfor o in objects do s += o.name + \" \" + (o.layer as string) + \"|\"\ns")
        .GetText()
        .ToUTF8();
  }
};

TEST_P(MergedLayerCallbackTest, LoadGoesOnWithWhatTheCallbackLeft) {
  const MergedLayerCase& c = GetParam();
  const WStr master = SaveScene("master.max", kMaster);
  const WStr scene = Quoted(FilePath("scene.max"));
  Run(WStr(c.sceneHasWalls ? L"box name:\"Mine\" layer:\"Walls\"\n" : L"") + L"hn = Vantorel.AddVantorel " +
      Quoted(master) + L"\nhn.name = \"R\"\nhn.UseNamePrefix = true\n" +
      L"fn NN nm = (local t = undefined; for o in objects do if o.name == (\"R_\" + nm) do t = o; t)");
  ASSERT_EQ(NodesAndLayers(), c.sceneHasWalls ? kWholeWithMine : kWhole);
  {
    const enginetest::UserCallback callback(c.code, c.callback);
    Run(L"hn.Reload()");
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(NodesAndLayers(), c.afterReload);

  const bool stays = std::string(c.afterReload).find("R 0") != std::string::npos;
  Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt\nloadMaxFile " + scene +
      L"\nfor h in Vantorel.GetAllVantorel() do h.Reload()");
  const std::string whole = c.sceneHasWalls ? kWholeWithMine : kWhole;
  EXPECT_EQ(NodesAndLayers(), stays ? whole : (c.sceneHasWalls ? "Mine Walls|" : ""));
}

// The reload on open files the merged nodes the same way.
TEST_F(MergedLayerCallbackTest, NodeDeletedDuringTheReloadOnOpenIsSkipped) {
  const WStr master = SaveScene("master.max", kMaster);
  const WStr scene = SaveScene(
      "scene.max", L"hn = Vantorel.AddVantorel " + Quoted(master) + L"\nhn.name = \"R\"\nhn.UseNamePrefix = true");
  {
    const enginetest::UserCallback callback(
        NOTIFY_NODE_LAYER_CHANGED, L"t = undefined\nfor o in objects do if o.name == \"R_B\" do t = o\ndelete t");
    Run(L"loadMaxFile " + Quoted(scene));
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(NodesAndLayers(), "R 0|R_A R_Walls|R_C R_Roof|");
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(NodesAndLayers(), kWhole);
}

// A layer the merge brought only for nodes the user deleted goes before
// the others are filed; a callback of its deletion deletes a later layer.
TEST_F(MergedLayerCallbackTest, LaterLayerDeletedWithTheLayerOfDeletedNodes) {
  const WStr master = SaveScene(
      "master.max", L"box name:\"A\" layer:\"Attic\"\nbox name:\"B\" layer:\"Walls\"\nbox name:\"C\" layer:\"Roof\"");
  const WStr scene = Quoted(FilePath("scene.max"));
  Run(L"hn = Vantorel.AddVantorel " + Quoted(master) + L"\nhn.name = \"R\"\nhn.UseNamePrefix = true\ndelete $R_A");
  {
    const enginetest::UserCallback callback(NOTIFY_LAYER_PRE_DELETE,
                                            L"delete $R_C\nLayerManager.deleteLayerByName \"Roof\"");
    Run(L"hn.Reload()");
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(NodesAndLayers(), "R 0|R_B R_Walls|");
  Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt\nloadMaxFile " + scene +
      L"\nfor h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(NodesAndLayers(), "R 0|R_B R_Walls|R_C R_Roof|");
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedLayerCallbackTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MergedLayerCase>& info) { return info.param.name; });

}  // namespace
