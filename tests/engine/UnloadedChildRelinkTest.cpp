// A node of the user's linked under a referenced node is freed to the
// scene's root when the reference unloads (or when a reload finds the node
// gone from the master), and linked back when the node loads again. Linked
// by the user under another node meanwhile, it stays there: the record that
// is not loaded lets go of a child the user links elsewhere.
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

// The master loses the child's parent for a while. The node the user links
// the child under is one the same load or the next open puts back too, so
// the child is freed to the root again before the record of its old parent
// re-attaches its children: only the record's letting go keeps the link.
const WhileUnloaded kDroppedParentCases[] = {
    {"LinkedUnderANodeOfTheSameReference", L"undo \"link\" on ($Mine.parent = $Lamp)", L"Lamp"},
    {"LinkedUnderANodeOfAnotherReference", L"undo \"link\" on ($Mine.parent = $Far)", L"Far"},
    {"LinkedUnderTheUsersNode", L"undo \"link\" on ($Mine.parent = $Holder)", L"Holder"},
    {"LeftWhereTheReloadPutIt", L"", L"Crate"},
    {"LinkUndone", L"undo \"link\" on ($Mine.parent = $Lamp)\nactionMan.executeAction 0 \"40015\"", L"Crate"},
};

class DroppedParentChildRelinkTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<WhileUnloaded> {};

TEST_P(DroppedParentChildRelinkTest, TheChildIsWhereTheUserLeftIt) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]\nomniLight name:\"Lamp\"");
  const WStr without = SaveScene("without.max", L"omniLight name:\"Lamp\"");
  const WStr with = SaveScene("with.max", L"box name:\"Crate\" pos:[10,0,0]\nomniLight name:\"Lamp\"");
  const WStr other = SaveScene("other.max", L"dummy name:\"Far\"");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nVantorel.AddVantorel " + Quoted(other) + L"\nundo \"make\" on (box name:\"Mine\" parent:$Crate)" +
      L"\ndummy name:\"Holder\"");
  Run(L"deleteFile " + Quoted(master) + L"\nrenameFile " + Quoted(without) + L" " + Quoted(master));
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ASSERT_EQ(Count(L"Crate"), 0);
  ASSERT_EQ(Node(L"Mine")->GetParentNode(), GetCOREInterface()->GetRootNode());
  Run(GetParam().script);
  Run(L"deleteFile " + Quoted(master) + L"\nrenameFile " + Quoted(with) + L" " + Quoted(master));
  const std::wstring parent = GetParam().parent;
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ASSERT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), parent);
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), parent);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), parent);
}

INSTANTIATE_TEST_SUITE_P(Cases, DroppedParentChildRelinkTest, ::testing::ValuesIn(kDroppedParentCases),
                         [](const ::testing::TestParamInfo<WhileUnloaded>& info) { return std::string(info.param.name); });

// Unloaded, the reference keeps its record of the child's parent; the user
// links the child under a node of another reference and saves. Opening the
// scene loads both references, the one of the child's old parent first.
class OpenedChildRelinkTest : public enginetest::SceneScriptFixture {};

TEST_F(OpenedChildRelinkTest, LinkedUnderAnotherReferencesNodeSurvivesTheOpen) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  const WStr other = SaveScene("other.max", L"dummy name:\"Far\"");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nVantorel.AddVantorel " + Quoted(other) + L"\nundo \"make\" on (box name:\"Mine\" parent:$Crate)");
  Run(L"ref.Unload()\nundo \"link\" on ($Mine.parent = $Far)");
  ASSERT_EQ(Run(L"$Mine.parent.name").GetText().str(), L"Far");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), L"Far");
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText().str(), L"Far");
}

// A node of another reference waits at the root for its parent's reference
// to load; the user links it elsewhere with undo on and undoes that link. The
// undo puts it back at the root, where it waits still: its record names the
// unloaded parent, and the parent's load (here the open's) links it back.
TEST_F(OpenedChildRelinkTest, AnUndoneLinkOfAWaitingNodeLeavesItWaiting) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  const WStr other = SaveScene("other.max", L"box name:\"Lamp\" pos:[0,0,50]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nVantorel.AddVantorel " + Quoted(other) + L"\ndummy name:\"Holder\"\n$Lamp.parent = $Crate");
  Run(L"ref.Unload()\nundo \"link\" on ($Lamp.parent = $Holder)\nactionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Placement(L"Lamp").rfind("root ", 0), 0u) << Placement(L"Lamp");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Lamp"), "Crate [0,0,50]");
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(Placement(L"Lamp"), "Crate [0,0,50]");
}

}  // namespace unloadedchild
