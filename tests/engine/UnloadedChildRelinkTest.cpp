// A node of the user's linked under a referenced node is freed to the
// scene's root when the reference unloads, and linked back when it loads.
// Linked by the user under a node of their own meanwhile, it stays there:
// the record, not loaded, heard nothing of that link.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace unloadedchild {

struct WhileUnloaded {
  const char* name;
  const MCHAR* script;
  const MCHAR* parent;  // the child's parent's name after the load
};

void PrintTo(const WhileUnloaded& c, std::ostream* os) { *os << c.name; }

const WhileUnloaded kUnloadedChildCases[] = {
    {"LinkedUnderTheUsersNode", L"undo \"link\" on ($Mine.parent = $Holder)", L"Holder"},
    {"LeftWhereTheUnloadPutIt", L"", L"Crate"},
};

class UnloadedChildRelinkTest : public enginetest::SceneScriptFixture,
                                public ::testing::WithParamInterface<WhileUnloaded> {};

TEST_P(UnloadedChildRelinkTest, TheChildIsWhereTheUserLeftIt) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nundo \"make\" on (box name:\"Mine\" parent:$Crate)\ndummy name:\"Holder\"");
  Run(L"ref.Unload()");
  ASSERT_EQ(Node(L"Mine")->GetParentNode(), GetCOREInterface()->GetRootNode());
  Run(GetParam().script);
  const std::wstring parent = GetParam().parent;
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), parent);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), parent);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), parent);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnloadedChildRelinkTest, ::testing::ValuesIn(kUnloadedChildCases),
                         [](const ::testing::TestParamInfo<WhileUnloaded>& info) { return std::string(info.param.name); });

}  // namespace unloadedchild
