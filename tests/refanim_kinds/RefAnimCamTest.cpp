// Camera records through the host, as a user works: a referenced camera is
// edited (another lens, clipping, a switch, a target, a viewport looking
// through it), the master changes, the reference is reloaded.
#include "CaseNames.h"
#include "INode.h"
#include "Interface.h"
#include "StdObjects.h"
#include "ViewExp.h"
#include "refanim_kinds/RefAnimCam.h"
#include "tests/refanim_kinds/ObjectKindsScripts.h"

namespace {

using objectkinds::ObjectKindsScene;

class CamKindTest : public ObjectKindsScene {
 protected:
  // The master holds the free camera "Cam" and a box; the helper also sets up the reference the
  // tests reload.
  void MakeMaster() {
    MakeMasterAndReference(
        L"freeCamera name:\"Cam\" pos:[0,-100,50] fov:45.0\n"
        L"box name:\"Crate\"\n");
  }
  // The master's next version: another far clipping plane, the horizon
  // shown, and a new box.
  void ChangeMasterCamera() {
    ChangeMaster(
        L"c = freeCamera name:\"Cam\" pos:[0,-100,50] fov:45.0 farclip:500.0\n"
        L"c.showHorizon = true\n"
        L"a = box name:\"Crate\"\n"
        L"b = box name:\"Shelf\"\n",
        L"c, a, b");
  }
};

struct CamEdit {
  // Used both as the failure message and, through CaseNames, for the test case names.
  const wchar_t* label;
  const wchar_t* edit;
  const wchar_t* check;
  const char* expected;
  // Expected override bit: 0 for lens and near clipping, which set no bit, and one named bit for
  // each switch.
  std::uint8_t bit;
};

class CamEditTest : public CamKindTest, public ::testing::WithParamInterface<CamEdit> {};

// The user's edit is made before the master changes. After the reload the edit must hold while the
// master's horizon, far clip and new Shelf box also show. A second reload checks the override is
// applied again and not only the first time.
TEST_P(CamEditTest, TheUsersEditSurvivesAReloadAndTheMastersChangesShow) {
  const CamEdit& c = GetParam();
  MakeMaster();
  Run(c.edit);
  ChangeMasterCamera();
  Reload();
  EXPECT_EQ(Show(c.check), c.expected) << c.label;
  EXPECT_EQ(Show(L"$Cam.showHorizon"), "true") << c.label;
  EXPECT_EQ(Show(L"$Cam.farclip"), "500.0") << c.label;
  EXPECT_EQ(Show(L"$Shelf.name"), "Shelf") << c.label;
  auto* record = RecordOn<RefAnimCam>(L"Cam");
  ASSERT_NE(record, nullptr) << c.label;
  EXPECT_EQ(record->GetOverrideBits(), c.bit) << c.label;
  Reload();
  EXPECT_EQ(Show(c.check), c.expected) << c.label;
}

const CamEdit kCamEdits[] = {
    {L"lens", L"$Cam.fov = 60.0", L"$Cam.fov", "60.0", 0},
    {L"near clipping", L"$Cam.nearclip = 5.0", L"$Cam.nearclip", "5.0", 0},
    {L"orthographic", L"$Cam.orthoProjection = true", L"$Cam.orthoProjection", "true", CAM_ORTHO},
    {L"cone", L"$Cam.showCone = false", L"$Cam.showCone", "false", CAM_SHOW_CONE},
    {L"ranges", L"$Cam.showRanges = true", L"$Cam.showRanges", "true", CAM_SHOW_RANGES},
    {L"manual clip", L"$Cam.clipManually = true", L"$Cam.clipManually", "true", CAM_MANUAL_CLIP},
};

INSTANTIATE_TEST_SUITE_P(Edits, CamEditTest, ::testing::ValuesIn(kCamEdits), testsupport::CaseNames());

TEST_F(CamKindTest, ATargetTheUserGivesAFreeCameraStaysAfterAReload) {
  MakeMaster();
  // Giving the free camera a target adds a node, so the reference then counts three nodes: Cam,
  // Crate and Cam.Target.
  Run(L"$Cam.target = targetObject name:\"Cam.Target\" pos:[0,0,0]");
  auto* record = RecordOn<RefAnimCam>(L"Cam");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOverrideBits(), CAM_TARGETED);
  ASSERT_NE(record->GetTargetName(), nullptr);
  EXPECT_EQ(*record->GetTargetName(), WStr(L"Cam.Target"));
  EXPECT_EQ(Run(L"ref.NumRefNodes()").i, 3);
  ChangeMasterCamera();
  Reload();
  EXPECT_EQ(Show(L"$Cam.type"), "target");
  EXPECT_EQ(Show(L"$Cam.target.name"), "Cam.Target");
  EXPECT_EQ(Show(L"$Cam.farclip"), "500.0");
}

