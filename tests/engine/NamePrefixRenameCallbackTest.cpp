// Switching a reference's name prefix, undoing or redoing the switch, or
// renaming the helper node while the prefix is on renames the reference's
// nodes one by one, and each rename reaches the user's callbacks. A callback
// that deletes the helper node there dismisses the reference under the
// renaming pass: the pass stops, and the scene keeps no node of the
// reference. A callback that asks for a reference operation there is
// refused as during any other reference operation.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/OperationState.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

struct RenamePass {
  const char* name;
  // Run on a scene with the reference "hn" of the master; "hn.name" is
  // "master".
  const MCHAR* setup;
  // Starts the pass; the callback is registered just before.
  const MCHAR* start;
};

struct RenameCallback {
  const char* name;
  const MCHAR* script;
  // The reference is gone afterwards (else it stays, with its nodes).
  bool removes;
};

struct RenameCase {
  std::string name;
  RenamePass pass;
  RenameCallback callback;
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

const RenamePass kPasses[] = {
    {"SwitchOn", L"", L"undo on (hn.UseNamePrefix = true)"},
    {"SwitchUndone", L"undo on (hn.UseNamePrefix = true)", L"actionMan.executeAction 0 \"40015\""},
    {"SwitchRedone", L"undo on (hn.UseNamePrefix = true)\nactionMan.executeAction 0 \"40015\"",
     L"actionMan.executeAction 0 \"40016\""},
    {"HelperRenamed", L"hn.UseNamePrefix = true", L"hn.name = \"other\""},
};

const RenameCallback kCallbacks[] = {
    {"DeletesHelperNode", L"for h in Vantorel.GetAllVantorel() do delete h", true},
    {"DeletesEverything", L"delete (for o in objects collect o)", true},
    // Refused during the pass; during an undo or redo as during any.
    {"RemovesAll", L"Vantorel.RemoveAllVantorel()", false},
    {"Reloads", L"Vantorel.ReloadVantorel #(1)", false},
};

std::vector<RenameCase> AllCases() {
  std::vector<RenameCase> cases;
  for (const RenamePass& pass : kPasses)
    for (const RenameCallback& callback : kCallbacks)
      cases.push_back({std::string(pass.name) + callback.name, pass, callback});
  return cases;
}

class NamePrefixRenameCallbackTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<RenameCase> {
 protected:
  static int MasterNodes() {
    int n = 0;
    for (const MCHAR* name :
         {L"A", L"B", L"C", L"master_A", L"master_B", L"master_C", L"other_A", L"other_B", L"other_C"})
      n += Count(name);
    return n;
  }
};

TEST_P(NamePrefixRenameCallbackTest, PassStopsWithTheHelperOrRefusesTheRequest) {
  const RenameCase& c = GetParam();
  // A and C on layer Walls, B on Roof.
  Run(WStr(L"box name:\"A\" layer:\"Walls\"\nbox name:\"C\" layer:\"Walls\"\nbox name:\"B\" layer:\"Roof\"\n") +
      L"saveMaxFile " + Quoted(FilePath("master.max")) + L"\nresetMaxFile #noPrompt\nscene = " +
      Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " + Quoted(FilePath("master.max")) + L"\n" +
      c.pass.setup);
  ASSERT_EQ(MasterNodes(), 3);
  // The callback acts on the renames of the reference's nodes, not on the
  // helper node's own rename, which is announced once the pass is over.
  Run(WStr(L"callbacks.addScript #nodeNameSet \"if (callbacks.notificationParam())[2] != \\\"other\\\" do (") +
      c.callback.script + L")\" id:#renamePass");
  Run(c.pass.start);
  Run(L"callbacks.removeScripts id:#renamePass");

  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(IsReferenceOperationRunning());
  const int references = c.callback.removes ? 0 : 1;
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, references);
  EXPECT_EQ(MasterNodes(), 3 * references);
  // The scene saves and opens as it is.
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, references);
  EXPECT_EQ(MasterNodes(), 3 * references);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamePrefixRenameCallbackTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return info.param.name; });

// Where a layer of the wanted name is already in the scene, the pass moves
// the reference's nodes onto it one by one. A callback of a move that
// deletes the node just moved and then that layer, left empty, does not
// end the filing: the other nodes go to a layer of the wanted name made
// again, there after a reload and after a save, an open and a reload.
struct LayerTakenPass {
  const char* name;
  // Run on the reference "R" (A and B on Walls, prefix off).
  const MCHAR* setup;
  // The layer of the wanted name, made empty before the pass.
  const MCHAR* wanted;
  const MCHAR* start;
  // The node the callback deletes with the layer.
  const MCHAR* deleted;
  const char* after;
};

void PrintTo(const LayerTakenPass& c, std::ostream* os) { *os << c.name; }

const LayerTakenPass kLayerTakenPasses[] = {
    {"SwitchOn", L"", L"R_Walls", L"hn.UseNamePrefix = true", L"R_A", "R 0|R_B R_Walls|"},
    {"HelperRenamed", L"hn.UseNamePrefix = true", L"Q_Walls", L"hn.name = \"Q\"", L"Q_A", "Q 0|Q_B Q_Walls|"},
};

class PrefixLayerTakenTest : public enginetest::SceneScriptFixture,
                             public ::testing::WithParamInterface<LayerTakenPass> {
 protected:
  static std::string NodesAndLayers() {
    return Run(L"s = \"\"\nfor o in objects do s += o.name + \" \" + (o.layer as string) + \"|\"\ns")
        .GetText()
        .ToUTF8();
  }
};

TEST_P(PrefixLayerTakenTest, NodesStillGoToALayerOfTheWantedName) {
  const LayerTakenPass& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"A\" layer:\"Walls\"\nbox name:\"B\" layer:\"Walls\"");
  const WStr scene = Quoted(FilePath("scene.max"));
  Run(L"hn = Vantorel.AddVantorel " + Quoted(master) + L"\nhn.name = \"R\"\n" + c.setup +
      L"\ndelete (box name:\"Tmp\" layer:\"" + c.wanted + L"\")");
  {
    const enginetest::UserCallback callback(
        NOTIFY_NODE_LAYER_CHANGED,
        WStr(L"delete $") + c.deleted + L"\nLayerManager.deleteLayerByName \"" + c.wanted + L"\"");
    Run(c.start);
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(NodesAndLayers(), c.after);
  Run(L"hn.Reload()");
  EXPECT_EQ(NodesAndLayers(), c.after) << "after a reload";
  Run(L"saveMaxFile " + scene + L"\nresetMaxFile #noPrompt\nloadMaxFile " + scene +
      L"\nfor h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(NodesAndLayers(), c.after) << "after a save, an open and a reload";
}

INSTANTIATE_TEST_SUITE_P(Passes, PrefixLayerTakenTest, ::testing::ValuesIn(kLayerTakenPasses),
                         [](const ::testing::TestParamInfo<LayerTakenPass>& info) { return info.param.name; });

}  // namespace
