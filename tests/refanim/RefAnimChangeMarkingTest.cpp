// A record marks a change as the user's only while no plug-in operation
// runs, no undo or redo replays, and animation changes are not ignored; the
// mark itself is undoable.
#include "CaseNames.h"
#include "Hold.h"
#include "RefAnimTestSupport.h"

namespace {

using refanimtest::RefAnimFixture;

// Each test starts from one float controller at 1.0 and one record of it named "Amount" with
// number 1. The record's flags start at 0, which every "marks nothing" check below relies on.
class ChangeMarkingTest : public RefAnimFixture {
 protected:
  // A float controller the user edits and a record of it.
  void SetUp() override {
    RefAnimFixture::SetUp();
    ctrl = Keep(NewFloat(1.0f));
    record = NewRecordOf(ctrl, L"Amount", 1);
  }
  // Notifies the controller's dependents directly with FOREVER, with no SetValue and no hold
  // around it. Only the part and the message then decide whether the record marks.
  void Send(PartID part, RefMessage message = REFMSG_CHANGE) { ctrl->NotifyDependents(FOREVER, part, message); }
  // Begin and Accept wrap the edit, so the value change and any mark it sets form one undo entry
  // that later Undo and Redo calls replay together.
  void UserEdit(float value) {
    theHold.Begin();
    ctrl->SetValue(0, &value);
    theHold.Accept(L"Edit");
  }

