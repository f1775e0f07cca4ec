// A user's callback that stays registered and links a node of the user's
// own below a referenced node while the merge announces it, before the
// record of that node takes it: the record of the node's parent puts the
// user's move of the parent back meanwhile, or the callback itself moves
// the parent again. The user's node ends where the same edits made by hand
// leave it, after every reload, save and open: it does not carry the
// parent's move along once more at each load.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace linkcallbackbelowmovedancestor {

struct AncestorMove {
  const char* name;
  // Whether the callback moves the parent of the linked-to node at each
  // load too (the user moved it by hand before in both cases).
  bool byCallback;
};

void PrintTo(const AncestorMove& c, std::ostream* os) { *os << c.name; }

class LinkCallbackBelowMovedAncestorTest : public enginetest::SceneScriptFixture,
                                           public ::testing::WithParamInterface<AncestorMove> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene(
        "master.max", L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,5,0] parent:c");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Lid\n$Crate.pos = [10,0,7]");
    WStr script = L"if $Mine != undefined and $Lid != undefined and $Mine.parent != $Lid do $Mine.parent = $Lid";
    if (GetParam().byCallback) script += L"\nif $Crate != undefined and $Crate.pos != [10,0,7] do $Crate.pos = [10,0,7]";
    Run(L"fn userEdit = (\n" + script + L"\n)\ncallbacks.addScript #sceneNodeAdded userEdit id:#userLink");
  }
  void TearDown() override {
    Run(L"callbacks.removeScripts id:#userLink");
    enginetest::SceneScriptFixture::TearDown();
  }
  static std::string Mine() {
    return Run(L"$Mine.parent.name + \" \" + ($Mine.pos as string)").GetText().ToUTF8();
  }
  static void Reload() { Run(L"r = Vantorel.GetVantorel 1\nr.Reload()"); }
};

TEST_P(LinkCallbackBelowMovedAncestorTest, TheNodeStaysWhereTheEditsByHandLeftIt) {
  const std::string byHand = "Lid [0,0,47]";
  ASSERT_EQ(Mine(), byHand);
  for (int i = 1; i <= 3; ++i) {
    Reload();
    EXPECT_EQ(Mine(), byHand) << "reload " << i;
  }
  for (int i = 1; i <= 2; ++i) {
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Mine(), byHand) << "open " << i;
    Reload();
    EXPECT_EQ(Mine(), byHand) << "reload after open " << i;
  }
}

const AncestorMove kAncestorMoves[] = {
    {"ByTheParentsRecord", false},
    {"ByTheCallbackToo", true},
};

INSTANTIATE_TEST_SUITE_P(Callbacks, LinkCallbackBelowMovedAncestorTest, ::testing::ValuesIn(kAncestorMoves),
                         testsupport::CaseNames());

}  // namespace linkcallbackbelowmovedancestor
