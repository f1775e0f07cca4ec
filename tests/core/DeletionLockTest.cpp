// A lock keeps its target in memory while it lasts; its end lets go of the
// target exactly as the end of a KeepAlive hold does.
#include <gtest/gtest.h>

#include "CoreTestObjects.h"
#include "Hold.h"
#include "core/DeletionLock.h"

namespace {

using coretest::TestTarget;

// A maker that references its target without keeping it (a weak holder).
class WeakHolder : public TestTarget {
 public:
  using TestTarget::TestTarget;
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
};

class DeletionLockTest : public coretest::CoreFixture {
 protected:
  // A target nothing but its owner will reference (not held by the scene):
  // the host deletes it once the last real reference to it goes.
  TestTarget* Loose() { return Keep(new TestTarget(REF_TARGET_CLASS_ID, Class_ID(1, 1))); }
  TestTarget* Owner() { return Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 2), 1); }
  static bool Alive(AnimHandle handle) { return Animatable::GetAnimByHandle(handle) != nullptr; }
};

// The case the lock exists for: the owner lets go of the target while the
// lock lasts; the target stays until the lock ends, and goes then.
TEST_F(DeletionLockTest, ATargetItsOwnerLetGoOfLivesUntilTheLockEnds) {
  TestTarget* target = Loose();
  const AnimHandle handle = target->GetHandle();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, target);
  {
    const DeletionLock lock(target);
    owner->DeleteReference(0);
    ASSERT_TRUE(Alive(handle));
    EXPECT_EQ(target->NumDependents(), 0);
  }
  EXPECT_FALSE(Alive(handle));
}

TEST_F(DeletionLockTest, ATargetStillReferencedStaysUnlocked) {
  TestTarget* target = Loose();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, target);
  { const DeletionLock lock(target); }
  ASSERT_TRUE(Alive(target->GetHandle()));
  EXPECT_EQ(owner->GetReference(0), target);
  EXPECT_FALSE(target->TestAFlag(A_LOCK_TARGET));
}

// A hold lets go of a target only weakly held without deleting it: so does
// the lock.
TEST_F(DeletionLockTest, ATargetOnlyWeaklyHeldStays) {
  TestTarget* target = Loose();
  TestTarget* owner = Owner();
  auto* weak = Make<WeakHolder>(REF_TARGET_CLASS_ID, Class_ID(1, 3), 1);
  owner->ReplaceReference(0, target);
  weak->ReplaceReference(0, target);
  {
    const DeletionLock lock(target);
    owner->DeleteReference(0);
  }
  ASSERT_TRUE(Alive(target->GetHandle()));
  EXPECT_EQ(weak->GetReference(0), target);
  EXPECT_FALSE(target->TestAFlag(A_LOCK_TARGET));
}

// A lock taken inside another leaves the target to the outer one.
TEST_F(DeletionLockTest, ATargetLockedAlreadyStaysLocked) {
  TestTarget* target = Loose();
  const AnimHandle handle = target->GetHandle();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, target);
  {
    const DeletionLock outer(target);
    {
      const DeletionLock inner(target);
      owner->DeleteReference(0);
    }
    ASSERT_TRUE(Alive(handle));
    EXPECT_TRUE(target->TestAFlag(A_LOCK_TARGET));
  }
  EXPECT_FALSE(Alive(handle));
}

// A target deleted while locked is not touched again (AddressSanitizer
// reports a touch of its freed memory).
TEST_F(DeletionLockTest, ATargetDeletedMeanwhileIsLeftAlone) {
  TestTarget* target = Loose();
  const AnimHandle handle = target->GetHandle();
  {
    const DeletionLock lock(target);
    target->DeleteMe();
  }
  EXPECT_FALSE(Alive(handle));
}

TEST_F(DeletionLockTest, TheLockAndItsEndLeaveNoUndoEntry) {
  TestTarget* target = Loose();
  TestTarget* owner = Owner();
  owner->ReplaceReference(0, target);
  const AnimHandle handle = target->GetHandle();
  const int entries = theHold.NumUndoEntries();
  theHold.Begin();
  {
    const DeletionLock lock(target);
    // The owner's own change is not the lock's: it is kept out of the undo.
    theHold.Suspend();
    owner->DeleteReference(0);
    theHold.Resume();
  }
  theHold.Accept(L"VTU");
  EXPECT_FALSE(Alive(handle));
  EXPECT_EQ(theHold.NumUndoEntries(), entries);
}

}  // namespace
