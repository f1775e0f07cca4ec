// A user's callback that stays registered and links a node of the user's
// own below a referenced node each time a reload announces something: the
// first reload puts the node there, and every later reload, save and open
// leaves it where that reload left it. Until the load links the user's
// children of referenced nodes back, they stand in their parent's terms (an
// unload freed them, or the opened file holds them so): linked from there,
// the node would carry its parent's offset along at each reload or open.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace persistentlinkcallback {

struct PersistentLink {
  const char* name;
  // The notification the callback runs on, and the name of the node whose
  // announcement makes it link the user's node (the announced node is the
  // third item of a rename's parameter).
  const MCHAR* event;
  const MCHAR* announced;
};

void PrintTo(const PersistentLink& c, std::ostream* os) { *os << c.name; }

class PersistentLinkCallbackTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<PersistentLink> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master =
        SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Moved\" pos:[0,50,0]\n"
                                L"box name:\"Lid\" pos:[0,-50,0]\nbox name:\"Base\" pos:[0,0,-5]");
    // The user's link of "Moved" and rename of "Lid" make every load
    // announce a link and a rename; only the unload announces the link too.
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\n$Moved.parent = $Crate\n$Lid.name = \"Cover\"\nbox name:\"Marker\" pos:[0,0,40]\n$Marker.parent = $Crate");
    const PersistentLink& c = GetParam();
    Run(WStr(L"callbacks.addScript #") + c.event + L" \"if " + c.announced +
        L" do $Marker.parent = $Base\" id:#userLink");
  }
  void TearDown() override {
    Run(L"callbacks.removeScripts id:#userLink");
    enginetest::SceneScriptFixture::TearDown();
  }
  static std::string Marker() {
    return Run(L"(if $Marker.parent == undefined then \"-\" else $Marker.parent.name) + \" \" + ($Marker.pos as string)")
        .GetText()
        .ToUTF8();
  }
  static void Reload() { Run(L"r = Vantorel.GetVantorel 1\nr.Reload()"); }
};

TEST_P(PersistentLinkCallbackTest, TheNodeStaysWhereTheFirstReloadLeftIt) {
  Reload();
  ASSERT_EQ(Marker(), "Base [0,0,40]");
  for (int i = 2; i <= 3; ++i) {
    Reload();
    EXPECT_EQ(Marker(), "Base [0,0,40]") << "reload " << i;
  }
  for (int i = 1; i <= 2; ++i) {
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Marker(), "Base [0,0,40]") << "open " << i;
    Reload();
    EXPECT_EQ(Marker(), "Base [0,0,40]") << "reload after open " << i;
  }
}

const PersistentLink kPersistentLinks[] = {
    {"OnTheLoadsRename", L"nodeNameSet", L"(callbacks.notificationParam())[3].name == \\\"Cover\\\""},
    // Announced by the unload's unlink and by the load's link again.
    {"OnTheUnloadsAndLoadsLink", L"nodeLinked", L"(callbacks.notificationParam()).name == \\\"Moved\\\""},
};

INSTANTIATE_TEST_SUITE_P(Callbacks, PersistentLinkCallbackTest, ::testing::ValuesIn(kPersistentLinks),
                         testsupport::CaseNames());

}  // namespace persistentlinkcallback
