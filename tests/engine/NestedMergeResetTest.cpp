// A user's callback tries to reset the scene in the middle of a merge the
// host nests in an open (the reload a reference makes when its scene
// opens). The reset is refused while the reload runs; whatever happens, the
// count of nested merges must not stay raised, or the node-added handler of
// later loads would ignore the nodes they add.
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
  WStr master_;
  WStr scene_;
};

TEST_F(NestedMergeResetTest, ResetFromThePreMergeCallbackOfTheReloadOnOpenLeavesNoDepth) {
  // The only merge of the open is the reference's reload, which the host
  // nests in the open; the user's callback tries to reset the scene from
  // it, once, and is refused: the open ends with the reference loaded.
  Run(L"callbacks.addScript #filePreMerge \"callbacks.removeScripts id:#reset; resetMaxFile #noPrompt\" id:#reset");
  Run(L"loadMaxFile " + Quoted(scene_));
  Run(L"callbacks.removeScripts id:#reset");
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(GetNestedMergeDepth(), 0);

  // A following load in a new scene records every node it brings.
  Run(L"resetMaxFile #noPrompt\nref = Vantorel.AddVantorel " + Quoted(master_));
  VantorelHelper* helper = HelperOf(L"master");
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), 2);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(GetNestedMergeDepth(), 0);
}

}  // namespace
