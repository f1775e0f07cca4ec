// The helper's rollout in the host's command panel, as the user meets it:
// pick the reference's node in the modify panel, click its check boxes,
// radio buttons and buttons, pick something else.
#include <gtest/gtest.h>

#include "CommandPanel.h"
#include "Interface.h"
#include "ParamMap2.h"
#include "SceneFile.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "engine/VantorelHelperDlgProc.h"
#include "engine/VantorelInterface.h"
#include "tests/model/ModelTestScene.h"

namespace {

constexpr int kRolloutTemplate = 101;
constexpr int kRolloutTitle = 4;
constexpr int kActiveBox = 1007;
constexpr int kReloadManually = 1032;
constexpr int kReloadOnlyIfChanged = 1031;

class HelperRolloutTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    MakeBoxNode(L"Crate");
    WStr path = FilePath("master.max");
    host::SaveScene(path);
    host::ResetScene(false);
    UnregisterEngineNotifications();
    node_ = AddVantorel(path, WStr(), TRUE, TRUE, FALSE, FALSE);
    ASSERT_NE(node_, nullptr);
    helper_ = GetHelperOfNode(node_);
    ASSERT_NE(helper_, nullptr);
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
  static IParamMap2* OnlyRollout() {
    std::vector<IParamMap2*> open = host::OpenParamMaps();
    return open.size() == 1 ? open[0] : nullptr;
  }

  INode* node_ = nullptr;
  VantorelHelper* helper_ = nullptr;
};

TEST_F(HelperRolloutTest, PickingTheHelperOpensItsRolloutAndPickingAnotherNodeClosesIt) {
  EXPECT_TRUE(host::OpenParamMaps().empty());
  host::EditInModifyPanel(node_);
  IParamMap2* rollout = OnlyRollout();
  ASSERT_NE(rollout, nullptr);
  EXPECT_EQ(rollout->GetTemplate(), kRolloutTemplate);
  EXPECT_EQ(rollout->GetTitle(), kRolloutTitle);
  EXPECT_EQ(rollout->GetParamBlock(), helper_->GetPBlock());
  auto* proc = dynamic_cast<VantorelHelperDlgProc*>(rollout->GetUserDlgProc());
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->GetHelper(), helper_);
  EXPECT_EQ(GetCOREInterface()->GetCurEditObject(), helper_);

  // Picking the same node again changes nothing; another node closes it.
  host::EditInModifyPanel(node_);
  EXPECT_EQ(OnlyRollout(), rollout);
  host::EditInModifyPanel(GetCOREInterface()->GetINodeByName(L"Crate"));
  EXPECT_TRUE(host::OpenParamMaps().empty());
  EXPECT_NE(GetCOREInterface()->GetCurEditObject(), helper_);

  // Opened again, it gets a procedure of its own; a scene reset closes it.
  host::EditInModifyPanel(node_);
  ASSERT_NE(OnlyRollout(), nullptr);
  host::ResetScene(false);
  EXPECT_TRUE(host::OpenParamMaps().empty());
  EXPECT_EQ(host::CommandPanelObject(), nullptr);
}

TEST_F(HelperRolloutTest, ControlsReachTheEngine) {
  host::EditInModifyPanel(node_);
  IParamMap2* rollout = OnlyRollout();
  ASSERT_NE(rollout, nullptr);
  ASSERT_EQ(Count(L"Crate"), 1);

  // The Active check box unloads and loads through the accessor.
  rollout->ClickControl(kActiveBox);
  EXPECT_EQ(helper_->GetParamInt(VH_ACTIVE), FALSE);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_FALSE(helper_->IsLoaded());
  rollout->ClickControl(kActiveBox);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_TRUE(helper_->IsLoaded());

  // The reload type's radio buttons keep "reload if changed" in step.
  rollout->ClickControl(kReloadOnlyIfChanged);
  EXPECT_EQ(helper_->GetParamInt(VH_PERSIST_RELOAD_TYPE), VH_RELOAD_TYPE_IF_CHANGED);
  EXPECT_EQ(helper_->GetParamInt(VH_RELOAD_IF_CHANGED), TRUE);
  rollout->ClickControl(kReloadManually);
  EXPECT_EQ(helper_->GetParamInt(VH_PERSIST_RELOAD_TYPE), VH_RELOAD_TYPE_MANUALLY);
  EXPECT_EQ(helper_->GetParamInt(VH_RELOAD_IF_CHANGED), FALSE);

  // The Reload button reloads in an operation of its own.
  const int serial = GetOperationSerial();
  rollout->ClickControl(kRolloutReload);
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  EXPECT_EQ(Count(L"Crate"), 1);

  // The Merge button removes the reference's node: the panel shows nothing
  // more and the rollout closes once the click is done.
  rollout->ClickControl(kRolloutMerge);
  EXPECT_TRUE(host::OpenParamMaps().empty());
  EXPECT_EQ(host::CommandPanelObject(), nullptr);
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 0);
  EXPECT_EQ(Count(L"Crate"), 1);
}

}  // namespace
