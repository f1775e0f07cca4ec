// Who keeps a target alive: real references do, weak ones do not; the
// scene hold and the lock flag do; and an undo entry keeps what it can
// bring back.
#include <algorithm>

#include <gtest/gtest.h>

#include "RefTestObjects.h"

namespace reftest {
namespace {

using Lines = std::vector<std::string>;

class ReferenceLifetime : public RefFixture {};

TEST_F(ReferenceLifetime, DroppingTheLastRealReferenceDeletesTheTarget) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);

  a->DeleteReference(0);
  EXPECT_FALSE(Freed("T"));
  b->DeleteReference(0);

  EXPECT_TRUE(Freed("T"));
}

TEST_F(ReferenceLifetime, WeakHoldersHearTheDeletionAndLoseTheirSlot) {
  TestRef* t = Make("T");
  TestRef* weakHolder = Make("Weak", 1);
  TestRef* owner = Make("Owner", 1);
  weakHolder->weak.insert(t);
  weakHolder->ReplaceReference(0, t);
  owner->ReplaceReference(0, t);
  Log().clear();

  owner->DeleteReference(0);

  EXPECT_EQ(Log(), (Lines{"Weak<-T:deleted", "~T"}));
  EXPECT_EQ(weakHolder->refs[0], nullptr);
}

TEST_F(ReferenceLifetime, OnlyWeakReferencesLeftMeansDeletedAtOnce) {
  TestRef* t = Make("T");
  TestRef* weakHolder = Make("Weak", 1);
  weakHolder->weak.insert(t);
  weakHolder->ReplaceReference(0, t);
  EXPECT_FALSE(Freed("T"));  // nothing asked yet

  t->MaybeAutoDelete();

  EXPECT_TRUE(Freed("T"));
  EXPECT_EQ(weakHolder->refs[0], nullptr);
}

TEST_F(ReferenceLifetime, ReplacingWithoutDelOldKeepsTheOldTarget) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, t);

  a->ReplaceReference(0, nullptr, FALSE);

  EXPECT_FALSE(Freed("T"));
  EXPECT_EQ(t->NumDependents(), 0);
}

struct KeeperCase {
  const char* name;
  std::function<void(TestRef*)> keep;
  std::function<void(TestRef*)> release;
};

class Keepers : public ReferenceLifetime, public ::testing::WithParamInterface<KeeperCase> {};

TEST_P(Keepers, KeepTheTargetUntilReleasedAndAskedAgain) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, t);
  GetParam().keep(t);

  a->DeleteReference(0);
  EXPECT_FALSE(Freed("T"));
  GetParam().release(t);
  EXPECT_FALSE(Freed("T"));
  t->MaybeAutoDelete();

  EXPECT_TRUE(Freed("T"));
}

