// An unload frees the user's children of a referenced node one by one; a
// user's callback of one such unlink deletes the referenced node, and the
// host moves the children not freed yet to the scene's root where they
// stand. The deletion is not the user's deletion of the node (the next load
// brings it back): those children wait for that load as the unload leaves
// the others, and come back where they stood below the node, not shifted
// by its offset, through a reload, a save and an open. A dismiss, which
// keeps no record to link them back, leaves each where it stands.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace userschildofnodedeletedonunload {

struct OperationCase {
  const char* name;
  // The operation whose unload the callback runs in.
  const MCHAR* operation;
  // Where the user's two nodes stand once the node is back, or for good.
  const char* first;
  const char* second;
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

const OperationCase kOperations[] = {
    {"Reload", L"r.Reload()", "Crate [0,0,40]", "Crate [0,0,60]"},
    {"UnloadThenLoad", L"r.Unload()\nr.Reload()", "Crate [0,0,40]", "Crate [0,0,60]"},
    {"Dismiss", L"r.Dismiss()", "root [0,0,40]", "root [0,0,60]"},
};

class UsersChildOfNodeDeletedOnUnloadTest : public enginetest::SceneScriptFixture,
                                            public ::testing::WithParamInterface<OperationCase> {};

TEST_P(UsersChildOfNodeDeletedOnUnloadTest, TheChildrenComeBackWhereTheyStood) {
  const OperationCase& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lamp\" pos:[0,-40,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\nbox name:\"Mine2\" pos:[0,0,60]\n"
      L"$Mine.parent = $Crate\n$Mine2.parent = $Crate");
  Run(L"deleted = false\n"
      L"fn deleteCrate = (n = callbacks.notificationParam(); if not deleted and n != undefined and "
      L"(n.name == \"Mine\" or n.name == \"Mine2\") and n.parent == undefined and $Crate != undefined do "
      L"(deleted = true; delete $Crate))\ncallbacks.addScript #nodeLinked deleteCrate id:#deleteCrate");
  Run(c.operation);
  Run(L"callbacks.removeScripts id:#deleteCrate");
  ASSERT_EQ(Run(L"deleted as string").GetText().ToUTF8(), "true") << "the callback did not delete the node";
  if (WStr(c.operation) != L"r.Dismiss()") Run(L"r.Reload()");
  EXPECT_EQ(Placement(L"Mine"), c.first) << "after the reload";
  EXPECT_EQ(Placement(L"Mine2"), c.second) << "after the reload";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Mine"), c.first) << "after an open";
  EXPECT_EQ(Placement(L"Mine2"), c.second) << "after an open";
}

INSTANTIATE_TEST_SUITE_P(Operations, UsersChildOfNodeDeletedOnUnloadTest, ::testing::ValuesIn(kOperations),
                         testsupport::CaseNames());

}  // namespace userschildofnodedeletedonunload
