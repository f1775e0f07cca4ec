// Merging a referenced file into the scene: the nodes that came in, the
// scene material library and the layer-manager option around the merge,
// circular references, failures and helpers inside XRef scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MaxScript.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "core/NodeCollections.h"
#include "engine/MergeReferenceFile.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Builds on the model test scene fixture. SaveMaster writes a known file, Names lists merged nodes
// in their order, and LayerOptionOn reads the duplicate-layer merge option that the merge must put
// back when it ends.
class MergeReferenceFileTest : public modeltest::SceneFixture {
 protected:
  // The tests put outer files on the loading stack by hand; the scene reset
  // of a test does not go through the engine's reset handler.
  void TearDown() override {
    // Runs before the base tear-down so that no outer file a test pushed is still on the loading
    // stack for the next test.
    ClearLoadingStack();
    SceneFixture::TearDown();
  }

  // A master scene: Box01 (material "Wood", layer Walls) with child Box02,
  // and Lamp on layer "0". Saved, then the scene is emptied again.
  WStr SaveMaster(const char* name = "master.max") {
    Interface* ip = GetCOREInterface();
    INode* box1 = MakeBoxNode(L"Box01");
    INode* box2 = MakeBoxNode(L"Box02");
    // Box02 becomes Box01's child, so the merged list and the XRef test can tell a child from a
    // top-level node.
    box1->AttachChild(box2);
    ip->GetLayerManager()->CreateLayer(WStr(L"Walls"))->AddToLayer(box1);
    auto* lamp = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    ip->CreateObjectNode(lamp, L"Lamp");
    WStr path = FilePath(name);
    host::SaveScene(path);
    host::ResetScene(false);
    // Engine notification handlers are dropped after the reset, so a test hears only the handlers
    // it registers itself, as the nested-merge depth test does.
    UnregisterEngineNotifications();
    return path;
  }
  static std::vector<WStr> Names(const INodeTab& nodes) {
    std::vector<WStr> names;
    // The order of the tab is kept, so comparisons also check the order the merge produced.
    for (INode* node : nodes) names.push_back(WStr(node->GetName()));
    return names;
  }
  static bool LayerOptionOn() {
    return GetCOREInterface()->GetLayerManager()->GetDuplicateLayerWithoutSameHierarchyOnMerge();
  }
};

TEST_F(MergeReferenceFileTest, MergedNodesComeInPreOrderBesideSameNamedSceneNodes) {
  WStr path = SaveMaster();
  // Two scene nodes already named Box01 must not show up in the result; the merged Box01 keeps its
  // name beside them.
  INode* existing = MakeBoxNode(L"Box01");
  MakeBoxNode(L"Box01");
  VantorelHelper* helper = MakeHelper();
  GetLoadingStack().Append(new WStr(L"/elsewhere/outer.max"));
  GetCOREInterface()->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(true);

  INodeTab merged;
  // A return of 1 means the merge happened; the circular and empty-path cases below return 0.
  EXPECT_EQ(MergeReferenceFile(helper, path, merged), 1);
  EXPECT_EQ(Names(merged), (std::vector<WStr>{L"Box01", L"Box02", L"Lamp"}));
  EXPECT_FALSE(merged.Contains(existing));
  ASSERT_EQ(GetLoadingStack().Count(), 1);
  EXPECT_EQ(*GetLoadingStack()[0], WStr(L"/elsewhere/outer.max"));
  EXPECT_TRUE(LayerOptionOn());
  // The helper's merge library is cleared once the merge is over.
  EXPECT_EQ(helper->GetMergeLibrary(), nullptr);
}

TEST_F(MergeReferenceFileTest, LayerOptionIsOffWhileTheHostMerges) {
  WStr path = SaveMaster();
  GetCOREInterface()->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(true);
  // The flag starts true, so a post-merge handler that never ran also fails the test.
  bool seenOn = true;
  RegisterNotification(
      [](void* param, NotifyInfo*) {
        *static_cast<bool*>(param) =
            GetCOREInterface()->GetLayerManager()->GetDuplicateLayerWithoutSameHierarchyOnMerge();
      },
      &seenOn, NOTIFY_FILE_POST_MERGE);
  INodeTab merged;
  EXPECT_EQ(MergeReferenceFile(MakeHelper(), path, merged), 1);
  EXPECT_FALSE(seenOn);
  EXPECT_TRUE(LayerOptionOn());
}

