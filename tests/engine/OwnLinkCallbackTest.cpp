// A user's callback that the plug-in's own link of a node runs (the link's
// announcement, while a reference unloads or loads) and that links the same
// node below another reference's node: that link is the user's, and the
// other reference's records keep it through that reference's reload and a
// save and open, as they keep the same link made outside the operation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace own_link_callback_test {

struct OperationCase {
  const char* name;
  const MCHAR* before;     // run before the callback is added
  const MCHAR* operation;  // the operation on the first reference
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

const OperationCase kOperations[] = {
    // The unload frees the user's child of its node.
    {"Unload", L"", L"a.Unload()"},
    // The load links the freed child back below its node.
    {"Load", L"a.Unload()", L"a.Reload()"},
};

class OwnLinkCallbackTest : public enginetest::SceneScriptFixture,
                            public ::testing::WithParamInterface<OperationCase> {
 protected:
  static std::string KidsParent() {
    return Run(L"if $Kid.parent == undefined then \"root\" else $Kid.parent.name").GetText().ToUTF8();
  }
};

TEST_P(OwnLinkCallbackTest, TheCallbacksLinkIsTheUsers) {
  const OperationCase& c = GetParam();
  const WStr first = SaveScene("a.max", L"box name:\"Abox\" pos:[10,0,0]");
  const WStr second = SaveScene("b.max", L"box name:\"Crate\" pos:[0,10,0]");
  Run(L"a = Vantorel.AddVantorel " + Quoted(first) + L"\nb = Vantorel.AddVantorel " + Quoted(second) +
      L"\nkid = box name:\"Kid\" pos:[10,0,5]\nkid.parent = $Abox\n" + c.before);
  Run(L"done = false\ncrate = $Crate\n"
      L"callbacks.addScript #nodeLinked \"n = callbacks.notificationParam(); "
      L"if not done and n != undefined and n.name == \\\"Kid\\\" do (done = true; n.parent = crate)\" id:#relink");
  Run(c.operation);
  Run(L"callbacks.removeScripts id:#relink");
  ASSERT_EQ(Run(L"done as string").GetText().ToUTF8(), "true");
  ASSERT_EQ(KidsParent(), "Crate");
  Run(L"b.Reload()");
  EXPECT_EQ(KidsParent(), "Crate") << "after the other reference's reload";
  Run(L"a.Reload()");
  EXPECT_EQ(KidsParent(), "Crate") << "after the reference's reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  ASSERT_EQ(Count(L"Kid"), 1);
  EXPECT_EQ(KidsParent(), "Crate") << "after the open";
  Run(L"(Vantorel.GetVantorel 2).Reload()");
  EXPECT_EQ(KidsParent(), "Crate") << "after the reload of the opened scene";
}

INSTANTIATE_TEST_SUITE_P(Operations, OwnLinkCallbackTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace own_link_callback_test