  Control* ctrl = nullptr;
  RefAnim* record = nullptr;
};

// One row of the part table: the part sent with REFMSG_CHANGE, and whether REFANIM_MODIFIED must
// be set afterwards.
struct PartCase {
  PartID part;
  bool marks;
};

class MarkingPartIdTest : public ChangeMarkingTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(MarkingPartIdTest, ChangeMarksModifiedUnlessItsPartIsIgnored) {
  // TestFlag is compared against FALSE, so any nonzero result counts as marked.
  Send(GetParam().part);
  EXPECT_EQ(record->TestFlag(REFANIM_MODIFIED) != FALSE, GetParam().marks);
}

// Each case is named after its part in hex, so a failing row shows which part it was.
INSTANTIATE_TEST_SUITE_P(Parts, MarkingPartIdTest,
                         ::testing::Values(PartCase{0x10, false}, PartCase{0x70, false}, PartCase{0x40, false},
                                           PartCase{0x80003FFF, false}, PartCase{2, true}, PartCase{0x80, true},
                                           PartCase{0, true}, PartCase{PART_ALL, true}, PartCase{0x71, true}),
                         testsupport::CaseNamesBy([](const PartCase& c) {
                           return testsupport::CaseName("Part", testsupport::Hex(c.part));
                         }));

TEST_F(ChangeMarkingTest, UserEditThroughTheHostMarksModified) {
  // A SetValue outside any hold and outside any operation counts as the user's edit. Comparing the
  // whole flag set with REFANIM_MODIFIED shows that no other flag comes with the mark.
  float value = 5.0f;
  ctrl->SetValue(0, &value);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(ChangeMarkingTest, OtherMessagesMarkNothing) {
  // PART_ALL marks under REFMSG_CHANGE according to the table above, so the zero flags here come
  // from the message kind alone.
  for (RefMessage message : {REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_NODE_NAMECHANGE, REFMSG_CONTROLREF_CHANGE})
    Send(PART_ALL, message);
  EXPECT_EQ(record->GetFlags(), 0);
}

class MarkingPhaseTest : public ChangeMarkingTest, public ::testing::WithParamInterface<int> {};

TEST_P(MarkingPhaseTest, ChangesDuringAnOperationMarkNothing) {
  // Two routes are tried inside the phase: a host edit through SetValue, and a bare change with
  // part 0, which marks outside an operation.
  SetOperationPhase(GetParam());
  float value = 3.0f;
  ctrl->SetValue(0, &value);
  Send(0);
  EXPECT_EQ(record->GetFlags(), 0);
}

// One instance per operation phase, each named by the phase's number.
INSTANTIATE_TEST_SUITE_P(Phases, MarkingPhaseTest,
                         ::testing::Values(VT_PHASE_LOAD, VT_PHASE_UNLOAD, VT_PHASE_DISMISS, VT_PHASE_MERGE,
                                           VT_PHASE_PRESAVE, VT_PHASE_POSTSAVE, VT_PHASE_SAVING, VT_PHASE_DUPLICATE,
                                           VT_PHASE_RECOLLECT, VT_PHASE_PREPROCESS, VT_PHASE_POSTPROCESS,
                                           VT_PHASE_SAVEAS, VT_PHASE_ADVANCED_RESET, VT_PHASE_RENAME),
                         testsupport::CaseNamesBy([](int phase) { return testsupport::CaseName("Phase", phase); }));

// Turning the setting off afterwards lets the same PART_ALL change mark. The earlier zero flags
// therefore come from the setting and not from the messages.
TEST_F(ChangeMarkingTest, ChangesWhileAnimationChangesAreIgnoredMarkNothing) {
  SetIgnoringAnimChanges(TRUE);
  Send(0);
  Send(PART_ALL);
  EXPECT_EQ(record->GetFlags(), 0);
  SetIgnoringAnimChanges(FALSE);
  Send(PART_ALL);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
}

// The mark rides in the edit's undo entry. Undo restores value and flag together, Redo sets both
// again, and a second Undo clears the flag once more.
TEST_F(ChangeMarkingTest, UndoClearsTheMarkAndRedoSetsItAgain) {
  UserEdit(7.0f);
  ASSERT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  ASSERT_TRUE(theHold.Undo());
  // The undo replays the controller's change message: it must not mark.
  EXPECT_FLOAT_EQ(FloatValue(ctrl), 1.0f);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_FLOAT_EQ(FloatValue(ctrl), 7.0f);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
}

// Flags cleared by hand after the edit stay cleared through Undo and Redo of that edit. The change
// messages those replays send never mark.
TEST_F(ChangeMarkingTest, ChangesDuringUndoOfAnotherEditMarkNothing) {
  UserEdit(2.0f);
  record->SetFlags(0);  // as if the record had been renewed after the edit
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record->GetFlags(), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record->GetFlags(), 0);
}

// An edit adds REFANIM_MODIFIED to neither a REPLACED record nor an already MODIFIED one. The
// flags stay exactly as they were set.
TEST_F(ChangeMarkingTest, ReplacedOrModifiedRecordIsNotMarkedAgain) {
  record->SetFlags(REFANIM_REPLACED);
  UserEdit(4.0f);
  EXPECT_EQ(record->GetFlags(), REFANIM_REPLACED);

  record->SetFlags(REFANIM_MODIFIED);
  UserEdit(5.0f);
  // The mark was already there: undoing the edit leaves it, since no new
  // mark was recorded with the edit.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(ChangeMarkingTest, PropagateModifiedMarksEveryRecordOfTheAnimatable) {
  // A second record of ctrl, and a third record of a different controller.
  RefAnim* other = NewRecordOf(ctrl, L"Amount", 1);
  auto* unrelated = Keep(NewFloat());
  RefAnim* third = NewRecordOf(unrelated);
  // Called on the second record, PropagateModified marks every record whose animatable is ctrl,
  // the fixture's record included. The third record's controller differs, so it stays clear.
  other->PropagateModified();
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_TRUE(other->TestFlag(REFANIM_MODIFIED));
  EXPECT_FALSE(third->TestFlag(REFANIM_MODIFIED));
}

// Marks set by propagation inside one hold form a single undo step: one Undo clears both records.
TEST_F(ChangeMarkingTest, PropagatedMarksAreUndoneTogether) {
  RefAnim* other = NewRecordOf(ctrl, L"Amount", 1);
  theHold.Begin();
  record->PropagateModified();
  theHold.Accept(L"Mark");
  ASSERT_TRUE(other->TestFlag(REFANIM_MODIFIED));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_FALSE(other->TestFlag(REFANIM_MODIFIED));
}

TEST_F(ChangeMarkingTest, RecordsAnswerStopSoNothingTravelsPastThem) {
  // The watcher refers to the record. A change from the controller reaches the record and goes no
  // further, so the watcher's log stays empty.
  auto* watcher = Keep(new refanimtest::RecordingMaker(1));
  watcher->ReplaceReference(0, record);
  Send(PART_ALL);
  EXPECT_TRUE(watcher->heard.empty());
}

}  // namespace