INSTANTIATE_TEST_SUITE_P(
    Lifetime, Keepers,
    ::testing::Values(KeeperCase{"LockFlag", [](TestRef* t) { t->SetAFlag(A_LOCK_TARGET); },
                                 [](TestRef* t) { t->ClearAFlag(A_LOCK_TARGET); }},
                      KeeperCase{"SceneHold", [](TestRef* t) { t->HoldInScene(); },
                                 [](TestRef* t) { t->ReleaseFromScene(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReferenceLifetime, DeletionCascadesToWhatOnlyTheDeletedObjectHeld) {
  TestRef* leaf = Make("Leaf");
  TestRef* shared = Make("Shared");
  TestRef* mid = Make("Mid", 2);
  TestRef* other = Make("Other", 1);
  TestRef* top = Make("Top", 1);
  mid->ReplaceReference(0, leaf);
  mid->ReplaceReference(1, shared);
  other->ReplaceReference(0, shared);
  top->ReplaceReference(0, mid);

  top->DeleteReference(0);

  EXPECT_TRUE(Freed("Mid"));
  EXPECT_TRUE(Freed("Leaf"));
  EXPECT_FALSE(Freed("Shared"));
  EXPECT_EQ(shared->NumDependents(), 1);
}

TEST_F(ReferenceLifetime, DeleteMeClearsEveryHolder) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 2);
  a->ReplaceReference(0, t);
  a->ReplaceReference(1, t);  // two slots, one dependent
  EXPECT_EQ(t->NumDependents(), 1);
  Log().clear();

  t->DeleteMe();

  EXPECT_EQ(Log(), (Lines{"A<-T:deleted", "~T"}));
  EXPECT_EQ(a->refs[0], nullptr);
  EXPECT_EQ(a->refs[1], nullptr);
}

// Holders whose slots do not simply empty when the host clears one: the
// dying target still leaves every one of them, and one undo puts every
// slot back.
class HolderOfTwoSlots : public TestRef {
 public:
  enum class Clearing { kPlain, kDropsTheOtherSlot, kDropsAllItsReferences, kKeepsTheFirst };
  explicit HolderOfTwoSlots(Clearing how) : TestRef("H", 2), how_(how) {}
  void SetReference(int i, RefTargetHandle t) override {
    if (how_ == Clearing::kKeepsTheFirst && i == 0 && !t) return;
    TestRef::SetReference(i, t);
    // Its own bookkeeping drops more through the host while the first slot
    // is being cleared.
    if (i != 0 || t) return;
    if (how_ == Clearing::kDropsTheOtherSlot && GetReference(1)) ReplaceReference(1, nullptr, FALSE);
    if (how_ == Clearing::kDropsAllItsReferences) DeleteAllRefsFromMe();
  }

 private:
  Clearing how_;
};

class HolderClearing : public RefFixture, public ::testing::WithParamInterface<HolderOfTwoSlots::Clearing> {};

TEST_P(HolderClearing, DeletedTargetLeavesTheHolderAndUndoPutsItsSlotsBack) {
  TestRef* t = Make("T");
  TestRef* owner = Make("Owner", 1);
  auto* h = new HolderOfTwoSlots(GetParam());
  h->weak.insert(t);
  h->ReplaceReference(0, t);
  h->ReplaceReference(1, t);
  owner->ReplaceReference(0, t);
  const bool keepsFirst = GetParam() == HolderOfTwoSlots::Clearing::kKeepsTheFirst;

  theHold.Begin();
  t->DeleteMe();
  theHold.Accept(L"delete");

  EXPECT_EQ(t->NumDependents(), 0);
  EXPECT_EQ(owner->refs[0], nullptr);
  EXPECT_EQ(h->refs[0], keepsFirst ? t : nullptr);
  EXPECT_EQ(h->refs[1], nullptr);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(owner->refs[0], t);
  EXPECT_EQ(h->refs[0], t);
  EXPECT_EQ(h->refs[1], t);
  EXPECT_EQ(t->NumDependents(), 2);

  theHold.Reset();
  h->DeleteMe();
}

INSTANTIATE_TEST_SUITE_P(Holders, HolderClearing,
                         ::testing::Values(HolderOfTwoSlots::Clearing::kPlain,
                                           HolderOfTwoSlots::Clearing::kDropsTheOtherSlot,
                                           HolderOfTwoSlots::Clearing::kDropsAllItsReferences,
                                           HolderOfTwoSlots::Clearing::kKeepsTheFirst));

TEST_F(ReferenceLifetime, HolderThatReferencesTheDyingTargetAgainIsClearedToo) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* stubborn = Make("Stubborn", 1);
  a->ReplaceReference(0, t);
  // While T tells its holders it goes, one of them makes another take it.
  a->onMessage = [&](TestRef*, ReferenceTarget* from, RefMessage m, PartID&) {
    if (m == REFMSG_TARGET_DELETED) stubborn->ReplaceReference(0, from);
  };

  t->DeleteMe();

  EXPECT_TRUE(Freed("T"));
  EXPECT_EQ(a->refs[0], nullptr);
  EXPECT_EQ(stubborn->refs[0], nullptr);
}

TEST_F(ReferenceLifetime, HolderThatHandsTheDyingTargetOverIsClearedWithTheNewHolder) {
  TestRef* t = Make("T", 1);
  TestRef* leaf = Make("Leaf");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  TestRef* heir = Make("Heir", 2);
  t->ReplaceReference(0, leaf);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  // The heir also watches T's leaf without keeping it: it hears the leaf go
  // once T lets go of its own references.
  heir->weak.insert(leaf);
  heir->ReplaceReference(1, leaf);
  // While T tells its holders it goes, one lets go of it and another takes
  // it up: as many holders as before, one of them new.
  a->onMessage = [&](TestRef*, ReferenceTarget* from, RefMessage m, PartID&) {
    if (m != REFMSG_TARGET_DELETED) return;
    a->ReplaceReference(0, nullptr);
    heir->ReplaceReference(0, from);
  };
  ReferenceTarget* heldWhenLeafWent = t;
  heir->onMessage = [&](TestRef* self, ReferenceTarget* from, RefMessage m, PartID&) {
    if (m == REFMSG_TARGET_DELETED && from == leaf) heldWhenLeafWent = self->refs[0];
  };

  t->DeleteMe();

  EXPECT_TRUE(Freed("T"));
  EXPECT_TRUE(Freed("Leaf"));
  EXPECT_EQ(a->refs[0], nullptr);
  EXPECT_EQ(b->refs[0], nullptr);
  EXPECT_EQ(heir->refs[0], nullptr);
  // Every holder of T, the new one too, lets go before T lets go of its own.
  EXPECT_EQ(heldWhenLeafWent, nullptr);
}

// A target with a single holder is told and cleared without a table of
// its dependents: whatever that holder does on hearing it go, every holder
// the target has then lets go of it, and the holder's link outlives the
// message even when the holder drops it.
enum class LoneHolderReply { kNothing, kLetsGo, kHandsOver, kSharesIt, kDeletesItself };

class LoneHolder : public RefFixture, public ::testing::WithParamInterface<LoneHolderReply> {};

TEST_P(LoneHolder, EveryHolderLetsGoOfTheDeletedTarget) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 2);
  TestRef* other = Make("Other", 1);
  const AnimHandle aHandle = Animatable::GetHandleByAnim(a);
  a->ReplaceReference(0, t);
  a->ReplaceReference(1, t);
  a->onMessage = [&](TestRef* self, ReferenceTarget* from, RefMessage m, PartID&) {
    if (m != REFMSG_TARGET_DELETED || from != t) return;
    switch (GetParam()) {
      case LoneHolderReply::kNothing:
        break;
      case LoneHolderReply::kLetsGo:
        self->DeleteAllRefsFromMe();
        break;
      case LoneHolderReply::kHandsOver:
        self->DeleteAllRefsFromMe();
        other->ReplaceReference(0, from);
        break;
      case LoneHolderReply::kSharesIt:
        other->ReplaceReference(0, from);
        break;
      case LoneHolderReply::kDeletesItself:
        self->DeleteMe();
        break;
    }
  };

  t->DeleteMe();

  EXPECT_TRUE(Freed("T"));
  EXPECT_EQ(other->refs[0], nullptr);
  if (GetParam() == LoneHolderReply::kDeletesItself) {
    EXPECT_EQ(Animatable::GetAnimByHandle(aHandle), nullptr);
  } else {
    EXPECT_EQ(a->refs[0], nullptr);
    EXPECT_EQ(a->refs[1], nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, LoneHolder,
                         ::testing::Values(LoneHolderReply::kNothing, LoneHolderReply::kLetsGo,
                                           LoneHolderReply::kHandsOver, LoneHolderReply::kSharesIt,
                                           LoneHolderReply::kDeletesItself));

// A target with two holders is told and cleared without a table of its
// dependents either: both hear it go, newest holder first, and whatever
// the first to hear does (to itself or to the other holder), every holder
// the target has then lets go of it.
enum class PairReply { kNothing, kLetsGo, kHandsOver, kSharesIt, kDeletesItself, kDeletesTheOther, kOtherLetsGo };

class PairOfHolders : public RefFixture, public ::testing::WithParamInterface<PairReply> {};

TEST_P(PairOfHolders, BothHearItAndEveryHolderLetsGo) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 2);
  TestRef* b = Make("B", 1);
  TestRef* outsider = Make("Outsider", 1);
  const AnimHandle aHandle = Animatable::GetHandleByAnim(a);
  const AnimHandle bHandle = Animatable::GetHandleByAnim(b);
  a->ReplaceReference(0, t);
  a->ReplaceReference(1, t);
  b->ReplaceReference(0, t);
  // B took T last: it is first in T's list and hears first.
  b->onMessage = [&](TestRef* self, ReferenceTarget* from, RefMessage m, PartID&) {
    if (m != REFMSG_TARGET_DELETED || from != t) return;
    switch (GetParam()) {
      case PairReply::kNothing:
        break;
      case PairReply::kLetsGo:
        self->DeleteAllRefsFromMe();
        break;
      case PairReply::kHandsOver:
        self->DeleteAllRefsFromMe();
        outsider->ReplaceReference(0, from);
        break;
      case PairReply::kSharesIt:
        outsider->ReplaceReference(0, from);
        break;
      case PairReply::kDeletesItself:
        self->DeleteMe();
        break;
      case PairReply::kDeletesTheOther:
        a->DeleteMe();
        break;
      case PairReply::kOtherLetsGo:
        a->DeleteAllRefsFromMe();
        break;
    }
  };
  Log().clear();

  t->DeleteMe();

  EXPECT_TRUE(Freed("T"));
  EXPECT_EQ(outsider->refs[0], nullptr);
  if (auto* liveA = static_cast<TestRef*>(Animatable::GetAnimByHandle(aHandle))) {
    EXPECT_EQ(liveA->refs[0], nullptr);
    EXPECT_EQ(liveA->refs[1], nullptr);
  }
  if (auto* liveB = static_cast<TestRef*>(Animatable::GetAnimByHandle(bHandle))) {
    EXPECT_EQ(liveB->refs[0], nullptr);
  }
  ASSERT_GE(Log().size(), 1u);
  EXPECT_EQ(Log()[0], "B<-T:deleted");
  // A hears it too unless B's reply took A away from T before A's turn.
  const bool aStillHeld = GetParam() != PairReply::kDeletesTheOther && GetParam() != PairReply::kOtherLetsGo;
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "A<-T:deleted"), aStillHeld ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, PairOfHolders,
                         ::testing::Values(PairReply::kNothing, PairReply::kLetsGo, PairReply::kHandsOver,
                                           PairReply::kSharesIt, PairReply::kDeletesItself,
                                           PairReply::kDeletesTheOther, PairReply::kOtherLetsGo));

