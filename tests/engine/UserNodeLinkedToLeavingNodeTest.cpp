// A user's callback links a node of the user's own below a referenced node
// while a reference operation deletes that node: while the node's children
// are announced as moved away (node linked) or once the node has left the
// scene (its post-delete notification). The user's node is the user's: it
// stays in the scene, survives the next reload and a save and open.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

struct LeavingCase {
  const char* name;
  const MCHAR* operation;
  int code;
  const MCHAR* link;
};

void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }

// Below the crate while its lid is announced as moved to the crate's parent.
constexpr const MCHAR* kLinkBelowCrate = L"if $Crate != undefined do $Mine.parent = $Crate";
// Below the node whose deletion is announced, out of the scene by then.
constexpr const MCHAR* kLinkBelowLeftNode =
    L"if $Mine.parent == undefined do $Mine.parent = callbacks.notificationParam()";

const LeavingCase kCases[] = {
    {"ReloadWhileChildMoves", L"ref.Reload()", NOTIFY_NODE_LINKED, kLinkBelowCrate},
    {"UnloadWhileChildMoves", L"ref.Unload()", NOTIFY_NODE_LINKED, kLinkBelowCrate},
    {"RemoveWhileChildMoves", L"Vantorel.RemoveVantorel #(1)", NOTIFY_NODE_LINKED, kLinkBelowCrate},
    {"ResetWhileChildMoves", L"ref.Reset()", NOTIFY_NODE_LINKED, kLinkBelowCrate},
    {"InactiveWhileChildMoves", L"ref.Active = false", NOTIFY_NODE_LINKED, kLinkBelowCrate},
    {"ReloadAfterNodeLeft", L"ref.Reload()", NOTIFY_SCENE_POST_DELETED_NODE, kLinkBelowLeftNode},
    {"RemoveAllAfterNodeLeft", L"Vantorel.RemoveAllVantorel()", NOTIFY_SCENE_POST_DELETED_NODE,
     kLinkBelowLeftNode},
};

class UserNodeLinkedToLeavingNodeTest : public enginetest::SceneScriptFixture,
                                        public ::testing::WithParamInterface<LeavingCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\"\nbox name:\"Lid\" parent:$Crate\nsaveMaxFile " + Quoted(FilePath("m1.max")) +
        L"\nresetMaxFile #noPrompt\nscene = " + Quoted(FilePath("scene.max")) + L"\n");
  }
};

TEST_P(UserNodeLinkedToLeavingNodeTest, TheUsersNodeStays) {
  const LeavingCase& c = GetParam();
  Run(L"box name:\"Mine\"\nref = Vantorel.AddVantorel " + Quoted(FilePath("m1.max")));
  {
    const enginetest::UserCallback callback(c.code, c.link);
    Run(c.operation);
    ASSERT_TRUE(callback.Ran());
  }
  EXPECT_EQ(Count(L"Mine"), 1);
  Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)");
  EXPECT_EQ(Count(L"Mine"), 1);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Count(L"Mine"), 1);
}

INSTANTIATE_TEST_SUITE_P(Operations, UserNodeLinkedToLeavingNodeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LeavingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