TEST_F(CamKindTest, AViewportLookingThroughTheCameraLooksThroughTheReloadedOne) {
  MakeMaster();
  // The script's viewports 2 and 4 are getViewExp(1) and (3) here. The record's mask sets bits 1
  // and 3, which is 2 + 8 = 10, while the first viewport stays off.
  Run(L"viewport.activeViewport = 2\nviewport.setCamera $Cam\nviewport.activeViewport = 4\nviewport.setCamera $Cam");
  ChangeMasterCamera();
  Reload();
  INode* cam = GetCOREInterface()->GetINodeByName(L"Cam");
  EXPECT_EQ(GetCOREInterface()->getViewExp(1).GetViewCamera(), cam);
  EXPECT_EQ(GetCOREInterface()->getViewExp(3).GetViewCamera(), cam);
  EXPECT_EQ(GetCOREInterface()->getViewExp(0).GetViewCamera(), nullptr);
  auto* record = RecordOn<RefAnimCam>(L"Cam");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetViewportMask(), (1 << 1) | (1 << 3));
}

// An undone switch edit is not the user's: the reload brings the file's.
TEST_F(CamKindTest, AnUndoneSwitchFollowsTheFile) {
  MakeMaster();
  // Each switch edit is made under undo and then undone at once, so the record ends with no
  // override bits and no MODIFIED flag.
  for (const wchar_t* edit : {L"$Cam.orthoProjection = true", L"$Cam.showHorizon = false"}) {
    Run(WStr(L"undo on (") + edit + L")");
    Run(L"actionMan.executeAction 0 \"40015\"");
  }
  auto* record = RecordOn<RefAnimCam>(L"Cam");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOverrideBits(), 0);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  ChangeMasterCamera();
  Reload();
  EXPECT_EQ(Show(L"$Cam.orthoProjection"), "false");
  EXPECT_EQ(Show(L"$Cam.showHorizon"), "true");
}

// Override, state, viewport bits and flags are read after one reload, then must come back the same
// from the saved scene. A later reload on the changed master must still apply the edits.
TEST_F(CamKindTest, EditsSurviveSaveOpenAndReload) {
  MakeMaster();
  Run(L"$Cam.fov = 30.0\n$Cam.showCone = false\n$Cam.clipManually = true\n"
      L"viewport.activeViewport = 1\nviewport.setCamera $Cam");
  Reload();
  auto* before = RecordOn<RefAnimCam>(L"Cam");
  ASSERT_NE(before, nullptr);
  const std::uint8_t overrides = before->GetOverrideBits();
  const std::uint8_t states = before->GetStateBits();
  const std::uint8_t views = before->GetViewportMask();
  const int flags = before->GetFlags();
  SaveAndOpen(FilePath("scene.max"));
  auto* loaded = RecordOn<RefAnimCam>(L"Cam");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetOverrideBits(), overrides);
  EXPECT_EQ(loaded->GetStateBits(), states);
  EXPECT_EQ(loaded->GetViewportMask(), views);
  EXPECT_EQ(loaded->GetFlags(), flags);
  EXPECT_EQ(loaded->IsStandard(), 1);
  ChangeMasterCamera();
  Reload();
  EXPECT_EQ(Show(L"$Cam.fov"), "30.0");
  EXPECT_EQ(Show(L"$Cam.showCone"), "false");
  EXPECT_EQ(Show(L"$Cam.clipManually"), "true");
  EXPECT_EQ(Show(L"$Cam.showHorizon"), "true");
}

}  // namespace