TEST_F(ReferenceLifetime, TargetFreedBehindTheHostsBackLeavesNoSlotPointingAtIt) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, t);

  t->DeleteThis();

  EXPECT_EQ(a->refs[0], nullptr);
  a->ReplaceReference(0, Make("U"));  // the graph is still sound
  EXPECT_EQ(a->refs[0]->NumDependents(), 1);
}

TEST_F(ReferenceLifetime, MakerThatDoesNotClearItsSlotsStillReleasesItsTargets) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->clearRefsInDestructor = false;
  a->ReplaceReference(0, t);

  a->DeleteThis();

  EXPECT_TRUE(Freed("T"));
}

TEST_F(ReferenceLifetime, DeletionUnderHoldIsKeptForUndoAndRedo) {
  TestRef* leaf = Make("Leaf");
  TestRef* t = Make("T", 1);
  TestRef* weakHolder = Make("Weak", 1);
  TestRef* a = Make("A", 1);
  t->ReplaceReference(0, leaf);
  weakHolder->weak.insert(t);
  weakHolder->ReplaceReference(0, t);
  a->ReplaceReference(0, t);
  AnimHandle th = t->GetHandle();
  AnimHandle lh = leaf->GetHandle();

  theHold.Begin();
  a->DeleteReference(0);
  theHold.Accept(L"Drop");

  // Out of the scene, but not freed: the undo entry keeps both.
  EXPECT_FALSE(Freed("T"));
  EXPECT_FALSE(Freed("Leaf"));
  EXPECT_EQ(Animatable::GetAnimByHandle(th), nullptr);
  EXPECT_EQ(weakHolder->refs[0], nullptr);
  EXPECT_EQ(t->refs[0], nullptr);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(a->refs[0], t);
  EXPECT_EQ(weakHolder->refs[0], t);
  EXPECT_EQ(t->refs[0], leaf);
  EXPECT_TRUE(Alive(t, th));
  EXPECT_TRUE(Alive(leaf, lh));
  EXPECT_EQ(t->NumDependents(), 2);
  EXPECT_EQ(leaf->NumDependents(), 1);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(a->refs[0], nullptr);
  EXPECT_EQ(weakHolder->refs[0], nullptr);
  EXPECT_EQ(Animatable::GetAnimByHandle(th), nullptr);
  EXPECT_FALSE(Freed("T"));

  theHold.ClearBuffer();
  EXPECT_TRUE(Freed("T"));
  EXPECT_TRUE(Freed("Leaf"));
}