TEST_F(MergeReferenceFileTest, SceneLibraryKeepsOnlyUsedMaterialsAfterTheMergedOnesAndNothingIsRenamed) {
  WStr path = SaveMaster();
  Interface* ip = GetCOREInterface();
  INode* sceneBox = MakeBoxNode(L"SceneBox");  // its material is named "Wood" too
  Mtl* used = sceneBox->GetMtl();
  auto* unused = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  unused->SetName(L"Spare");
  MtlBaseLib* library = ip->GetSceneMtls();
  // The library is emptied and refilled in a known order, Spare first and then the material in
  // use, so both the removal of Spare and the place of the merged materials can be checked.
  library->SetCount(0);
  library->Add(unused);
  library->Add(used);

  INodeTab merged;
  ASSERT_EQ(MergeReferenceFile(MakeHelper(), path, merged), 1);
  std::vector<WStr> names;
  for (int i = 0; i < library->Count(); ++i) names.push_back(WStr(library->Get(i)->GetName()));
  ASSERT_FALSE(names.empty());
  // The scene's used material ends up last, after whatever the merge added.
  EXPECT_EQ(library->Get(library->Count() - 1), used);
  // Spare, which no node uses, is gone from the library.
  for (int i = 0; i < library->Count(); ++i) EXPECT_NE(library->Get(i), static_cast<MtlBase*>(unused));
  // The incoming material kept its name although the scene has one of it.
  EXPECT_EQ(WStr(merged[0]->GetMtl()->GetName()), WStr(L"Wood"));
}

// what names the generated test, quiet sets the host's quiet mode, and throughStack chooses
// between pushing the master on the loading stack and opening it as the scene.
struct CircularCase {
  const char* what;
  bool quiet;
  bool throughStack;
};

class MergeCircularTest : public MergeReferenceFileTest, public ::testing::WithParamInterface<CircularCase> {};

