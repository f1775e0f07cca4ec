// A light of one reference leaves out a node of another reference. The
// node's reference is unloaded (the node leaves the list with it), then
// the light's reference is merged again, by a reload or by the reload on
// open, before the node's reference comes back: the light left out is the
// new light of the file, and the node must be back in its list.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct LightListWhileOut {
  const char* name;
  const MCHAR* script;  // runs while the node's reference is unloaded
};

void PrintTo(const LightListWhileOut& c, std::ostream* os) { *os << c.name; }

const LightListWhileOut kLightListCases[] = {
    {"LightReloaded", L"(Vantorel.GetVantorel 2).Reload()"},
    {"LightReloadedTwice", L"(Vantorel.GetVantorel 2).Reload()\n(Vantorel.GetVantorel 2).Reload()"},
    {"LightInactiveAndBack", L"(Vantorel.GetVantorel 2).Active = false\n(Vantorel.GetVantorel 2).Active = true"},
    {"SavedAndOpened", L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene"},
};

class CrossReferenceLightListTest : public enginetest::SceneScriptFixture,
                                    public ::testing::WithParamInterface<LightListWhileOut> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr boxes = SaveScene("boxes.max", L"box name:\"Crate\"\nbox name:\"Lid\" pos:[30,0,0]");
    const WStr lights = SaveScene("lights.max", L"omniLight name:\"Lamp\" pos:[0,0,50]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(boxes) +
        L"\nVantorel.AddVantorel " + Quoted(lights));
  }
  static std::string LeftOut() { return Run(L"$Lamp.excludeList as string").GetText().ToUTF8(); }
  // Sets the light's list, then unloads the node's reference, runs the
  // case's script and brings that reference back.
  static void SetListAndRunWhileOut(const MCHAR* setList) {
    Run(setList);
    Run(L"(Vantorel.GetVantorel 1).Unload()");
    Run(GetParam().script);
    Run(L"(Vantorel.GetVantorel 1).Reload()");
  }
};

TEST_P(CrossReferenceLightListTest, TheNodeComesBackIntoTheLightsList) {
  SetListAndRunWhileOut(L"$Lamp.excludeList = #($Crate)");
  EXPECT_EQ(LeftOut(), "#($Crate)");
  // It stays the user's list through a reload of either and a reopen.
  Run(L"Vantorel.ReloadVantorel #(2, 1)");
  EXPECT_EQ(LeftOut(), "#($Crate)");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(LeftOut(), "#($Crate)");
}

// The user's taking the node out of the list, before the unload, stays.
TEST_P(CrossReferenceLightListTest, ANodeTakenOutStaysOut) {
  SetListAndRunWhileOut(L"$Lamp.excludeList = #($Crate, $Lid)\n$Lamp.excludeList = #($Lid)");
  EXPECT_EQ(LeftOut(), "#($Lid)");
}

INSTANTIATE_TEST_SUITE_P(WhileTheNodeIsOut, CrossReferenceLightListTest, ::testing::ValuesIn(kLightListCases),
                         [](const ::testing::TestParamInfo<LightListWhileOut>& info) { return std::string(info.param.name); });


// A node of the lights' file the user parented under a node of the boxes'
// file that the light leaves out. The boxes' file then renames that node:
// the light's list keeps the old node in the scene as a shell, as a reload
// keeps it, and the child stays in the scene under it. The child is never
// taken out of the scene with the old node.
class CrossReferenceParentTest : public enginetest::SceneScriptFixture {};

TEST_F(CrossReferenceParentTest, AChildOfANodeItsFileRenamedStaysInTheScene) {
  const WStr boxes = SaveScene("boxes.max", L"box name:\"Crate\"");
  const WStr lights = SaveScene("lights.max", L"omniLight name:\"Lamp\" pos:[0,0,50]\nbox name:\"Kid\" pos:[-20,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(boxes) +
      L"\nVantorel.AddVantorel " + Quoted(lights));
  Run(L"$Lamp.excludeList = #($Crate)\n$Kid.parent = $Crate\nsaveMaxFile scene\nresetMaxFile #noPrompt");
  SaveScene("boxes.max", L"box name:\"Crate2\"");
  Run(L"loadMaxFile scene");
  ASSERT_EQ(Count(L"Kid"), 1);
  ASSERT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Run(L"$Crate.baseObject as string").GetText().ToUTF8(), "<EmptyBaseObject>");
  EXPECT_EQ(Node(L"Kid")->GetParentNode(), Node(L"Crate"));
  // It stays through reloads of both, in either order, and a reopen.
  Run(L"Vantorel.ReloadVantorel #(2, 1)\nVantorel.ReloadVantorel #(1, 2)");
  EXPECT_EQ(Count(L"Kid"), 1);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Count(L"Kid"), 1);
}

}  // namespace
