// A user's handler of a host notification that an operation sends deletes
// the reference helper nodes (or referenced nodes) while the operation
// runs. The host deletes them at once; the operation finds what it works on
// again after each call out, stops where its ground is gone, closes its
// bracket, and nothing reads what the deletion freed.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/OperationState.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

constexpr const MCHAR* kDeleteHelperNodes = L"if Vantorel.NumVantorel() > 0 do delete (Vantorel.GetAllVantorel())";

struct DeletionCase {
  const char* name;
  int notification;
  // Run before the handler is registered, on a scene that holds the
  // reference "ref" to masterFile; sceneFile is a path to save to.
  const MCHAR* setup;
  const MCHAR* operation;
  // What the handler runs each time the notification is sent (not while it
  // runs already).
  const MCHAR* body;
  // Whether a reference is left once the operation ended.
  bool referenceStays;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class HelperNodesDeletedDuringOperationTest : public enginetest::SceneScriptFixture,
                                              public ::testing::WithParamInterface<DeletionCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = FilePath("master.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\nmasterFile = " + Quoted(master) + L"\nsceneFile = " +
        Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel masterFile\n");
  }
  struct Handler {
    int code;
    const MCHAR* body;
    bool running = false;
  };
  // Runs the body as a user's handler of the notification would.
  static void RunBody(void* param, NotifyInfo*) {
    auto* handler = static_cast<Handler*>(param);
    if (handler->running) return;
    handler->running = true;
    ExecuteMAXScriptScript(handler->body, MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, FALSE);
    handler->running = false;
  }
};

TEST_P(HelperNodesDeletedDuringOperationTest, OperationEndsWithoutReadingWhatWasDeleted) {
  const DeletionCase& c = GetParam();
  if (c.setup) Run(WStr(c.setup));
  Handler handler{c.notification, c.body};
  RegisterNotification(&RunBody, &handler, handler.code);

  Run(WStr(c.operation));

  UnRegisterNotification(&RunBody, &handler, handler.code);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  if (c.referenceStays) {
    EXPECT_GE(Run(L"Vantorel.NumVantorel()").i, 1);
  } else {
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
    EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate"), 0);
    EXPECT_EQ(Count(L"Lid"), 0);
  }
  // The scene saves and opens again.
  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile");
  EXPECT_FALSE(IsInOperation());
}

const DeletionCase kDeletionCases[] = {
    {"AddSetsUpTheHelperNode", NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, nullptr, L"Vantorel.AddVantorel masterFile",
     kDeleteHelperNodes, false},
    {"ReloadPutsTheNameBack", NOTIFY_NODE_NAME_SET, L"$Crate.name = \"MyCrate\"", L"ref.Reload()",
     kDeleteHelperNodes, false},
    {"ReloadVantorelPutsTheNameBack", NOTIFY_NODE_NAME_SET, L"$Crate.name = \"MyCrate\"",
     L"Vantorel.ReloadVantorel #(1)", kDeleteHelperNodes, false},
    {"DuplicatePutsTheNameBack", NOTIFY_NODE_NAME_SET, L"$Crate.name = \"MyCrate\"",
     L"Vantorel.DuplicateVantorel #(1)", kDeleteHelperNodes, false},
    {"OpenReloadsAndPutsTheNameBack", NOTIFY_NODE_NAME_SET,
     L"$Crate.name = \"MyCrate\"\nsaveMaxFile sceneFile\nresetMaxFile #noPrompt", L"loadMaxFile sceneFile",
     kDeleteHelperNodes, false},
    {"MergeSceneReloadsAndPutsTheNameBack", NOTIFY_NODE_NAME_SET,
     L"$Crate.name = \"MyCrate\"\nsaveMaxFile sceneFile\nresetMaxFile #noPrompt", L"mergeMaxFile sceneFile",
     kDeleteHelperNodes, false},
    {"ReloadPutsTheNameBackDeletingAReferencedNode", NOTIFY_NODE_NAME_SET, L"$Crate.name = \"MyCrate\"",
     L"ref.Reload()", L"if $Lid != undefined do delete $Lid", true},
    {"SaveMakesItsTemporaryNode", NOTIFY_SCENE_ADDED_NODE, nullptr, L"saveMaxFile sceneFile", kDeleteHelperNodes,
     false},
    {"OpenLinksAKeptReferencesNodes", NOTIFY_NODE_LINKED,
     L"$Lid.parent = $Crate\nref.PersistRef = true\nref.ReloadIfChanged = false\nsaveMaxFile sceneFile\n"
     L"resetMaxFile #noPrompt",
     L"loadMaxFile sceneFile",
     kDeleteHelperNodes, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HelperNodesDeletedDuringOperationTest, ::testing::ValuesIn(kDeletionCases),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

}  // namespace
