// The operation phase, the serial and the undo test as plug-in records read
// them.
#include <gtest/gtest.h>

#include "Hold.h"
#include "HostFixture.h"
#include "MaxScript.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "core/OperationState.h"

namespace {

class OperationStateTest : public HostFixture {
 protected:
  void TearDown() override { SetOperationPhase(VT_PHASE_NONE); }
};

TEST_F(OperationStateTest, OnlyUnloadSaveAndDuplicatePhasesCountAsUnloadSaveOrDuplicate) {
  struct Case {
    int phase;
    BOOL expected;
  };
  const Case cases[] = {{VT_PHASE_NONE, FALSE},     {VT_PHASE_LOAD, FALSE},        {VT_PHASE_UNLOAD, TRUE},
                        {VT_PHASE_DISMISS, FALSE},  {VT_PHASE_MERGE, FALSE},       {VT_PHASE_PRESAVE, TRUE},
                        {VT_PHASE_POSTSAVE, FALSE}, {VT_PHASE_SAVING, TRUE},       {VT_PHASE_DUPLICATE, TRUE},
                        {VT_PHASE_RECOLLECT, FALSE}, {VT_PHASE_PREPROCESS, FALSE}, {VT_PHASE_POSTPROCESS, FALSE},
                        {VT_PHASE_SAVEAS, FALSE},   {VT_PHASE_ADVANCED_RESET, FALSE}, {VT_PHASE_RENAME, FALSE},
                        {-1, FALSE},                {9999, FALSE}};
  for (const Case& c : cases) {
    SetOperationPhase(c.phase);
    EXPECT_EQ(GetOperationPhase(), c.phase);
    EXPECT_EQ(InUnloadSaveOrDuplicate(), c.expected) << "phase " << c.phase;
  }
}

TEST_F(OperationStateTest, NestedPhaseScopeHandsTheOuterCodeBack) {
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_LOAD);
    {
      OperationPhaseScope recollect(VT_PHASE_RECOLLECT);
      EXPECT_EQ(recollect.SavedPhase(), VT_PHASE_LOAD);
      EXPECT_EQ(GetOperationPhase(), VT_PHASE_RECOLLECT);
    }
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_LOAD);
  }
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

