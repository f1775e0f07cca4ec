// A user's script callback deletes a node the load has just merged, or a
// merged layer with its nodes, while the load runs: right after the host's
// merge (before the load lists what came), or while the load pairs the
// merged nodes with their records (its lists and layer records follow the
// deletion then). The load ends, its records point at no deleted node, the
// rest of the reference is there, and since the deleted content never was
// the user's edit of a referenced item, the next reload brings it back from
// the file.
#include <gtest/gtest.h>

#include <string>

#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// Deletes the node alone on its layer, then the layer, which is empty and
// not current by then.
constexpr const MCHAR* kDeleteWallsLayer = L"if $Post != undefined do delete $Post; LayerManager.deleteLayerByName \\\"Walls\\\"";

struct DeletionCase {
  const char* name;
  // The notification's name for callbacks.addScript.
  const MCHAR* notification;
  // Run before the callback is registered, on a scene that holds the loaded
  // reference "ref" to masterFile.
  const MCHAR* setup;
  const MCHAR* operation;
  // What the callback runs, once.
  const MCHAR* body;
  // The node the callback deletes.
  const MCHAR* deletedNode;
  // Whether the callback deletes the layer "Walls" too.
  bool layerDeleted;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class MergedContentDeletedDuringLoadTest : public enginetest::SceneScriptFixture,
                                           public ::testing::WithParamInterface<DeletionCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = FilePath("master.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nbox name:\"Post\" layer:\"Walls\"\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\nmasterFile = " + Quoted(master) + L"\nsceneFile = " +
        Quoted(FilePath("scene.max")) + L"\n");
  }

  static VantorelHelper* TheHelper() {
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      if (auto* helper = dynamic_cast<VantorelHelper*>(node->GetObjectRef())) return helper;
    return nullptr;
  }
  static bool LayerExists(const MCHAR* name) {
    return Run(L"if (LayerManager.getLayerFromName \"" + WStr(name) + L"\") == undefined then 0 else 1").i == 1;
  }
  // Every record holds a live node or none; none holds the deleted one.
  static void ExpectRecordsLive(VantorelHelper* helper) {
    for (RefNode* record : helper->RefNodes()) {
      if (!record) continue;
      INode* node = record->GetNode();
      if (!node) continue;
      EXPECT_TRUE(IsAnimAlive(node));
    }
  }
  void ExpectWholeReference() {
    // The user's rename of Crate stays in the cases that made one.
    EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate"), 1);
    EXPECT_EQ(Count(L"Lid"), 1);
    EXPECT_EQ(Count(L"Post"), 1);
    EXPECT_TRUE(LayerExists(L"Walls"));
  }
};

TEST_P(MergedContentDeletedDuringLoadTest, LoadEndsAndTheNextReloadBringsTheContentBack) {
  const DeletionCase& c = GetParam();
  if (c.setup) Run(WStr(c.setup));
  // The callback removes itself first: its own deletions send
  // notifications too, and it runs once.
  Run(L"callbacks.addScript #" + WStr(c.notification) +
      L" \"callbacks.removeScripts id:#userDeletes; " + WStr(c.body) + L"\" id:#userDeletes");

  Run(WStr(c.operation));
  Run(L"callbacks.removeScripts id:#userDeletes");

  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  VantorelHelper* helper = TheHelper();
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  ExpectRecordsLive(helper);
  EXPECT_EQ(Count(c.deletedNode), 0);
  EXPECT_EQ(LayerExists(L"Walls"), !c.layerDeleted);
  EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate") + Count(L"Lid") + Count(L"Post"), 2);

  // The scene saves and opens again as it is.
  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile\nref = (Vantorel.GetAllVantorel())[1]");
  EXPECT_FALSE(IsInOperation());
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);

  // What the callback deleted never was a referenced node the user deleted
  // (no record held it): the file's content comes back whole.
  Run(L"ref.Reload()");
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  helper = TheHelper();
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  ExpectRecordsLive(helper);
  ExpectWholeReference();
}

const DeletionCase kDeletionCases[] = {
    {"AddDeletesAMergedNode", L"filePostMerge", nullptr, L"ref = Vantorel.AddVantorel masterFile",
     L"if $Lid != undefined do delete $Lid", L"Lid", false},
    {"AddDeletesAMergedLayer", L"filePostMerge", nullptr, L"ref = Vantorel.AddVantorel masterFile",
     kDeleteWallsLayer, L"Post", true},
    {"ReloadDeletesAMergedNode", L"filePostMerge", L"ref = Vantorel.AddVantorel masterFile", L"ref.Reload()",
     L"if $Lid != undefined do delete $Lid", L"Lid", false},
    {"ReloadDeletesAMergedLayer", L"filePostMerge", L"ref = Vantorel.AddVantorel masterFile", L"ref.Reload()",
     kDeleteWallsLayer, L"Post", true},
    // The reload puts the user's name back on Crate while it pairs the
    // merged nodes with their records: the layer records of the load are
    // made by then, and Lid and Post are not paired yet.
    {"ReloadPairingDeletesAMergedNode", L"nodeNameSet",
     L"ref = Vantorel.AddVantorel masterFile\n$Crate.name = \"MyCrate\"", L"ref.Reload()",
     L"if $Lid != undefined do delete $Lid", L"Lid", false},
    {"ReloadPairingDeletesAMergedLayer", L"nodeNameSet",
     L"ref = Vantorel.AddVantorel masterFile\n$Crate.name = \"MyCrate\"", L"ref.Reload()", kDeleteWallsLayer,
     L"Post", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MergedContentDeletedDuringLoadTest, ::testing::ValuesIn(kDeletionCases),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

}  // namespace