// An undo entry keeps the object a slot let go of under a hold; the last
// real holder lets go of it later outside any hold. The deletion cannot be
// undone, but the earlier entry's undo puts the object back in its slot:
// it must come back with its own references, and go with what only it held
// once the entry goes.
class ObjectDeletedOutsideTheHold : public ReferenceLifetime {
 protected:
  // T (holding Leaf) held by A and B; A lets go of it under a hold, then
  // B outside any hold.
  void SetUp() override {
    ReferenceLifetime::SetUp();
    leaf = Make("Leaf");
    t = Make("T", 1);
    a = Make("A", 1);
    TestRef* b = Make("B", 1);
    t->ReplaceReference(0, leaf);
    a->ReplaceReference(0, t);
    b->ReplaceReference(0, t);
    th = t->GetHandle();
    theHold.Begin();
    a->DeleteReference(0);
    theHold.Accept(L"Drop");
    b->DeleteReference(0);
  }
  TestRef* leaf = nullptr;
  TestRef* t = nullptr;
  TestRef* a = nullptr;
  AnimHandle th = 0;
};

TEST_F(ObjectDeletedOutsideTheHold, ComesBackWholeThroughAnEarlierEntry) {
  EXPECT_EQ(Animatable::GetAnimByHandle(th), nullptr);
  EXPECT_FALSE(Freed("T"));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Alive(t, th));
  EXPECT_EQ(a->refs[0], t);
  EXPECT_EQ(t->refs[0], leaf);
  EXPECT_EQ(leaf->NumDependents(), 1);

  ASSERT_TRUE(theHold.Redo());
  theHold.ClearBuffer();
  EXPECT_TRUE(Freed("T"));
  EXPECT_TRUE(Freed("Leaf"));
}

