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

namespace {

// A box whose look-at transform controller aims at another box of the
// master, T1; the master holds a second box, T2. What happens after the
// user's aim: a reload, or a save and open of the scene with or without a
// reload after it.
enum class AimStep { kReload, kSaveOpen, kSaveOpenAndReload };

struct ControllerAimCase {
  const char* name;
  const wchar_t* aim;  // the node the user aims the controller at
  AimStep step;
};

void PrintTo(const ControllerAimCase& c, std::ostream* os) { *os << c.name; }

class LookAtControllerAimTest : public enginetest::SceneScriptFixture,
                                public ::testing::WithParamInterface<ControllerAimCase> {
 protected:
  void ReferenceMaster() {
    const WStr master = FilePath("aimed.max");
    Run(L"box name:\"T1\" pos:[40,0,0]\nbox name:\"T2\" pos:[0,40,0]\nm = box name:\"MBox\"\n"
        L"m.controller = lookat()\nm.controller.target = $T1\nsaveMaxFile " +
        Quoted(master) + L"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"h = (Vantorel.AddVantorel ") + Quoted(master) + L").baseObject.VantorelHelper");
  }
  void Apply(AimStep step) {
    if (step == AimStep::kReload) {
      EXPECT_EQ(Run(L"h.Reload()").i, 1);
      return;
    }
    const WStr scene = FilePath("scene.max");
    Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
        L"\nh = $aimed.baseObject.VantorelHelper\n");
    if (step == AimStep::kSaveOpenAndReload) {
      EXPECT_EQ(Run(L"h.Reload()").i, 1);
    }
  }
  // The name of the node the box's controller aims at ("-" for none).
  static WStr AimName() {
    const FPValue aim = Run(L"$MBox.controller.target");
    return aim.type == TYPE_INODE && aim.n ? WStr(aim.n->GetName()) : WStr(L"-");
  }
};

TEST_P(LookAtControllerAimTest, TheUsersAimIsKept) {
  const ControllerAimCase& c = GetParam();
  ReferenceMaster();
  ASSERT_EQ(AimName(), WStr(L"T1"));
  Run(L"box name:\"Mine\" pos:[0,0,40]");
  Run(WStr(L"$MBox.controller.target = $") + c.aim);
  ASSERT_EQ(AimName(), WStr(c.aim));
  for (int round = 0; round < 2; ++round) {
    Apply(c.step);
    ASSERT_EQ(Count(c.aim), 1) << round;
    ASSERT_EQ(Count(L"MBox"), 1) << round;
    EXPECT_EQ(AimName().ToUTF8(), WStr(c.aim).ToUTF8()) << round;
    EXPECT_EQ(Node(L"MBox")->GetTMController()->GetTarget(), Node(c.aim)) << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookAtControllerAimTest,
    ::testing::Values(ControllerAimCase{"ReferencedNodeReload", L"T2", AimStep::kReload},
                      ControllerAimCase{"ReferencedNodeSaveOpen", L"T2", AimStep::kSaveOpen},
                      ControllerAimCase{"ReferencedNodeSaveOpenAndReload", L"T2", AimStep::kSaveOpenAndReload},
                      ControllerAimCase{"OwnNodeReload", L"Mine", AimStep::kReload},
                      ControllerAimCase{"OwnNodeSaveOpenAndReload", L"Mine", AimStep::kSaveOpenAndReload}),
    [](const ::testing::TestParamInfo<ControllerAimCase>& info) { return std::string(info.param.name); });

// The user aims the box at another reference's node that has the name of
// one of the box's own reference: the reloads keep the aim at the other
// reference's node, found by its own place.
TEST_F(LookAtControllerAimTest, AimAtAnotherReferencesNodeOfTheSameNameIsKept) {
  Run(L"box name:\"T2\" pos:[0,0,-70]\nsaveMaxFile " + Quoted(FilePath("other.max")) + L"\nresetMaxFile #noPrompt\n");
  ReferenceMaster();
  Run(L"Vantorel.AddVantorel " + Quoted(FilePath("other.max")));
  ASSERT_EQ(Count(L"T2"), 2);
  Run(L"for n in objects do if n.name == \"T2\" and n.pos.z < -50 do $MBox.controller.target = n");
  ASSERT_EQ(Run(L"$MBox.controller.target.pos.z").f, -70.0f);
  for (AimStep step : {AimStep::kReload, AimStep::kReload, AimStep::kSaveOpen, AimStep::kSaveOpenAndReload}) {
    Apply(step);
    ASSERT_EQ(Count(L"T2"), 2) << static_cast<int>(step);
    ASSERT_EQ(Count(L"MBox"), 1) << static_cast<int>(step);
    EXPECT_EQ(AimName(), WStr(L"T2")) << static_cast<int>(step);
    EXPECT_EQ(Run(L"$MBox.controller.target.pos.z").f, -70.0f) << static_cast<int>(step);
  }
}

// The master's own aim, untouched by the user, follows the master: its
// author aims the box at T2 instead.
TEST_F(LookAtControllerAimTest, AnUntouchedAimFollowsTheMaster) {
  ReferenceMaster();
  Run(L"a = box name:\"T1\" pos:[40,0,0]\nb = box name:\"T2\" pos:[0,40,0]\nm = box name:\"MBox\"\n"
      L"m.controller = lookat()\nm.controller.target = b\nsaveNodes #(a, b, m) " +
      Quoted(FilePath("aimed.max")) + L"\ndelete #(a, b, m)\n");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Run(L"h.Reload()").i, 1);
    EXPECT_EQ(AimName(), WStr(L"T2")) << round;
  }
}

}  // namespace
