// A user's callback on the announcement of new nodes deletes the node the
// plug-in makes to stand in for a referenced one: the shell an unload makes
// for a node whose transform cannot be swapped while a node of the user's
// depends on it, and the placeholder a duplicate makes for such a node.
// Both take the referenced node's name. The operation stops with a clear
// error, the referenced node keeps its record and the user's constraint,
// and a later reload brings the reference back with the user's edits.
#include <string>

#include "UIRecorder.h"
#include "engine/VantorelInterface.h"
#include "model/RefNode.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct StandInCase {
  const char* name;
  const MCHAR* operation;  // the script that makes the stand-in
  const MCHAR* report;     // the error the user is shown
};

void PrintTo(const StandInCase& c, std::ostream* out) { *out << c.name; }

class StandInDeletedAsMadeTest : public enginetest::SceneScriptFixture {
 protected:
  // A master whose lamp is a CAT rig's parent (its transform controller
  // cannot be swapped), referenced on helper ref; the user hides the lid
  // and constrains a box of their own to the lamp (constraint c).
  void ReferenceRig() {
    const WStr path = SaveScene("rig.max", L"crate = box name:\"Crate\" pos:[10,0,0]\n"
                                           L"lid = box name:\"Lid\" parent:crate\ncatRig name:\"Lamp\"");
    Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(path));
    Run(L"$Lid.isHidden = true\nmine = box name:\"Mine\"\nc = position_constraint()\n"
        L"mine.controller.position = c\nc.appendTarget $Lamp 100");
  }
  static int Reports(const MCHAR* text) {
    int n = 0;
    for (const host::UIEvent& e : host::RecordedUIEvents()) n += e.text.str().find(text) != std::wstring::npos ? 1 : 0;
    return n;
  }
};

class StandInDeletedTest : public StandInDeletedAsMadeTest, public ::testing::WithParamInterface<StandInCase> {};

// The user's callback: every new node named Lamp is deleted as it comes.
constexpr const MCHAR* kDeleteNewLamps =
    L"fn dropNewLamp = (\nn = callbacks.notificationParam()\n"
    L"if n != undefined and n.name == \"Lamp\" do delete n\n)\n"
    L"callbacks.addScript #sceneNodeAdded dropNewLamp id:#dropNewLamp";

TEST_P(StandInDeletedTest, TheOperationStopsAndNothingIsLost) {
  const StandInCase& c = GetParam();
  ReferenceRig();
  VantorelHelper* helper = HelperOf(L"rig");
  ASSERT_NE(helper, nullptr);
  INode* lamp = Node(L"Lamp");
  ASSERT_NE(lamp, nullptr);
  RefNode* record = GetRefNodeFromAnim(lamp);
  ASSERT_NE(record, nullptr);

  Run(kDeleteNewLamps);
  Run(c.operation);
  Run(L"callbacks.removeScripts id:#dropNewLamp");

  EXPECT_EQ(Reports(c.report), 1);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  // The lamp the host kept keeps its record and the user's constraint.
  EXPECT_EQ(Count(L"Lamp"), 1);
  ASSERT_EQ(Node(L"Lamp"), lamp);
  EXPECT_EQ(GetRefNodeFromAnim(lamp), record);
  EXPECT_EQ(record->GetOwner(), helper);
  EXPECT_EQ(Run(L"c.getNode 1").n, lamp);
  EXPECT_EQ(Count(L"Mine"), 1);

  // Nothing of the reference is lost: a reload brings it back with the
  // user's edits, and the constraint follows the fresh lamp.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(Count(L"Lamp"), 1);
  INode* fresh = Node(L"Lamp");
  ASSERT_NE(fresh, nullptr);
  RefNode* freshRecord = GetRefNodeFromAnim(fresh);
  ASSERT_NE(freshRecord, nullptr);
  EXPECT_EQ(freshRecord->GetOwner(), helper);
  EXPECT_EQ(Run(L"c.getNode 1").n, fresh);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  EXPECT_EQ(Count(L"Mine"), 1);
  EXPECT_FALSE(IsInOperation());
}

// The user's callback deletes the referenced lamp itself when its
// placeholder comes: nothing of the lamp is left to copy, and the
// placeholder goes again rather than being copied as a node of its own.
// The copy is made of the rest. The deletion is the user's edit of the
// original, made before the copy: neither reference brings the lamp back,
// as after a deletion made before the duplicate.
TEST_F(StandInDeletedAsMadeTest, DuplicateWhoseLampTheUserDeletesCopiesTheRest) {
  ReferenceRig();
  VantorelHelper* helper = HelperOf(L"rig");
  ASSERT_NE(helper, nullptr);
  Run(L"oldLamp = $Lamp\nfn dropOldLamp = (\nn = callbacks.notificationParam()\n"
      L"if oldLamp != undefined and n != undefined and n.name == \"Lamp\" and n != oldLamp do "
      L"(m = oldLamp\noldLamp = undefined\ndelete m)\n)\n"
      L"callbacks.addScript #sceneNodeAdded dropOldLamp id:#dropOldLamp");
  Run(L"Vantorel.DuplicateVantorel #(1)");
  Run(L"callbacks.removeScripts id:#dropOldLamp");
  ASSERT_EQ(Run(L"oldLamp == undefined").i, TRUE) << "the callback did not run";

  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  // No placeholder left behind.
  EXPECT_EQ(Count(L"Lamp"), 0);
  EXPECT_EQ(Count(L"Crate"), 2);
  EXPECT_EQ(Count(L"Lid"), 2);
  EXPECT_EQ(Count(L"Mine"), 1);

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  EXPECT_FALSE(IsInOperation());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, StandInDeletedTest,
    ::testing::Values(StandInCase{"UnloadShell", L"ref.Unload()", L"Error Unloading Reference"},
                      StandInCase{"DuplicatePlaceholder", L"Vantorel.DuplicateVantorel #(1)",
                                  L"Error Duplicating Reference"}),
    [](const ::testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });

}  // namespace
