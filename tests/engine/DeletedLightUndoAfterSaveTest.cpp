// A light that leaves out a referenced node is deleted, the scene is saved,
// and the deletion is undone. The first save noted the light with the
// node's record; the second finds it no more in the scene and lets go of
// it outside any undo, which leaves the light's object held only by the
// undo entry of the deletion. The undo must bring the light back whole
// (its parameters and its exclusion list), redo must take it again, and a
// save, an open and a reload must keep what the undo brought back.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct DeletedLightCase {
  const char* label;
  const MCHAR* light;  // the deleted light: the user's own or the master's
  bool kept;           // the reference is kept in the scene file
};

void PrintTo(const DeletedLightCase& c, std::ostream* out) { *out << c.label; }

class DeletedLightUndoAfterSaveTest : public enginetest::SceneScriptFixture,
                                      public ::testing::WithParamInterface<DeletedLightCase> {
 protected:
  static std::string Light(const char* what) {
    return Run(WStr(L"$") + GetParam().light + L"." + WStr::FromUTF8(what) + L" as string").GetText().ToUTF8();
  }
};

TEST_P(DeletedLightUndoAfterSaveTest, UndoBringsTheLightBackWhole) {
  const DeletedLightCase& c = GetParam();
  const WStr master = SaveScene("master.max",
                                L"a = box name:\"A\"\nc = box name:\"C\" pos:[40,0,0]\n"
                                L"lt = omniLight name:\"Lt\" multiplier:2.5\nlt.excludeList = #(a, c)\n");
  const WStr scene = FilePath("scene.max");
  Run(L"r = Vantorel.AddVantorel " + Quoted(master) + (c.kept ? L"\nr.PersistRef = true" : L"") +
      L"\nul = omniLight name:\"UL\" multiplier:2.5\nul.excludeList = #($A, $C)\nsaveMaxFile " + Quoted(scene));
  Run(WStr(L"undo on (delete $") + c.light + L")\nsaveMaxFile " + Quoted(scene));
  ASSERT_EQ(Count(c.light), 0);

  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Count(c.light), 1);
  EXPECT_EQ(Light("multiplier"), "2.5");
  EXPECT_EQ(Light("excludeList"), "#($A, $C)");
  Run(L"actionMan.executeAction 0 \"40016\"");
  EXPECT_EQ(Count(c.light), 0);
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Count(c.light), 1);
  EXPECT_EQ(Light("multiplier"), "2.5");

  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\n(Vantorel.GetAllVantorel())[1].Reload()");
  ASSERT_EQ(Count(c.light), 1);
  EXPECT_EQ(Light("multiplier"), "2.5");
  EXPECT_EQ(Light("excludeList"), "#($A, $C)");
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletedLightUndoAfterSaveTest,
                         ::testing::Values(DeletedLightCase{"UsersLight", L"UL", false},
                                           DeletedLightCase{"UsersLightKept", L"UL", true},
                                           DeletedLightCase{"MastersLight", L"Lt", false},
                                           DeletedLightCase{"MastersLightKept", L"Lt", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
