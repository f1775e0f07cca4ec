// The factory turns kind codes into empty records of the classes that exist,
// and for an IK controller put on a referenced node arms a one-shot guard
// that takes the assignment back.
#include "CaseNames.h"
#include "Hold.h"
#include "MaxScript.h"
#include "SceneEvents.h"
#include "UIRecorder.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimLocDep.h"
#include "tests/refanim/RefAnimTestSupport.h"

namespace {

using refanimtest::RefAnimFixture;

// The kind code goes in. made says whether any record should come out; classID and ownKind are
// what that record must report. They can differ: REFANIM_KIND_LOCDEP gives class id 0xC but kind
// 0x3000C, and three kinds all give class 0x10001.
struct FactoryCase {
  int kind;
  bool made;
  Class_ID classID;
  int ownKind;
};
// Without it gtest prints the case's raw bytes, padding included.
void PrintTo(const FactoryCase& c, std::ostream* os) { *os << "kind " << c.kind; }

class FactoryKindTest : public RefAnimFixture, public ::testing::WithParamInterface<FactoryCase> {};

// For rows with made false only the nullptr answer is checked. This covers named kinds as well as
// codes with no name, such as 0x12345 and -1.
TEST_P(FactoryKindTest, KindCodeGivesAnEmptyRecordOfItsClassOrNone) {
  const FactoryCase& c = GetParam();
  RefAnim* record = CreateRefAnimOfKind(c.kind);
  if (!c.made) {
    EXPECT_EQ(record, nullptr);
    return;
  }
  ASSERT_NE(record, nullptr);
  // Keep is reached only after ASSERT_NE has stopped the test on null, so it never receives a null
  // record.
  Keep(record);
  EXPECT_EQ(record->ClassID(), c.classID);
  EXPECT_EQ(record->GetKind(), c.ownKind);
  EXPECT_EQ(record->GetAnim(), nullptr);
  EXPECT_EQ(record->GetFlags(), 0);
  EXPECT_EQ(record->GetPathSize(), 0);
  // Even the PLAIN_REPLACE_ALWAYS row expects 0 here: a fresh record starts with no anim, no
  // flags, an empty path, no owner and replace-always off, whatever kind made it.
  EXPECT_EQ(record->GetReplaceAlways(), 0);
  EXPECT_EQ(record->GetOwner(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FactoryKindTest,
    ::testing::Values(FactoryCase{REFANIM_KIND_PLAIN, true, Class_ID(0x10001, 0), 0x10001},
                      FactoryCase{REFANIM_KIND_PLAIN_REPLACE_ALWAYS, true, Class_ID(0x10001, 0), 0x10001},
                      FactoryCase{REFANIM_KIND_NODE, true, Class_ID(0x10001, 0), 0x10001},
                      FactoryCase{REFANIM_KIND_LOCDEP, true, Class_ID(0xC, 0), 0x3000C},
                      FactoryCase{REFANIM_KIND_EULER, true, Class_ID(0x30026, 0), 0x30026},
                      FactoryCase{REFANIM_KIND_PRS, true, Class_ID(0x30027, 0), 0x30027},
                      FactoryCase{REFANIM_KIND_LINKCTRL, true, Class_ID(0x3000D, 0), 0x3000D},
                      FactoryCase{REFANIM_KIND_LINKTM, true, Class_ID(0x3003B, 0), 0x3003B},
                      FactoryCase{REFANIM_KIND_CONSTRAINT, true, Class_ID(0x3001F, 0), 0x3001F},
                      FactoryCase{REFANIM_KIND_REACTION, true, Class_ID(0x30024, 0), 0x30024},
                      FactoryCase{REFANIM_KIND_LISTCTRL, true, Class_ID(0x30008, 0), 0x30008},
                      FactoryCase{REFANIM_KIND_XREF, true, Class_ID(0x30031, 0), 0x30031},
                      FactoryCase{REFANIM_KIND_RWMS, true, Class_ID(0x30028, 0), 0x30028},
                      FactoryCase{REFANIM_KIND_NONE, false, Class_ID(), 0},
                      FactoryCase{REFANIM_KIND_SKIP, false, Class_ID(), 0},
                      FactoryCase{REFANIM_KIND_DESCEND_ONLY, false, Class_ID(), 0},
                      FactoryCase{REFANIM_KIND_NODE_DERIVOBJ, false, Class_ID(), 0},
                      FactoryCase{0x12345, false, Class_ID(), 0}, FactoryCase{-1, false, Class_ID(), 0}),
    testsupport::CaseNamesBy([](const FactoryCase& c) {
      // The cast to unsigned keeps -1 from putting a minus sign into the case name, which gtest
      // would reject.
      return testsupport::CaseName("Kind", testsupport::Hex(static_cast<unsigned>(c.kind)));
    }));

class IKGuardTest : public RefAnimFixture {
 protected:
  static int ScriptsRun(const MCHAR* text) {
    int n = 0;
    // Counts every recorded run whose text matches, so the tests below read growth in these counts
    // as scripts the factory or the guard ran.
    for (const host::ScriptRecord& r : host::ExecutedScripts()) n += r.text == text ? 1 : 0;
    return n;
  }
  static int MessageBoxes() {
    int n = 0;
    for (const host::UIEvent& e : host::RecordedUIEvents()) n += e.kind == host::UIEventKind::MessageBox ? 1 : 0;
    return n;
  }
  // kReselect is the script that arming runs. kUndo is the script the guard runs when it fires on
  // a selection change.
  static constexpr const MCHAR* kReselect = L"undo off select selection";
  static constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\";undo on select selection";
};

TEST_F(IKGuardTest, DuringALoadNothingIsArmed) {
  SetOperationPhase(VT_PHASE_LOAD);
  // During a load an IK kind still yields no record, and the guard is neither armed nor is its
  // script run.
  EXPECT_EQ(CreateRefAnimOfKind(REFANIM_KIND_IK), nullptr);
  EXPECT_EQ(GetIKGuardFlag(), 0);
  EXPECT_EQ(ScriptsRun(kReselect), 0);
}

TEST_F(IKGuardTest, FirstIKKindArmsTheGuardOnceAndReselects) {
  EXPECT_EQ(CreateRefAnimOfKind(REFANIM_KIND_IK), nullptr);
  // The IK kind never yields a record; its effect is arming the guard, which the flag shows as 1.
  EXPECT_EQ(GetIKGuardFlag(), 1);
  EXPECT_EQ(ScriptsRun(kReselect), 1);
  const host::ScriptRecord& run = host::ExecutedScripts().back();
  EXPECT_EQ(run.source, 2);
  EXPECT_FALSE(run.quietErrors);
  // A second IK kind while the guard is armed runs no second reselect, so arming happens once
  // until the guard fires.
  EXPECT_EQ(CreateRefAnimOfKind(REFANIM_KIND_IK), nullptr);
  EXPECT_EQ(ScriptsRun(kReselect), 1);
}

TEST_F(IKGuardTest, SelectionChangeWarnsUndoesAndDisarms) {
  INode* node = NewBoxNode(L"Rigged");
  ASSERT_EQ(CreateRefAnimOfKind(REFANIM_KIND_IK), nullptr);
  GetCOREInterface()->SelectNode(node);
  // Selection events reach the guard only when pending node events are delivered, so firing is
  // checked after this call.
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(GetIKGuardFlag(), 0);
  EXPECT_EQ(ScriptsRun(kUndo), 1);
  ASSERT_EQ(MessageBoxes(), 1);
  const host::UIEvent& box = host::RecordedUIEvents().back();
  EXPECT_EQ(box.text, L"An IK Solver can't be assigned to a refed node.");
  EXPECT_EQ(box.title, L"Reference Error");

  // The callback is gone: another selection change does nothing more.
  GetCOREInterface()->ClearNodeSelection();
  // Removing the callback when it fires keeps this second delivery from running kUndo again.
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(ScriptsRun(kUndo), 1);
  // And the guard can be armed again.
  CreateRefAnimOfKind(REFANIM_KIND_IK);
  EXPECT_EQ(GetIKGuardFlag(), 1);
}

TEST_F(IKGuardTest, ArmingScriptsOwnReselectDisarmsTheGuardAtTheNextDeliveryPoint) {
  INode* node = NewBoxNode(L"Rigged");
  GetCOREInterface()->SelectNode(node);
  // Delivering here consumes the user's own selection event before arming, so it cannot fire the
  // guard.
  host::DeliverPendingNodeEvents();  // the user's selection was heard before the guard exists

  // Only the factory's own script runs: no host selection call from here on.
  ASSERT_EQ(CreateRefAnimOfKind(REFANIM_KIND_IK), nullptr);
  ASSERT_EQ(GetIKGuardFlag(), 1);
  // Arming alone undoes nothing: the reselect script's selection event waits until the next
  // delivery point.
  EXPECT_EQ(ScriptsRun(kUndo), 0);
  host::DeliverPendingNodeEvents();

  EXPECT_EQ(GetIKGuardFlag(), 0);
  EXPECT_EQ(ScriptsRun(kUndo), 1);
  EXPECT_EQ(MessageBoxes(), 1);
  // Re-selecting kept the user's selection.
  ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
  EXPECT_EQ(GetCOREInterface()->GetSelNode(0), node);
}

TEST_F(IKGuardTest, QuietModeShowsNoWarning) {
  GetCOREInterface()->SetQuietMode(TRUE);
  CreateRefAnimOfKind(REFANIM_KIND_IK);
  GetCOREInterface()->ClearNodeSelection();
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(GetIKGuardFlag(), 0);
  EXPECT_EQ(ScriptsRun(kUndo), 1);
  EXPECT_EQ(MessageBoxes(), 0);
  // Quiet mode is switched back so the following tests start with it off. EXPECT failures do not
  // return early, so this line still runs.
  GetCOREInterface()->SetQuietMode(FALSE);
}

}  // namespace
