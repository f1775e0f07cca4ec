// A user's callback that renames a referenced node while the host's merge
// announces it (before the records take the merged nodes): the records know
// the node by its name in the file, so the record holding the user's edits
// of it still takes it, and the user's modifier, move and rename, and the
// user's node linked below it, are where the user left them after every
// reload, save and open.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace mergednoderenamedbycallback {

struct RenamingCallback {
  const char* name;
  // The notification of the host's merge the callback renames on.
  const MCHAR* event;
};

void PrintTo(const RenamingCallback& c, std::ostream* os) { *os << c.name; }

class MergedNodeRenamedByCallbackTest : public enginetest::SceneScriptFixture,
                                        public ::testing::WithParamInterface<RenamingCallback> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene(
        "master.max", L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,5,0] parent:c");
    // The user's rename, modifier and move of "Lid", and the user's node
    // linked below it.
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\n$Lid.name = \"Cover\"\naddModifier $Cover (bend())\n$Cover.pos = [0,9,0]"
        L"\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Cover");
    Run(WStr(L"callbacks.addScript #") + GetParam().event +
        L" \"if $Lid != undefined do $Lid.name = \\\"Cover\\\"\" id:#userRename");
  }
  void TearDown() override {
    Run(L"callbacks.removeScripts id:#userRename");
    enginetest::SceneScriptFixture::TearDown();
  }
  static std::string Cover() {
    return Run(L"($Cover.pos as string) + \" \" + ($Cover.modifiers.count as string) + \" \" + "
               L"$Mine.parent.name + \" \" + ($Mine.pos as string)")
        .GetText()
        .ToUTF8();
  }
  static void Reload() { Run(L"r = Vantorel.GetVantorel 1\nr.Reload()"); }
};

TEST_P(MergedNodeRenamedByCallbackTest, TheUsersEditsOfTheNodeStay) {
  const std::string edited = "[0,9,0] 1 Cover [0,0,40]";
  ASSERT_EQ(Cover(), edited);
  for (int i = 1; i <= 2; ++i) {
    Reload();
    EXPECT_EQ(Cover(), edited) << "reload " << i;
  }
  for (int i = 1; i <= 2; ++i) {
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Cover(), edited) << "open " << i;
  }
  EXPECT_EQ(Run(L"((Vantorel.GetVantorel 1).NumRefNodes()) as string").GetText().ToUTF8(), "2");
}

const RenamingCallback kRenamingCallbacks[] = {
    {"OnTheAddedNode", L"sceneNodeAdded"},
    {"AfterTheMerge", L"filePostMerge"},
};

INSTANTIATE_TEST_SUITE_P(Callbacks, MergedNodeRenamedByCallbackTest, ::testing::ValuesIn(kRenamingCallbacks),
                         testsupport::CaseNames());

}  // namespace mergednoderenamedbycallback
