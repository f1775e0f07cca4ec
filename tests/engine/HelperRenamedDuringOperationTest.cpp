// A user's callback that renames a reference helper's node (the prefix on)
// while a reference operation runs makes the user's rename: the
// reference's nodes and layers take the new name as their prefix once the
// operation is over, keep it through a reload and through a save, an open
// and a reload, and no layer is left with the old prefix to be taken for a
// layer the user renamed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

struct RenameDuringOperation {
  const char* name;
  // The notification whose first broadcast renames the helper node.
  int code;
  // The helper renamed: "R" (the reference worked on) or "S" (another).
  const MCHAR* renamed;
  // Runs the operation on the scene "scene" with the references "hn" (R)
  // and "hs" (S); the callback is registered just before.
  const MCHAR* operation;
};

void PrintTo(const RenameDuringOperation& c, std::ostream* os) { *os << c.name; }

constexpr const MCHAR* kReload = L"hn.Reload()";
// The open's reload of the references runs the callback.
constexpr const MCHAR* kOpen = L"loadMaxFile scene";

const RenameDuringOperation kCases[] = {
    // Renamed while the load files the merged nodes on the prefixed layers.
    {"LayerFiling", NOTIFY_NODE_LAYER_CHANGED, L"R", kReload},
    // Renamed while the load gives the merged nodes their prefixed names.
    {"NodeNaming", NOTIFY_NODE_NAME_SET, L"R", kReload},
    // Renamed during the merge, before the nodes are named and filed.
    {"NodeAdded", NOTIFY_SCENE_ADDED_NODE, L"R", kReload},
    {"MergeDone", NOTIFY_FILE_POST_MERGE, L"R", kReload},
    {"UnloadThenLoad", NOTIFY_NODE_LAYER_CHANGED, L"R", L"hn.Unload()\nhn.Reload()"},
    {"ReloadOnOpen", NOTIFY_NODE_LAYER_CHANGED, L"R", kOpen},
    {"ReloadOnOpenNaming", NOTIFY_NODE_NAME_SET, L"R", kOpen},
    // Another reference's helper renamed during R's load.
    {"OtherHelper", NOTIFY_NODE_LAYER_CHANGED, L"S", kReload},
};

class HelperRenamedDuringOperationTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<RenameDuringOperation> {
 protected:
  // "name layer" of every node, sorted: the order of the nodes in the
  // scene follows the loads, not the user.
  static std::string NodesAndLayers() {
    const std::string listed =
        Run(L"s = \"\"\nfor o in objects do s += o.name + \" \" + (o.layer as string) + \"|\"\ns").GetText().ToUTF8();
    std::vector<std::string> entries;
    std::stringstream in(listed);
    for (std::string entry; std::getline(in, entry, '|');) entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    std::string sorted;
    for (const std::string& entry : entries) sorted += entry + "|";
    return sorted;
  }
  static bool HasLayer(const MCHAR* name) {
    return Run(WStr(L"(LayerManager.getLayerFromName \"") + name + L"\") != undefined").i != 0;
  }
  void ExpectRenamed(const RenameDuringOperation& c, const char* when) {
    const bool other = WStr(c.renamed) == WStr(L"S");
    const std::string expected = other ? "Q 0|Q_A Q_Walls|Q_B Q_Roof|R 0|R_A R_Walls|R_B R_Roof|"
                                       : "Q 0|Q_A Q_Walls|Q_B Q_Roof|S 0|S_A S_Walls|S_B S_Roof|";
    EXPECT_EQ(NodesAndLayers(), expected) << when;
    const MCHAR* oldWalls = other ? L"S_Walls" : L"R_Walls";
    const MCHAR* oldRoof = other ? L"S_Roof" : L"R_Roof";
    EXPECT_FALSE(HasLayer(oldWalls)) << when;
    EXPECT_FALSE(HasLayer(oldRoof)) << when;
  }
};

TEST_P(HelperRenamedDuringOperationTest, NodesAndLayersFollowTheNewName) {
  const RenameDuringOperation& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"A\" layer:\"Walls\"\nbox name:\"B\" layer:\"Roof\"");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(master) +
      L"\nhn.name = \"R\"\nhn.UseNamePrefix = true\nhs = Vantorel.AddVantorel " + Quoted(master) +
      L"\nhs.name = \"S\"\nhs.UseNamePrefix = true\nsaveMaxFile scene");
  if (WStr(c.operation) == WStr(kOpen)) Run(L"resetMaxFile #noPrompt");
  {
    const enginetest::UserCallback callback(
        c.code, WStr(L"for o in objects do if o.name == \"") + c.renamed + L"\" do o.name = \"Q\"");
    Run(c.operation);
    EXPECT_TRUE(callback.Ran());
  }
  ExpectRenamed(c, "after the operation");
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  ExpectRenamed(c, "after a reload");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\nfor h in Vantorel.GetAllVantorel() do h.Reload()");
  ExpectRenamed(c, "after a save, an open and a reload");
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperRenamedDuringOperationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RenameDuringOperation>& info) { return info.param.name; });

}  // namespace