TEST_F(OperationStateTest, PhaseScopeRestoresWhenAnOperationThrows) {
  try {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    throw MAXException(L"failed");
  } catch (const MAXException&) {
  }
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

TEST_F(OperationStateTest, SerialGrowsByOnePerAdvance) {
  int start = GetOperationSerial();
  EXPECT_GE(start, 10);
  for (int i = 0; i < 3; ++i) AdvanceOperationSerial();
  EXPECT_EQ(GetOperationSerial(), start + 3);
}

// A load, unload or dismiss works on the reference it notes: the items of
// another reference are the user's to change meanwhile. Every other phase
// (and one with no reference noted) counts for every reference, and no
// phase for none.
TEST_F(OperationStateTest, OneReferencePhasesWorkOnTheNotedReferenceOnly) {
  constexpr AnimHandle kNoted = 41;
  constexpr AnimHandle kOther = 42;
  constexpr AnimHandle kNoReference = 0;
  struct Case {
    int phase;
    AnimHandle noted;
    AnimHandle asked;
    BOOL expected;
  };
  const Case cases[] = {
      {VT_PHASE_NONE, kNoted, kNoted, FALSE},          {VT_PHASE_NONE, 0, kOther, FALSE},
      {VT_PHASE_LOAD, kNoted, kNoted, TRUE},           {VT_PHASE_LOAD, kNoted, kOther, FALSE},
      {VT_PHASE_UNLOAD, kNoted, kOther, FALSE},        {VT_PHASE_DISMISS, kNoted, kOther, FALSE},
      {VT_PHASE_LOAD, 0, kOther, TRUE},                {VT_PHASE_LOAD, kNoted, kNoReference, TRUE},
      {VT_PHASE_MERGE, kNoted, kNoted, TRUE},          {VT_PHASE_MERGE, kNoted, kOther, FALSE},
      {VT_PHASE_PRESAVE, kNoted, kOther, TRUE},        {VT_PHASE_POSTSAVE, kNoted, kOther, TRUE},
      {VT_PHASE_PREPROCESS, kNoted, kOther, TRUE},     {VT_PHASE_DUPLICATE, kNoted, kOther, TRUE},
      {VT_PHASE_ADVANCED_RESET, kNoted, kOther, TRUE},
  };
  for (const Case& c : cases) {
    SetOperationPhase(c.phase);
    const WorkedReferenceScope worked(c.noted);
    EXPECT_EQ(IsOperationWorkingOn(c.asked), c.expected)
        << "phase " << c.phase << " noted " << c.noted << " asked " << c.asked;
  }
  EXPECT_EQ(GetWorkedReference(), 0u);
}

// What a handler that a user's script callback runs (by renaming a node)
// is told: inside, that handler sets the phase when one is given.
struct AnswerInsideCallback {
  int phaseSetInside;
  BOOL answer;
};

void AnswerOnRename(void* param, NotifyInfo* /*info*/) {
  auto* seen = static_cast<AnswerInsideCallback*>(param);
  if (seen->phaseSetInside == VT_PHASE_NONE) {
    seen->answer = IsOperationWorkingOn(0);
    return;
  }
  const OperationPhaseScope phase(seen->phaseSetInside);
  seen->answer = IsOperationWorkingOn(0);
}

// A phase that works on every reference changes nothing from inside a
// user's callback itself: what a callback it runs changes is the user's.
// A phase the callback sets off (an operation a callback asks for) keeps
// its own changes, and a phase of one reference that names none counts for
// every reference still.
TEST_F(OperationStateTest, UsersCallbackThatAPhaseRunsChangesAsTheUser) {
  struct Case {
    int phaseOutside;
    int phaseSetInside;
    BOOL expected;
  };
  const Case cases[] = {
      {VT_PHASE_PRESAVE, VT_PHASE_NONE, FALSE},   {VT_PHASE_DUPLICATE, VT_PHASE_NONE, FALSE},
      {VT_PHASE_RENAME, VT_PHASE_NONE, FALSE},    {VT_PHASE_NONE, VT_PHASE_PRESAVE, TRUE},
      {VT_PHASE_PRESAVE, VT_PHASE_RENAME, TRUE},  {VT_PHASE_LOAD, VT_PHASE_NONE, TRUE},
  };
  ASSERT_TRUE(ExecuteMAXScriptScript(L"callbacks.addScript #sceneNodeAdded "
                                     L"\"(callbacks.notificationParam()).name = \\\"Renamed\\\"\" id:#probe",
                                     MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, FALSE));
  for (const Case& c : cases) {
    AnswerInsideCallback seen{c.phaseSetInside, -1};
    RegisterNotification(&AnswerOnRename, &seen, NOTIFY_NODE_NAME_SET);
    {
      const OperationPhaseScope outside(c.phaseOutside);
      EXPECT_TRUE(ExecuteMAXScriptScript(L"box name:\"Probe\"", MAXScript::ScriptSource::NonEmbedded, FALSE,
                                         nullptr, FALSE));
      // The phase's own work outside any callback is its own.
      if (c.phaseOutside != VT_PHASE_NONE) {
        EXPECT_TRUE(IsOperationWorkingOn(0));
      }
    }
    UnRegisterNotification(&AnswerOnRename, &seen, NOTIFY_NODE_NAME_SET);
    EXPECT_EQ(seen.answer, c.expected) << "outside " << c.phaseOutside << " inside " << c.phaseSetInside;
  }
}

TEST_F(OperationStateTest, NestedWorkedReferenceScopeHandsTheOuterOneBack) {
  {
    const WorkedReferenceScope outer(7);
    {
      const WorkedReferenceScope inner(8);
      EXPECT_EQ(GetWorkedReference(), 8u);
    }
    EXPECT_EQ(GetWorkedReference(), 7u);
  }
  EXPECT_EQ(GetWorkedReference(), 0u);
}

// Records what IsUndoOrRedoing answered while the host ran this record.
class ProbeRestore : public RestoreObj {
 public:
  explicit ProbeRestore(BOOL* seen) : seen_(seen) {}
  void Restore(int) override { *seen_ = IsUndoOrRedoing(); }
  void Redo() override { *seen_ = IsUndoOrRedoing(); }

 private:
  BOOL* seen_;
};

TEST_F(OperationStateTest, UndoOrRedoingDuringUndoAndRedoOnly) {
  BOOL seen = -1;
  theHold.Begin();
  theHold.Put(new ProbeRestore(&seen));
  EXPECT_FALSE(IsUndoOrRedoing());
  theHold.Accept(L"probe");
  EXPECT_FALSE(IsUndoOrRedoing());

  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(seen);
  EXPECT_FALSE(IsUndoOrRedoing());

  seen = -1;
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(seen);
  EXPECT_FALSE(IsUndoOrRedoing());
}

}  // namespace
