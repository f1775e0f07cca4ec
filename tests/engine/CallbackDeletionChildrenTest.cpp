// A user's callback deletes a referenced node that has children while the
// plug-in runs an operation on another reference (its unload, its switch
// off, its reload). The host moves the deleted node's children to its
// parent, and that move is the user's as much as the deletion: the records
// keep it as they keep the same deletion made outside any operation. Each
// child stays below the deleted node's parent at its place in the world
// through a save and open and every reload after, whatever the child is: a
// node of the deleted node's reference, the user's own node, or a node of
// the reference the operation works on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/SceneScriptFixture.h"

// A namespace of its own: the test programs compile files in batches.
namespace callbackdeletionchildren {

// What the user's deletion of Holder runs inside.
struct During {
  const char* name;
  // Deletes Holder or makes the callback delete it.
  const MCHAR* operation;
  // Brings the other reference back where the operation left it out.
  const MCHAR* after;
  // The callback deletes Holder, inside the operation.
  bool byCallback;
};

// Holder's child the test follows.
struct Child {
  const char* name;
  const MCHAR* node;
  // Puts the child below Holder at [10,10,0] in the world.
  const MCHAR* setup;
};

const During kDurings[] = {
    // The same deletion outside any operation: what the others must match.
    {"Outside", L"delete $Holder", L"", false},
    {"OtherUnload", L"other.Unload()", L"other.Reload()", true},
    {"OtherSwitchedOff", L"other.Active = false", L"other.Active = true", true},
    {"OtherReload", L"other.Reload()", L"", true},
};

const Child kChildren[] = {
    // m1 has it below Holder already.
    {"ReferencedChild", L"Kid", L""},
    {"UsersChild", L"Mine", L"box name:\"Mine\" pos:[10,10,0]\n$Mine.parent = $Holder"},
    // The operation's own reference's node, moved off its file's place.
    {"OtherReferencesChild", L"Barrel", L"$Barrel.parent = $Holder\n$Barrel.pos = [10,10,0]"},
};

constexpr float kTolerance = 1e-3f;

struct DeletionCase {
  std::string name;
  const During* during;
  const Child* child;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

std::vector<DeletionCase> AllCases() {
  std::vector<DeletionCase> cases;
  for (const During& d : kDurings)
    for (const Child& c : kChildren) cases.push_back({std::string(d.name) + c.name, &d, &c});
  return cases;
}

class CallbackDeletionChildrenTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<DeletionCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    // m1: Root > Holder > Kid, each moved off its parent. m2: Hoop and
    // Barrel, Hoop made first so that an unload finds Barrel still there
    // when it deletes Hoop.
    Run(L"m1 = " + Quoted(FilePath("m1.max")) + L"\nm2 = " + Quoted(FilePath("m2.max")) + L"\nsceneFile = " +
        Quoted(FilePath("scene.max")) +
        L"\n(r = box name:\"Root\"; h = box name:\"Holder\" pos:[10,0,0]; h.parent = r\n"
        L"k = box name:\"Kid\" pos:[10,10,0]; k.parent = h)\nsaveMaxFile m1\nresetMaxFile #noPrompt\n"
        L"box name:\"Hoop\" pos:[0,-30,0]\nbox name:\"Barrel\" pos:[30,0,0]\nsaveMaxFile m2\n"
        L"resetMaxFile #noPrompt\nref = Vantorel.AddVantorel m1\nother = Vantorel.AddVantorel m2\n");
  }

  // The first deletion of a node while the child is in the scene deletes
  // Holder.
  static WStr DeletingCallback(const MCHAR* child) {
    return WStr(L"global holderDeleted = false\nfn deleteHolder = (if not holderDeleted and $Holder != undefined and $") +
           child +
           L" != undefined do (holderDeleted = true; delete $Holder))\n"
           L"callbacks.addScript #nodePostDelete \"deleteHolder()\" id:#vtDeleteHolder\n";
  }

  static void ExpectChildWhereDeletionLeftIt(const MCHAR* child, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Count(L"Holder"), 0);
    ASSERT_EQ(Count(child), 1);
    INode* node = Node(child);
    ASSERT_NE(Node(L"Root"), nullptr);
    EXPECT_EQ(node->GetParentNode(), Node(L"Root"));
    const Point3 at = node->GetNodeTM(0).GetTrans();
    EXPECT_NEAR(at.x, 10.0f, kTolerance);
    EXPECT_NEAR(at.y, 10.0f, kTolerance);
    EXPECT_NEAR(at.z, 0.0f, kTolerance);
  }

  static void ReloadAll() { Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"); }
};

TEST_P(CallbackDeletionChildrenTest, ChildrenStayBelowDeletedNodesParent) {
  const DeletionCase& c = GetParam();
  Run(WStr(c.child->setup));
  Run(DeletingCallback(c.child->node) + c.during->operation +
      L"\ncallbacks.removeScripts id:#vtDeleteHolder\n" + c.during->after);
  EXPECT_EQ(Run(L"if holderDeleted then 1 else 0").i, c.during->byCallback ? 1 : 0);
  ExpectChildWhereDeletionLeftIt(c.child->node, "after the operation");

  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile");
  ExpectChildWhereDeletionLeftIt(c.child->node, "after a save and open");
  ReloadAll();
  ExpectChildWhereDeletionLeftIt(c.child->node, "after a reload");
  ReloadAll();
  ExpectChildWhereDeletionLeftIt(c.child->node, "after a second reload");
}

INSTANTIATE_TEST_SUITE_P(Cases, CallbackDeletionChildrenTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) { return info.param.name; });

}  // namespace callbackdeletionchildren
