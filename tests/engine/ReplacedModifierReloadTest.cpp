// A modifier the user puts in place of one of a referenced node's file
// modifiers (replaceInstances) is the user's edit of the node's stack: a
// reload, and a save, reopen and reload, keep it; an undone swap leaves the
// node to its file.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class ReplacedModifierReloadTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("bent.max", L"b = box name:\"Bent\" height:25\naddModifier b (bend angle:10)");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
        L"\nundo on (replaceInstances $Bent.modifiers[1] (bend angle:45 name:\"Mine\"))");
  }
  static std::string TopModifierName() { return Run(L"$Bent.modifiers[1].name").GetText().ToUTF8(); }
};

TEST_F(ReplacedModifierReloadTest, TheNodeKeepsTheModifierTheUserPutInPlace) {
  ASSERT_EQ(TopModifierName(), "Mine");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(TopModifierName(), "Mine");
  EXPECT_FLOAT_EQ(Run(L"$Bent.modifiers[1].angle").f, 45.0f);
  EXPECT_EQ(Run(L"$Bent.modifiers.count").i, 1);
  EXPECT_FLOAT_EQ(Run(L"$Bent.height").f, 25.0f);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(TopModifierName(), "Mine");
  EXPECT_FLOAT_EQ(Run(L"$Bent.modifiers[1].angle").f, 45.0f);
}

// Undone, the swap leaves nothing behind; redone, it is the user's again.
TEST_F(ReplacedModifierReloadTest, AnUndoneSwapLeavesTheFilesModifier) {
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(TopModifierName(), "Bend");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(TopModifierName(), "Bend");
  EXPECT_FLOAT_EQ(Run(L"$Bent.modifiers[1].angle").f, 10.0f);

  Run(L"undo on (replaceInstances $Bent.modifiers[1] (bend angle:45 name:\"Mine\"))");
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(TopModifierName(), "Mine");
}

}  // namespace
