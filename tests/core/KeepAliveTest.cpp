// A hold keeps its target in memory; moved to another target, it lets go
// of the first exactly as dropping the hold would.
#include <gtest/gtest.h>

#include "CoreTestObjects.h"
#include "Hold.h"
#include "core/KeepAlive.h"

namespace {

using coretest::TestTarget;

class KeepAliveTest : public coretest::CoreFixture {
 protected:
  // A target nothing but a hold will reference (not held by the scene): the
  // host deletes it once the last reference to it goes.
  TestTarget* Loose() { return Keep(new TestTarget(REF_TARGET_CLASS_ID, Class_ID(1, 1))); }
  TestTarget* Owner() { return Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 2), 1); }
  static bool Alive(AnimHandle handle) { return Animatable::GetAnimByHandle(handle) != nullptr; }
};

// How the hold lets go of its first target: moved on, or dropped.
enum class LetGo { Moved, Dropped };

class KeepAliveLetGoTest : public KeepAliveTest, public ::testing::WithParamInterface<LetGo> {
 protected:
  // Holds first, then lets go of it the way the case says; a moved hold then
  // holds next (and is dropped at the end of the call either way).
  void HoldThenLetGo(ReferenceTarget* first, ReferenceTarget* next, int& nextDependentsWhileHeld) {
    if (GetParam() == LetGo::Moved) {
      KeepAlive hold;
      hold.MoveTo(first);
      EXPECT_EQ(hold.GetReference(0), first);
      hold.MoveTo(next);
      EXPECT_EQ(hold.GetReference(0), next);
      nextDependentsWhileHeld = next->NumDependents();
    } else {
      { const KeepAlive hold(first); }
      const KeepAlive hold(next);
      nextDependentsWhileHeld = next->NumDependents();
    }
  }
};

TEST_P(KeepAliveLetGoTest, ATargetNothingElseReferencesIsDeleted) {
  TestTarget* first = Loose();
  const AnimHandle firstHandle = first->GetHandle();
  TestTarget* next = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 3));
  int nextDependents = 0;
  HoldThenLetGo(first, next, nextDependents);
  EXPECT_FALSE(Alive(firstHandle));
  EXPECT_EQ(nextDependents, 1);
  // The scene holds next: the hold's end leaves it as it was.
  EXPECT_TRUE(Alive(next->GetHandle()));
  EXPECT_EQ(next->NumDependents(), 0);
}

TEST_P(KeepAliveLetGoTest, ATargetAnotherMakerReferencesStaysWithIt) {
  TestTarget* first = Loose();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, first);
  TestTarget* next = Loose();
  const AnimHandle nextHandle = next->GetHandle();
  int nextDependents = 0;
  HoldThenLetGo(first, next, nextDependents);
  ASSERT_TRUE(Alive(first->GetHandle()));
  EXPECT_EQ(owner->GetReference(0), first);
  EXPECT_EQ(first->NumDependents(), 1);
  EXPECT_EQ(nextDependents, 1);
  EXPECT_FALSE(Alive(nextHandle));
}

INSTANTIATE_TEST_SUITE_P(Ways, KeepAliveLetGoTest, ::testing::Values(LetGo::Moved, LetGo::Dropped),
                         [](const ::testing::TestParamInfo<LetGo>& info) {
                           return info.param == LetGo::Moved ? "Moved" : "Dropped";
                         });

// The case the hold exists for: the target's owner lets go of it while the
// hold lasts; the target stays in memory until the hold moves on.
TEST_F(KeepAliveTest, ATargetItsOwnerLetGoOfLivesUntilTheHoldMovesOn) {
  TestTarget* first = Loose();
  const AnimHandle firstHandle = first->GetHandle();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, first);
  KeepAlive hold;
  hold.MoveTo(first);
  owner->DeleteReference(0);
  ASSERT_TRUE(Alive(firstHandle));
  EXPECT_EQ(first->NumDependents(), 1);
  hold.MoveTo(nullptr);
  EXPECT_FALSE(Alive(firstHandle));
  EXPECT_EQ(hold.GetReference(0), nullptr);
}

TEST_F(KeepAliveTest, MovingTheHoldLeavesNoUndoEntry) {
  TestTarget* first = Loose();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, first);
  TestTarget* next = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 3));
  const int entries = theHold.NumUndoEntries();
  theHold.Begin();
  {
    KeepAlive hold;
    hold.MoveTo(first);
    hold.MoveTo(next);
  }
  theHold.Accept(L"VTU");
  EXPECT_EQ(theHold.NumUndoEntries(), entries);
}

}  // namespace
