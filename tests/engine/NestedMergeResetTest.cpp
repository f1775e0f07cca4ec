// A user's callback resets the scene in the middle of a merge the host
// nests in an open (the reload a reference makes when its scene opens):
// the end of that nested merge is no longer heard, and the count of nested
// merges must not stay raised, or the node-added handler of later loads
// would ignore the nodes they add.
#include "NotifyCodes.h"
#include "engine/MergeReferenceFile.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

class NestedMergeResetTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    master_ = FilePath("master.max");
    scene_ = FilePath("scene.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(master_) + L"\nresetMaxFile #noPrompt\n" +
        L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nsaveMaxFile " + Quoted(scene_) +
        L"\nresetMaxFile #noPrompt\n");
  }
  static void ResetOnce(void* param, NotifyInfo* info) {
    UnRegisterNotification(&ResetOnce, param, info->intcode);
    *static_cast<int*>(param) = GetNestedMergeDepth();
    ExecuteMAXScriptScript(L"resetMaxFile #noPrompt", MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, FALSE);
  }
  WStr master_;
  WStr scene_;
};

TEST_F(NestedMergeResetTest, ResetFromThePreMergeCallbackOfTheReloadOnOpenLeavesNoDepth) {
  int depthInCallback = -1;
  RegisterNotification(&ResetOnce, &depthInCallback, NOTIFY_FILE_PRE_MERGE);
  Run(L"loadMaxFile " + Quoted(scene_));
  UnRegisterNotification(&ResetOnce, &depthInCallback, NOTIFY_FILE_PRE_MERGE);
  // The callback ran inside the nested merge, and reset the scene.
  ASSERT_EQ(depthInCallback, 1);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(GetNestedMergeDepth(), 0);

  // A following load records every node it brings.
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_));
  VantorelHelper* helper = HelperOf(L"master");
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), 2);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(GetNestedMergeDepth(), 0);
}

}  // namespace
