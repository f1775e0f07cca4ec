// The user's interrupt (the script step limit) ends a loop of reloads: the
// objects a reload creates count as steps of the script that asked for it.
#include <gtest/gtest.h>

#include "MaxScript.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

class ScriptInterruptTest : public enginetest::SceneScriptFixture {
 protected:
  void TearDown() override {
    host::SetScriptStepLimit(0);
    enginetest::SceneScriptFixture::TearDown();
  }
};

TEST_F(ScriptInterruptTest, LoopOfReloadsIsInterruptedByTheWorkItDoes) {
  constexpr int kBoxes = 50;
  constexpr unsigned long long kStepLimit = 1000;
  const WStr master = FilePath("master.max");
  Run(L"for i = 1 to " + WStr(std::to_wstring(kBoxes)) + L" do box name:(\"B\" + i as string)\nsaveMaxFile " +
      Quoted(master) + L"\nresetMaxFile #noPrompt\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nreloads = 0\n");

  host::SetScriptStepLimit(kStepLimit);
  const BOOL ok = ExecuteMAXScriptScript(L"while true do (reloads += 1; ref.Reload())",
                                         MAXScript::ScriptSource::NonEmbedded, TRUE, nullptr, FALSE);
  host::SetScriptStepLimit(0);

  EXPECT_FALSE(ok);
  // Each reload brings at least a node and an object per box: the limit is
  // reached within a few reloads, not after hundreds of loop steps.
  EXPECT_LE(Run(L"reloads").i, static_cast<int>(kStepLimit / (2 * kBoxes)) + 1);
  // The reload the interrupt came after ran to its end.
  EXPECT_EQ(Count(L"B1"), 1);
  EXPECT_EQ(Count(L"B50"), 1);
}

}  // namespace