TEST_F(ObjectDeletedOutsideTheHold, GoesWithWhatOnlyItHeldWhenTheEntryGoes) {
  theHold.ClearBuffer();

  EXPECT_TRUE(Freed("T"));
  EXPECT_TRUE(Freed("Leaf"));
}

TEST_F(ReferenceLifetime, UndoneDeletionStaysWhenTheEntryIsDropped) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, t);
  theHold.Begin();
  a->DeleteReference(0);
  theHold.Accept(L"Drop");
  ASSERT_TRUE(theHold.Undo());

  theHold.ClearBuffer();

  EXPECT_FALSE(Freed("T"));
  EXPECT_EQ(a->refs[0], t);
}

TEST_F(ReferenceLifetime, UndoneNewReferenceFreesItsTargetWhenTheRedoIsDiscarded) {
  TestRef* a = Make("A", 1);
  TestRef* fresh = Make("Fresh");
  AnimHandle fh = fresh->GetHandle();
  theHold.Begin();
  a->ReplaceReference(0, fresh);
  theHold.Accept(L"Assign");

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(a->refs[0], nullptr);
  EXPECT_EQ(Animatable::GetAnimByHandle(fh), nullptr);  // out of the scene
  EXPECT_FALSE(Freed("Fresh"));                       // the redo still needs it
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(Alive(fresh, fh));
  ASSERT_TRUE(theHold.Undo());

  // A new edit discards the redo history.
  theHold.Begin();
  a->ReplaceReference(0, Make("Other"));
  theHold.Accept(L"Other");

  EXPECT_TRUE(Freed("Fresh"));
}

