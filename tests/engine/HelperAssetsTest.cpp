// The reference's files in the host's asset tools: listed as the scene's
// assets (main file, then proxy file), and replaced through the accessors
// the tools ask for, which reloads the reference with the new file.
#include <gtest/gtest.h>

#include "AssetEnum.h"
#include "Interface.h"
#include "SceneFile.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/VantorelInterface.h"
#include "tests/model/ModelTestScene.h"

namespace {

class HelperAssetsTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  WStr SaveMaster(const MCHAR* boxName, const char* file) {
    MakeBoxNode(boxName);
    WStr path = FilePath(file);
    host::SaveScene(path);
    host::ResetScene(false);
    UnregisterEngineNotifications();
    return path;
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
};

TEST_F(HelperAssetsTest, MainFileThenProxyFileAreTheScenesAssets) {
  WStr main = SaveMaster(L"Tree", "main.max");
  WStr proxy = SaveMaster(L"Stick", "proxy.max");
  INode* node = AddVantorel(main, WStr(), TRUE, TRUE, FALSE, FALSE);
  ASSERT_NE(node, nullptr);
  VantorelHelper* helper = GetHelperOfNode(node);

  // Without a proxy file only the main file is listed, once, however many
  // parts of the scene lead to the helper.
  host::AssetCollector only;
  host::EnumerateSceneAssets(only, FILE_ENUM_CHECK_AWORK1);
  ASSERT_EQ(only.recorded.size(), 1u);
  EXPECT_EQ(only.recorded[0], AssetUser(main, kAssetTypeXRef));

  helper->GetPBlock()->SetValue(VH_PROXY_FILE_NAME, 0, proxy.data());
  host::AssetCollector both;
  host::EnumerateSceneAssets(both, FILE_ENUM_CHECK_AWORK1);
  ASSERT_EQ(both.recorded.size(), 2u);
  EXPECT_EQ(both.recorded[0], AssetUser(main, kAssetTypeXRef));
  EXPECT_EQ(both.recorded[1], AssetUser(proxy, kAssetTypeXRef));

  // Asked for accessors, the helper declares one per file.
  host::AssetCollector accessors;
  host::EnumerateSceneAssets(accessors, FILE_ENUM_ACCESSOR_INTERFACE | FILE_ENUM_CHECK_AWORK1);
  EXPECT_TRUE(accessors.recorded.empty());
  ASSERT_EQ(accessors.declared.size(), 2u);
  EXPECT_EQ(accessors.declared[0], AssetUser(main, kAssetTypeXRef));
  EXPECT_EQ(accessors.declared[1], AssetUser(proxy, kAssetTypeXRef));
}

// An asset tool that points every reference at another file.
class Retarget : public AssetEnumCallback {
 public:
  explicit Retarget(WStr file) : file_(std::move(file)) {}
  void RecordAsset(const AssetUser&) override {}
  void DeclareAsset(IAssetAccessor& accessor) override {
    types.push_back(accessor.GetAssetType());
    EXPECT_TRUE(accessor.SetAsset(AssetUser(file_, kAssetTypeXRef)));
  }
  std::vector<int> types;

 private:
  WStr file_;
};

TEST_F(HelperAssetsTest, AccessorRetargetsTheReferenceAndItReloads) {
  WStr tree = SaveMaster(L"Tree", "tree.max");
  WStr rock = SaveMaster(L"Rock", "rock.max");
  INode* node = AddVantorel(tree, WStr(), TRUE, TRUE, FALSE, FALSE);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(Count(L"Tree"), 1);
  Retarget tool(rock);
  host::EnumerateSceneAssets(tool, FILE_ENUM_ACCESSOR_INTERFACE | FILE_ENUM_CHECK_AWORK1);
  EXPECT_EQ(tool.types, (std::vector<int>{kAssetTypeXRef}));
  EXPECT_EQ(GetHelperOfNode(node)->GetParamString(VH_FILE_NAME), rock);
  EXPECT_EQ(Count(L"Tree"), 0);
  EXPECT_EQ(Count(L"Rock"), 1);
}

}  // namespace
