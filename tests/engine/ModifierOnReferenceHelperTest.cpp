// A script adds a modifier to a reference's helper node. The host refuses
// an object-space modifier on a helper object, so the helper stays what
// it is: a save and open finds it again as the reference, and the
// reference's content comes in once.
#include <gtest/gtest.h>

#include "tests/engine/SceneScriptFixture.h"

namespace {

using ModifierOnReferenceHelperTest = enginetest::SceneScriptFixture;

TEST_F(ModifierOnReferenceHelperTest, TheHelperRefusesItAndTheContentComesInOnce) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\"\n");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master));
  ASSERT_NE(HelperOf(L"master"), nullptr);
  FPValue result;
  EXPECT_FALSE(ExecuteMAXScriptScript(L"addModifier ref (bend name:\"Stray\")", MAXScript::ScriptSource::NonEmbedded,
                                      TRUE, &result, FALSE));
  EXPECT_EQ(Run(L"ref.modifiers.count").i, 0);
  EXPECT_NE(HelperOf(L"master"), nullptr);

  const WStr scene = FilePath("scene.max");
  EXPECT_TRUE(Run(L"saveMaxFile " + Quoted(scene)).i);
  EXPECT_TRUE(Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene)).i);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_NE(HelperOf(L"master"), nullptr);
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
}

}  // namespace