TEST_P(MergeCircularTest, CircularMergeMergesNothingAndSaysSoUnlessQuiet) {
  WStr path = SaveMaster();
  // The same file named another way: through "." and "..".
  std::filesystem::path p(path.ToUTF8());
  // For example /tmp/t/master.max becomes /tmp/t/./../t/master.max, so the test passes only if the
  // circular check sees through the different spelling.
  WStr sameFile = WStr::FromUTF8((p.parent_path() / "." / ".." / p.parent_path().filename() / p.filename()).string());
  if (GetParam().throughStack) {
    GetLoadingStack().Append(new WStr(path));
  } else {
    ASSERT_TRUE(GetCOREInterface()->LoadFromFile(path.data()));
    // As in SaveMaster, any engine handlers the open registered are dropped.
    UnregisterEngineNotifications();
  }
  GetCOREInterface()->SetQuietMode(GetParam().quiet);
  host::ClearUIRecorder();
  // The count is taken before MakeHelper runs; the one extra node expected afterwards is the
  // helper's own node, since the merge adds none.
  const int nodesBefore = static_cast<int>(CollectDescendantNodes(GetCOREInterface()->GetRootNode()).Count());
  INodeTab merged;
  EXPECT_EQ(MergeReferenceFile(MakeHelper(), sameFile, merged), 0);
  EXPECT_EQ(merged.Count(), 0);
  EXPECT_EQ(static_cast<int>(CollectDescendantNodes(GetCOREInterface()->GetRootNode()).Count()), nodesBefore + 1);
  const auto& events = host::RecordedUIEvents();
  if (GetParam().quiet) {
    EXPECT_TRUE(events.empty());
  } else {
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, WStr(L"Error"));
    EXPECT_EQ(events[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(events[0].text,
              WStr(L"There is a circular scene dependency. The Vantorel file ") + sameFile + L" was not loaded.");
  }
  // The merge leaves the stack as it found it: the hand-pushed entry stays in that case, and
  // opening the scene leaves the stack empty.
  EXPECT_EQ(GetLoadingStack().Count(), GetParam().throughStack ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeCircularTest,
                         ::testing::Values(CircularCase{"open_scene", false, false},
                                           CircularCase{"open_scene_quiet", true, false},
                                           CircularCase{"loading_stack", false, true}),
                         [](const ::testing::TestParamInfo<CircularCase>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(MergeReferenceFileTest, EmptyPathMergesNothingSilently) {
  host::ClearUIRecorder();
  INodeTab merged;
  // Unlike the circular case, an empty path returns 0 without any message box.
  EXPECT_EQ(MergeReferenceFile(MakeHelper(), WStr(), merged), 0);
  EXPECT_TRUE(host::RecordedUIEvents().empty());
}

// A file that cannot be merged: the error names the step, and the scene
// material library, the option and the loading stack are as before.
TEST_F(MergeReferenceFileTest, FailedMergeThrowsWithItsStepAndPutsEverythingBack) {
  WStr damaged = FilePath("damaged.max");
  {
    std::ofstream out(damaged.ToUTF8(), std::ios::binary);
    // Only a short text, so no scene can be read from the file.
    out << "VTRSCENE but nothing else of a scene";
  }
  Interface* ip = GetCOREInterface();
  INode* sceneBox = MakeBoxNode(L"SceneBox");
  MtlBaseLib* library = ip->GetSceneMtls();
  library->SetCount(0);
  library->Add(sceneBox->GetMtl());
  ip->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(true);
  VantorelHelper* helper = MakeHelper();

  // A file with bad content and a file that does not exist must both fail at the same step, Scene
  // Mtls, and the same checks run after each.
  for (const WStr& path : {damaged, FilePath("missing.max")}) {
    INodeTab merged;
    try {
      MergeReferenceFile(helper, path, merged);
      // Reached only if the merge returned instead of throwing.
      ADD_FAILURE() << "no error for " << path.ToUTF8();
    } catch (const MAXException& e) {
      std::wstring text = e.message.str();
      // rfind from position 0 returns 0 only when the message begins with the label and step; the
      // cause's text may follow.
      EXPECT_EQ(text.rfind(L"Error Merging File\nLastOperation: Scene Mtls\n\n", 0), 0u) << e.message.ToUTF8();
    }
    ASSERT_EQ(library->Count(), 1);
    EXPECT_EQ(library->Get(0), static_cast<MtlBase*>(sceneBox->GetMtl()));
    EXPECT_TRUE(LayerOptionOn());
    EXPECT_EQ(GetLoadingStack().Count(), 0);
    // The state is checked after each path, so the second path also starts from the state the
    // first one put back.
    EXPECT_EQ(helper->GetMergeLibrary(), nullptr);
  }
}

TEST_F(MergeReferenceFileTest, HelperInAnXRefSceneGetsTheMergedTopLevelNodesUnderItsRoot) {
  WStr path = SaveMaster();
  Interface* ip = GetCOREInterface();
  INode* root = ip->GetRootNode();
  int entry = root->AddNewXRefFile(L"/scenes/site.max", FALSE);
  INode* xrefRoot = root->GetXRefTree(entry);
  ASSERT_NE(xrefRoot, nullptr);
  VantorelHelper* helper = MakeHelper();
  // helperNode_ is the node MakeHelper made; linking it under the XRef tree root puts the helper
  // inside an XRef scene.
  xrefRoot->AttachChild(helperNode_);

  INodeTab merged;
  ASSERT_EQ(MergeReferenceFile(helper, path, merged), 1);
  ASSERT_EQ(Names(merged), (std::vector<WStr>{L"Box01", L"Box02", L"Lamp"}));
  // The file's top-level nodes, Box01 and Lamp, go under the XRef root, while Box02 keeps Box01 as
  // its parent.
  EXPECT_EQ(merged[0]->GetParentNode(), xrefRoot);
  EXPECT_EQ(merged[1]->GetParentNode(), merged[0]);
  EXPECT_EQ(merged[2]->GetParentNode(), xrefRoot);
}

TEST_F(MergeReferenceFileTest, NestedMergeNotificationsCountTheDepth) {
  // Starting at 0 makes the two begins give exactly 2.
  SetNestedMergeDepth(0);
  RegisterEngineNotifications();
  BroadcastNotification(NOTIFY_NESTED_MERGE_BEGIN);
  BroadcastNotification(NOTIFY_NESTED_MERGE_BEGIN);
  EXPECT_EQ(GetNestedMergeDepth(), 2);
  BroadcastNotification(NOTIFY_NESTED_MERGE_END);
  EXPECT_EQ(GetNestedMergeDepth(), 1);
  // An outermost merge starts counting afresh.
  WStr path = SaveMaster();
  INodeTab merged;
  // The merge runs while the depth is still 1, yet the depth is 0 afterwards.
  ASSERT_EQ(MergeReferenceFile(MakeHelper(), path, merged), 1);
  EXPECT_EQ(GetNestedMergeDepth(), 0);
  // An end heard without its begin (the handlers were registered in
  // between) leaves the depth at 0.
  BroadcastNotification(NOTIFY_NESTED_MERGE_END);
  EXPECT_EQ(GetNestedMergeDepth(), 0);
}

TEST_F(MergeReferenceFileTest, StepTextFollowsTheLabelAndTheExceptionText) {
  MAXException cause(WStr(L"disk gone"), 0);
  try {
    // The message is the label, a line naming the step, a blank line, then the cause's message.
    ThrowWithLastOperation(L"Error Merging File", VT_STEP_MERGE_MERGED, &cause);
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, WStr(L"Error Merging File\nLastOperation: Merged\n\ndisk gone"));
  }
  try {
    // With step -1 and no cause, the message is the label alone.
    ThrowWithLastOperation(L"Unknown Error Merging File", -1, nullptr);
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, WStr(L"Unknown Error Merging File"));
  }
}

}  // namespace