TEST_F(ReferenceLifetime, ReplaceReferenceUnderHoldUndoesInReverseOrder) {
  TestRef* x = Make("X");
  TestRef* y = Make("Y");
  TestRef* z = Make("Z");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, x);
  x->HoldInScene();  // keep X around to watch its dependents

  theHold.Begin();
  a->ReplaceReference(0, y);
  a->ReplaceReference(0, z);
  theHold.Accept(L"Two");
  EXPECT_EQ(x->NumDependents(), 0);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(a->refs[0], x);
  EXPECT_EQ(x->NumDependents(), 1);
  EXPECT_EQ(y->NumDependents(), 0);
  EXPECT_EQ(z->NumDependents(), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(a->refs[0], z);
  EXPECT_EQ(z->NumDependents(), 1);
}

// How a host class's own undo record keeps an object it takes out of the
// scene (a node whose creation is undone): pinned, parked with its
// references, brought back by redo, freed with what only it held when the
// record goes.
class CreationRecord : public RestoreObj {
 public:
  explicit CreationRecord(TestRef* obj) : obj_(obj) { host::PinAnim(obj_); }
  ~CreationRecord() override { host::UnpinAnim(obj_); }
  void Restore(int) override {
    obj_->ReleaseFromScene();
    host::ParkAnim(obj_);
  }
  void Redo() override {
    host::ReviveAnim(obj_);
    obj_->HoldInScene();
  }

 private:
  TestRef* obj_;
};

TEST_F(ReferenceLifetime, ParkedObjectKeepsItsReferencesUntilTheRecordGoes) {
  TestRef* child = Make("Child");
  theHold.Begin();
  TestRef* made = Make("Made", 1);
  made->HoldInScene();
  theHold.Put(new CreationRecord(made));
  made->ReplaceReference(0, child);
  theHold.Accept(L"Create");
  AnimHandle mh = made->GetHandle();

  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(host::IsAnimDeleted(made));
  EXPECT_EQ(Animatable::GetAnimByHandle(mh), nullptr);
  EXPECT_FALSE(Freed("Made"));
  EXPECT_FALSE(Freed("Child"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(Alive(made, mh));
  EXPECT_EQ(made->refs[0], child);
  ASSERT_TRUE(theHold.Undo());

  theHold.ClearBuffer();

  EXPECT_TRUE(Freed("Made"));
  EXPECT_TRUE(Freed("Child"));
}

TEST_F(ReferenceLifetime, CancelledHoldPutsReferencesBack) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, t);

  theHold.Begin();
  a->DeleteReference(0);
  theHold.Cancel();

  EXPECT_EQ(a->refs[0], t);
  EXPECT_FALSE(Freed("T"));
  EXPECT_EQ(t->NumDependents(), 1);
}

TEST_F(ReferenceLifetime, SlotTheMakerIgnoresLeavesTheGraphUntouched) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);

  EXPECT_EQ(a->ReplaceReference(5, t), REF_FAIL);
  EXPECT_EQ(a->ReplaceReference(-1, t), REF_FAIL);

  EXPECT_EQ(t->NumDependents(), 0);
}

// The answer is what the slot holds once the old target's deletion is
// over: a weak holder that hears of it may move the slot on meanwhile.
TEST_F(ReferenceLifetime, ReplaceAnswersWhatTheSlotHoldsAfterTheOldTargetsDeletion) {
  TestRef* old = Make("Old");
  TestRef* wanted = Make("Wanted");
  TestRef* elsewhere = Make("Elsewhere");
  TestRef* keeper = Make("Keeper", 1);
  TestRef* a = Make("A", 1);
  TestRef* weakHolder = Make("Weak", 1);
  keeper->ReplaceReference(0, elsewhere);
  weakHolder->weak.insert(old);
  weakHolder->ReplaceReference(0, old);
  a->ReplaceReference(0, old);
  weakHolder->onMessage = [&](TestRef*, ReferenceTarget* from, RefMessage message, PartID&) {
    if (from == old && message == REFMSG_TARGET_DELETED) a->ReplaceReference(0, elsewhere, FALSE);
  };

  EXPECT_EQ(a->ReplaceReference(0, wanted), REF_FAIL);

  EXPECT_TRUE(Freed("Old"));
  EXPECT_EQ(a->refs[0], elsewhere);
  EXPECT_EQ(wanted->NumDependents(), 0);
  EXPECT_EQ(elsewhere->NumDependents(), 2);
}

}  // namespace
}  // namespace reftest
