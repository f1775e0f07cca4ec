// A reload of a node whose modifier the user edited, while a user's
// callback on #subAnimStructureChanged deletes the node. The modifier's
// record wraps the user's modifier before the unload and puts it back into
// the merged stack after, and the records after it re-apply their edits;
// each change of a stack reaches the callback. Nothing may read what the
// deletion freed (run under valgrind to see such a read).
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

// A selection modifier: its application carries local data, so the record
// wraps the modifier with a copy of its context.
constexpr const MCHAR* kSelectionMaster = L"c = box name:\"Crate\"\nm = polySelect()\naddModifier c m\n"
                                          L"setModVertex c m 2 [1,0,0]\n";
constexpr const MCHAR* kSelectionEdit = L"setModVertex $Crate $Crate.modifiers[1] 2 [7,0,0]\n";
// A Data Channel modifier: the record takes the merged one out of the
// stack and puts the user's in its place.
constexpr const MCHAR* kChannelMaster = L"c = box name:\"Crate\"\nm = dataChannel()\naddModifier c m\n"
                                        L"dataChannelAddOperator m\n";
constexpr const MCHAR* kChannelEdit = L"dataChannelAddOperator $Crate.modifiers[1]\n";

struct StackChangeCase {
  const char* name;
  const MCHAR* master;
  const MCHAR* edit;
  // The structure change the callback deletes the node at, counted from
  // the reload's start.
  int deleteAt;
};

void PrintTo(const StackChangeCase& c, std::ostream* os) { *os << c.name; }

class ModifierStackCallbackTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<StackChangeCase> {};

TEST_P(ModifierStackCallbackTest, ReloadEndsWithoutReadingTheDeletedStack) {
  const StackChangeCase& c = GetParam();
  const WStr master = FilePath("master.max");
  const WStr scene = FilePath("scene.max");
  Run(WStr(c.master) + L"saveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\nref = Vantorel.AddVantorel " +
      Quoted(master) + L"\n" + c.edit);
  Run(L"global changes = 0\nfn dropCrate = (changes += 1; if changes == " +
      WStr(std::to_wstring(c.deleteAt).c_str()) +
      L" do undo off (delete $Crate))\ncallbacks.addScript #subAnimStructureChanged dropCrate id:#dropCrate\n");

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);

  Run(L"callbacks.removeScripts id:#dropCrate");
  EXPECT_GE(Run(L"changes").i, c.deleteAt);
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
}

const StackChangeCase kStackChangeCases[] = {
    // The unload wraps the user's modifier: the wrapper announces itself.
    {"WhileTheModifierIsWrapped", kSelectionMaster, kSelectionEdit, 1},
    // The override adds the user's modifier beside the merged one, then
    // takes the merged one out.
    {"WhileTheModifierIsPutBack", kSelectionMaster, kSelectionEdit, 3},
    // The override takes the merged modifier out, then adds the user's.
    {"WhileTheMergedModifierIsTakenOut", kChannelMaster, kChannelEdit, 1},
    // The records after the swapped modifier's walk from the deleted node.
    {"BeforeTheRecordsAfterTheSwap", kChannelMaster, kChannelEdit, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModifierStackCallbackTest, ::testing::ValuesIn(kStackChangeCases),
                         [](const ::testing::TestParamInfo<StackChangeCase>& info) { return info.param.name; });

}  // namespace
