// A node that a user's callback makes while a reference loads belongs to
// the user, not to the reference: only what the host's merge of the
// referenced file made is the reference's content. The user's node is not
// among the reference's nodes, survives the next reload, and comes back
// from a save and an open of the scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NotifyCodes.h"
#include "engine/VantorelHelper.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

// The user's node, made once however often the callback runs.
constexpr const MCHAR* kMakeUserMarker = L"if $Marker == undefined do box name:\"Marker\"";

struct CallbackLoadCase {
  const char* name;
  // Run before the callback is registered.
  const MCHAR* setUp;
  // The operation the callback runs inside.
  const MCHAR* operation;
  int code;
  // How many references hold the master's content afterwards.
  int references;
  // The broadcast of the notification the callback runs on.
  int at = 1;
};

void PrintTo(const CallbackLoadCase& c, std::ostream* os) { *os << c.name; }

// One reference to the master with the user's rename and unlink of the
// child, so that a load puts both back (renames and links announced).
constexpr const MCHAR* kReferenceWithEdits =
    L"resetMaxFile #noPrompt\nr = Vantorel.AddVantorel master\n$Lid.name = \"Cover\"\n$Cover.parent = undefined\n";
constexpr const MCHAR* kSavedReferenceWithEdits =
    L"resetMaxFile #noPrompt\nr = Vantorel.AddVantorel master\n$Lid.name = \"Cover\"\n$Cover.parent = undefined\n"
    L"saveMaxFile scene\nresetMaxFile #noPrompt\n";
constexpr const MCHAR* kSceneWithoutReference = L"resetMaxFile #noPrompt\n";

class CallbackNodesDuringLoadTest : public enginetest::SceneScriptFixture,
                                    public ::testing::WithParamInterface<CallbackLoadCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = FilePath("master.max");
    const WStr outer = FilePath("outer.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\" parent:$Crate\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\nVantorel.AddVantorel " + Quoted(master) + L"\nsaveMaxFile " + Quoted(outer) +
        L"\nresetMaxFile #noPrompt\nmaster = " + Quoted(master) + L"\nouter = " + Quoted(outer) + L"\nscene = " +
        Quoted(FilePath("scene.max")) + L"\nsaved = " + Quoted(FilePath("saved.max")) + L"\n");
  }

  // Whether any reference lists a node of that name among its nodes.
  static bool AnyReferenceHolds(const MCHAR* name) {
    for (VantorelHelper* helper : GetAllHelpers()) {
      const std::unique_ptr<INodeTab> nodes(helper->GetNodes());
      for (INode* node : *nodes)
        if (WStr(node->GetName()) == WStr(name)) return true;
    }
    return false;
  }
  static void ReloadAll() { Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"); }
};

TEST_P(CallbackNodesDuringLoadTest, TheUserNodeStaysTheUsersThroughReloadAndSave) {
  const CallbackLoadCase& c = GetParam();
  Run(c.setUp);
  {
    const enginetest::UserCallback callback(c.code, kMakeUserMarker, c.at);
    Run(c.operation);
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the operation";
  }
  ASSERT_EQ(Count(L"Marker"), 1);
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  EXPECT_EQ(Count(L"Crate"), c.references);

  ReloadAll();
  EXPECT_EQ(Count(L"Marker"), 1) << "the reload took the user's node away";
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  EXPECT_EQ(Count(L"Crate"), c.references);

  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
  EXPECT_EQ(Count(L"Marker"), 1) << "save and open lost the user's node";
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  EXPECT_EQ(Count(L"Crate"), c.references);
  ReloadAll();
  EXPECT_EQ(Count(L"Marker"), 1);
  EXPECT_EQ(Count(L"Crate"), c.references);
}

const CallbackLoadCase kCallbackLoadCases[] = {
    {"AddPreMerge", kSceneWithoutReference, L"Vantorel.AddVantorel master", NOTIFY_FILE_PRE_MERGE, 1},
    // The first node added is the helper's own, before the merge.
    {"AddNodeAdded", kSceneWithoutReference, L"Vantorel.AddVantorel master", NOTIFY_SCENE_ADDED_NODE, 1, 2},
    {"AddPostMerge", kSceneWithoutReference, L"Vantorel.AddVantorel master", NOTIFY_FILE_POST_MERGE, 1},
    {"AddMergeDone", kSceneWithoutReference, L"Vantorel.AddVantorel master", NOTIFY_MERGE_DONE, 1},
    {"ReloadPostMerge", kReferenceWithEdits, L"r.Reload()", NOTIFY_FILE_POST_MERGE, 1},
    {"ReloadNodeAdded", kReferenceWithEdits, L"r.Reload()", NOTIFY_SCENE_ADDED_NODE, 1},
    {"ReloadNameSet", kReferenceWithEdits, L"r.Reload()", NOTIFY_NODE_NAME_SET, 1},
    {"ReloadLinked", kReferenceWithEdits, L"r.Reload()", NOTIFY_NODE_LINKED, 1},
    {"ReloadVantorelMergeDone", kReferenceWithEdits, L"Vantorel.ReloadVantorel #(1)", NOTIFY_MERGE_DONE, 1},
    {"DuplicatePostMerge", kReferenceWithEdits, L"Vantorel.DuplicateVantorel #(1)", NOTIFY_FILE_POST_MERGE, 2},
    {"DuplicateNameSet", kReferenceWithEdits, L"Vantorel.DuplicateVantorel #(1)", NOTIFY_NODE_NAME_SET, 2},
    {"OpenPostMerge", kSavedReferenceWithEdits, L"loadMaxFile scene", NOTIFY_FILE_POST_MERGE, 1},
    {"OpenNameSet", kSavedReferenceWithEdits, L"loadMaxFile scene", NOTIFY_NODE_NAME_SET, 1},
    {"NestedMergeBegin", kSceneWithoutReference, L"Vantorel.AddVantorel outer", NOTIFY_NESTED_MERGE_BEGIN, 1},
    {"NestedMergeEnd", kSceneWithoutReference, L"Vantorel.AddVantorel outer", NOTIFY_NESTED_MERGE_END, 1},
};

INSTANTIATE_TEST_SUITE_P(Loads, CallbackNodesDuringLoadTest, ::testing::ValuesIn(kCallbackLoadCases),
                         [](const ::testing::TestParamInfo<CallbackLoadCase>& info) { return std::string(info.param.name); });

// Merged nodes a callback deletes before the merge hands them over are not
// the reference's; a node the callback makes after the deletion is not
// taken for one of them, even where it takes the freed node's place.
TEST_F(CallbackNodesDuringLoadTest, MergedNodesDeletedByACallbackAreSkippedAndItsNewNodeStaysTheUsers) {
  Run(kSceneWithoutReference);
  {
    const enginetest::UserCallback callback(NOTIFY_MERGE_DONE, L"delete $Lid\ndelete $Crate\n" +
                                                                   WStr(kMakeUserMarker));
    Run(L"r = Vantorel.AddVantorel master");
    ASSERT_TRUE(callback.Ran());
  }
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Marker"), 1);
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  Run(L"r.Reload()");
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"Marker"), 1);
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
}

}  // namespace
