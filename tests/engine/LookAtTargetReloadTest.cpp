// A camera's look-at controller aimed at another node of the same
// reference, as a user leaves it from a script: the target moved, or the
// camera pointed at another referenced node. Whatever the order of the two
// nodes in the master, every reload leaves the camera aiming at the
// reloaded target.
#include <gtest/gtest.h>

#include "Control.h"
#include "refanim_kinds/RefAnimIndepRefs.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// The master's nodes: a camera aimed at its target node, and a box.
constexpr const wchar_t* kCamera = L"cam = freeCamera name:\"Cam\" pos:[0,-50,20]\n";
constexpr const wchar_t* kTarget = L"camT = targetObject name:\"CamT\" pos:[0,0,0]\n";
constexpr const wchar_t* kBox = L"aim = box name:\"Aim\" pos:[30,0,0]\n";

class LookAtTargetReloadTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // The master with the camera written before or after the other nodes.
  void ReferenceMaster(bool cameraFirst) {
    const WStr master = FilePath("master.max");
    WStr nodes = cameraFirst ? WStr(kCamera) + kTarget + kBox : WStr(kTarget) + kBox + kCamera;
    Run(nodes + L"cam.target = camT\nsaveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"h = (Vantorel.AddVantorel ") + Quoted(master) + L").baseObject.VantorelHelper");
  }
  // The node the camera's look-at controller aims at.
  static INode* AimOfCamera() {
    INode* camera = Node(L"Cam");
    Control* tm = camera ? camera->GetTMController() : nullptr;
    return tm ? tm->GetTarget() : nullptr;
  }
  // The record of the camera's look-at controller.
  static RefAnim* LookAtRecord() {
    INode* camera = Node(L"Cam");
    RefNode* record = camera ? GetRefNodeFromAnim(camera) : nullptr;
    if (!record) return nullptr;
    for (RefAnim* anim : record->GetRefAnims())
      if (anim && anim->GetAnim() == camera->GetTMController()) return anim;
    return nullptr;
  }
};

TEST_P(LookAtTargetReloadTest, MovingTheTargetIsNotAnEditOfTheLookAt) {
  ReferenceMaster(GetParam());
  Run(L"$CamT.pos = [5,5,5]");
  RefAnim* record = LookAtRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->TestFlag(REFANIM_TOGGLED));
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  for (int reload = 0; reload < 2; ++reload) {
    Run(L"h.Reload()");
    ASSERT_EQ(Count(L"CamT"), 1) << reload;
    EXPECT_EQ(AimOfCamera(), Node(L"CamT")) << reload;
    EXPECT_EQ(Run(L"$CamT.pos.x").f, 5.0f) << reload;
  }
}

TEST_P(LookAtTargetReloadTest, CameraPointedAtAnotherReferencedNodeAimsAtItAfterAReload) {
  ReferenceMaster(GetParam());
  Run(L"$Cam.target = $Aim");
  for (int reload = 0; reload < 2; ++reload) {
    Run(L"h.Reload()");
    ASSERT_EQ(Count(L"Aim"), 1) << reload;
    EXPECT_EQ(AimOfCamera(), Node(L"Aim")) << reload;
  }
}

INSTANTIATE_TEST_SUITE_P(NodeOrders, LookAtTargetReloadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "CameraFirst" : "CameraLast";
                         });

}  // namespace
