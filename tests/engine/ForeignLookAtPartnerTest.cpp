// A camera of one reference aimed at a node the reference does not hold (a
// node of another reference, or one of the user's own), and the reverse: a
// camera outside the reference aimed at one of its nodes. Reloading or
// unloading the reference deletes its own nodes only; the host deletes a
// node's look-at partner with it, so the partner outside must not go too.
#include <gtest/gtest.h>

#include "Control.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// What happens to reference A after the aim; the saved scene is opened
// again and A reloaded, so the aim has been through the file.
enum class Step { kReload, kUnload, kSaveOpenAndReload };

struct AimCase {
  const char* name;
  const wchar_t* camera;  // the camera the user aims
  const wchar_t* aim;     // the node it is aimed at
  Step step;              // what happens to reference A then
};

class ForeignLookAtPartnerTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<AimCase> {
 protected:
  // Reference A: a camera aimed at its target, and a box. Reference B: a
  // box and a camera aimed at its target. The scene's own: a box and a
  // camera.
  void SetUpScene() {
    const WStr a = FilePath("a.max");
    const WStr b = FilePath("b.max");
    Run(L"cam = freeCamera name:\"CamA\" pos:[0,-50,20]\ncamT = targetObject name:\"CamAT\"\n"
        L"cam.target = camT\nbox name:\"BoxA\" pos:[30,0,0]\nsaveMaxFile " +
        Quoted(a) + L"\nresetMaxFile #noPrompt\n");
    Run(L"cam = freeCamera name:\"CamB\" pos:[0,50,20]\ncamT = targetObject name:\"CamBT\"\n"
        L"cam.target = camT\nbox name:\"BoxB\" pos:[-30,0,0]\nsaveMaxFile " +
        Quoted(b) + L"\nresetMaxFile #noPrompt\n");
    Run(L"box name:\"Mine\" pos:[0,30,0]\nfreeCamera name:\"MyCam\" pos:[0,0,80]\n"
        L"ha = (Vantorel.AddVantorel " +
        Quoted(a) +
        L").baseObject.VantorelHelper\n"
        L"hb = (Vantorel.AddVantorel " +
        Quoted(b) + L").baseObject.VantorelHelper\n");
  }
  void Apply(Step step) {
    switch (step) {
      case Step::kReload:
        Run(L"ha.Reload()");
        break;
      case Step::kUnload:
        Run(L"ha.Unload()");
        break;
      case Step::kSaveOpenAndReload: {
        const WStr scene = FilePath("scene.max");
        Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
            L"\nha = $a.baseObject.VantorelHelper\nha.Reload()\n");
        break;
      }
    }
  }
  // The node the camera's look-at controller aims at.
  static INode* AimOf(const MCHAR* camera) {
    INode* node = Node(camera);
    Control* tm = node ? node->GetTMController() : nullptr;
    return tm ? tm->GetTarget() : nullptr;
  }
};

TEST_P(ForeignLookAtPartnerTest, OnlyTheReferencesOwnNodesGo) {
  const AimCase& c = GetParam();
  SetUpScene();
  Run(WStr(L"$") + c.camera + L".target = $" + c.aim);
  ASSERT_EQ(AimOf(c.camera), Node(c.aim));
  Apply(c.step);
  for (const MCHAR* kept : {L"BoxB", L"CamB", L"CamBT", L"Mine", L"MyCam"})
    EXPECT_EQ(Count(kept), 1) << WStr(kept).ToUTF8();
  if (c.step == Step::kUnload) return;
  EXPECT_EQ(Count(L"CamA"), 1);
  EXPECT_EQ(Count(L"BoxA"), 1);
  // The user's aim is kept as it is for a node of the same reference.
  EXPECT_EQ(AimOf(c.camera), Node(c.aim));
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignLookAtPartnerTest,
                         ::testing::Values(AimCase{"AtOtherReferenceReload", L"CamA", L"BoxB", Step::kReload},
                                           AimCase{"AtOtherReferenceUnload", L"CamA", L"BoxB", Step::kUnload},
                                           AimCase{"AtOtherReferenceSaveOpenAndReload", L"CamA", L"BoxB",
                                                   Step::kSaveOpenAndReload},
                                           AimCase{"AtSceneNodeReload", L"CamA", L"Mine", Step::kReload},
                                           AimCase{"AtSceneNodeUnload", L"CamA", L"Mine", Step::kUnload},
                                           AimCase{"FromOtherReferenceReload", L"CamB", L"BoxA", Step::kReload},
                                           AimCase{"FromOtherReferenceUnload", L"CamB", L"BoxA", Step::kUnload},
                                           AimCase{"FromSceneReload", L"MyCam", L"BoxA", Step::kReload},
                                           AimCase{"FromSceneUnload", L"MyCam", L"BoxA", Step::kUnload}),
                         [](const ::testing::TestParamInfo<AimCase>& info) { return std::string(info.param.name); });

}  // namespace
