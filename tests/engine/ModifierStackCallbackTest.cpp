// A reload of a node whose modifier the user edited, while a user's
// callback on #subAnimStructureChanged deletes the node. The record wraps
// the user's modifier before the unload and puts it back in the merged
// stack after; both change a modifier stack, and each change reaches the
// callback. Nothing may read what the deletion freed (run under valgrind to
// see such a read).
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct StackChangeCase {
  const char* name;
  // The structure change the callback deletes the node at, counted from
  // the reload's start.
  int deleteAt;
};

void PrintTo(const StackChangeCase& c, std::ostream* os) { *os << c.name; }

class ModifierStackCallbackTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<StackChangeCase> {};

TEST_P(ModifierStackCallbackTest, ReloadEndsWithoutReadingTheDeletedStack) {
  const WStr master = FilePath("master.max");
  const WStr scene = FilePath("scene.max");
  Run(L"c = box name:\"Crate\"\nm = polySelect()\naddModifier c m\nsetModVertex c m 2 [1,0,0]\nsaveMaxFile " +
      Quoted(master) + L"\nresetMaxFile #noPrompt\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nsetModVertex $Crate $Crate.modifiers[1] 2 [7,0,0]\n");
  Run(L"global changes = 0\nfn dropCrate = (changes += 1; if changes == " + WStr(std::to_wstring(GetParam().deleteAt).c_str()) +
      L" do undo off (delete $Crate))\ncallbacks.addScript #subAnimStructureChanged dropCrate id:#dropCrate\n");

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);

  Run(L"callbacks.removeScripts id:#dropCrate");
  EXPECT_GE(Run(L"changes").i, GetParam().deleteAt);
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
}

const StackChangeCase kStackChangeCases[] = {
    // The unload wraps the user's modifier with a copy of its context.
    {"WhileTheModifierIsWrapped", 1},
    // The override adds the user's modifier beside the merged one, then
    // takes the merged one out.
    {"WhileTheModifierIsPutBack", 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModifierStackCallbackTest, ::testing::ValuesIn(kStackChangeCases),
                         [](const ::testing::TestParamInfo<StackChangeCase>& info) { return info.param.name; });

}  // namespace
