// The user's nodes linked below a referenced node are freed by the unload
// one by one, each unlink announced. A user's callback on the first of
// those announcements deletes a sibling still to be freed, or links another
// node of the user's below the referenced node, or unlinks or links a
// sibling around deleting the referenced node. The unload frees the
// children the node had when it began, each once: a node the callback
// linked there goes to the scene's root where it stands when the node is
// deleted, and is not linked back by the load; a sibling the callback
// unlinked or linked elsewhere stays where it stands; the other children
// come back below the fresh node where they were. That holds through a
// reload and a save, open and reload.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct Placed {
  const MCHAR* name;
  const char* parent;  // "-" for the scene's root
  const char* pos;
};

struct FreedChildrenCase {
  const char* name;
  // Runs once, on the announced unlink of the first child the unload frees.
  const MCHAR* callback;
  std::vector<Placed> after;
  // Nodes the callback deleted.
  std::vector<const MCHAR*> gone;
};

void PrintTo(const FreedChildrenCase& c, std::ostream* os) { *os << c.name; }

class UnloadFreedChildrenCallbackTest : public enginetest::SceneScriptFixture,
                                        public ::testing::WithParamInterface<FreedChildrenCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\nfor n in #(\"A\", \"B\", \"C\") do (box name:n pos:[0,10,0]).parent = $Crate"
        L"\n$A.pos = [0,10,0]\n$B.pos = [0,20,0]\n$C.pos = [0,30,0]\nbox name:\"Mine\" pos:[0,0,40]");
  }
  static void ExpectPlaced(const FreedChildrenCase& c, const char* when) {
    SCOPED_TRACE(when);
    for (const Placed& p : c.after) {
      const WStr node = WStr(L"$") + p.name;
      ASSERT_EQ(Count(p.name), 1) << WStr(p.name).ToUTF8();
      EXPECT_EQ(
          Run(L"if " + node + L".parent == undefined then \"-\" else " + node + L".parent.name").GetText().ToUTF8(),
          p.parent)
          << WStr(p.name).ToUTF8();
      EXPECT_EQ(Run(node + L".pos as string").GetText().ToUTF8(), p.pos) << WStr(p.name).ToUTF8();
    }
    for (const MCHAR* name : c.gone) EXPECT_EQ(Count(name), 0) << WStr(name).ToUTF8();
  }
};

TEST_P(UnloadFreedChildrenCallbackTest, EachChildTheNodeHadIsFreedOnce) {
  const FreedChildrenCase& c = GetParam();
  Run(WStr(L"ran = false\ncallbacks.addScript #nodeLinked \"if not ran do (ran = true; ") + c.callback +
      L")\" id:#userUnlink");
  Run(L"r.Unload()");
  Run(L"callbacks.removeScripts id:#userUnlink");
  ASSERT_EQ(Run(L"if ran then 1 else 0").i, 1) << "no unlink was announced during the unload";
  Run(L"r.Reload()");
  ExpectPlaced(c, "loaded");
  Run(L"r.Reload()");
  ExpectPlaced(c, "reloaded");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\n(Vantorel.GetVantorel 1).Reload()");
  ExpectPlaced(c, "saved, opened and reloaded");
}

const FreedChildrenCase kFreedChildrenCases[] = {
    {"SiblingDeleted", L"delete $B", {{L"A", "Crate", "[0,10,0]"}, {L"C", "Crate", "[0,30,0]"}}, {L"B"}},
    // The deletion moves the children still to go: the node linked after
    // them is not taken for one of them.
    {"SiblingDeletedAndAnotherNodeLinked",
     L"delete $A; $Mine.parent = $Crate",
     {{L"Mine", "-", "[0,0,40]"}, {L"B", "Crate", "[0,20,0]"}, {L"C", "Crate", "[0,30,0]"}},
     {L"A"}},
    // A sibling the callback links elsewhere before its turn is no child of
    // the node any more: the unload leaves it there.
    {"SiblingLinkedElsewhere",
     L"$A.parent = $Mine",
     {{L"A", "Mine", "[0,10,0]"}, {L"B", "Crate", "[0,20,0]"}, {L"C", "Crate", "[0,30,0]"}},
     {}},
    // The callback's own unlink of a sibling, while the node stands, is the
    // user's: that sibling stays where it stands when the callback then
    // deletes the node, which moves the children still to go.
    {"SiblingUnlinkedThenNodeDeleted",
     L"$A.parent = undefined; delete $Crate",
     {{L"A", "-", "[0,10,0]"}, {L"B", "Crate", "[0,20,0]"}, {L"C", "Crate", "[0,30,0]"}},
     {}},
    // Linked below a node of the user's after the deletion moved it, a
    // child still to go stays there where it stands.
    {"NodeDeletedThenSiblingLinkedElsewhere",
     L"delete $Crate; $B.parent = $Mine",
     {{L"A", "Crate", "[0,10,0]"}, {L"B", "Mine", "[0,20,0]"}, {L"C", "Crate", "[0,30,0]"}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Unload, UnloadFreedChildrenCallbackTest, ::testing::ValuesIn(kFreedChildrenCases),
                         testsupport::CaseNames());

}  // namespace
