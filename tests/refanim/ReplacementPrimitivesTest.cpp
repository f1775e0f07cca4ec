// Moving every reference from one animatable to another: which makers
// follow (each decides for its own slots), what the new animatable tells
// its dependents, when the old one goes, and that a failure in the middle
// leaves neither the replacing-anim flag nor a lock behind.
#include "CustAttrib.h"
#include "DerivedObject.h"
#include "DependentIterator.h"
#include "Modifier.h"
#include "RefAnimTestSupport.h"

namespace {

using refanimtest::RecordingMaker;
using refanimtest::RefAnimFixture;

// Fixture for the replacement primitives. Each holder is a RecordingMaker, so a test can see where
// its slot points afterwards and which messages it heard.
class ReplacementTest : public RefAnimFixture {
 protected:
  // A pinned one-slot maker referring to target, making it one of target's dependents.
  RecordingMaker* NewUser(ReferenceTarget* target) {
    auto* user = Keep(new RecordingMaker(1));
    user->ReplaceReference(0, target);
    return user;
  }
  // Keeps only the messages, in the order they were heard, and drops the part ids.
  static std::vector<RefMessage> Messages(const RecordingMaker* m) {
    std::vector<RefMessage> out;
    for (const auto& [message, part] : m->heard) out.push_back(message);
    return out;
  }
  // Also true when nothing was heard at all.
  static bool AllParts(const RecordingMaker* m, PartID part) {
    for (const auto& entry : m->heard)
      if (entry.second != part) return false;
    return true;
  }
};

// During a load, with a replacement in progress, both users move to newCtrl. The MODIFIED record
// refuses the transfer, as in the transfer cases, so it stays on oldCtrl and keeps it alive.
TEST_F(ReplacementTest, TransferDuringALoadLeavesTheModifiedRecordOnItsOldController) {
  Control* oldCtrl = NewFloat(1.0f);
  Control* newCtrl = Keep(NewFloat(2.0f));
  RecordingMaker* a = NewUser(oldCtrl);
  RecordingMaker* b = NewUser(oldCtrl);
  RefAnim* record = NewRecordOf(oldCtrl);
  record->SetFlags(REFANIM_MODIFIED);
  AnimHandle oldHandle = oldCtrl->GetHandle();

  SetOperationPhase(VT_PHASE_LOAD);
  {
    // The scope marks a replacement as running for this block only; IsReplacingAnim reads 0 again
    // after it.
    ReplacingAnimScope replacing;
    record->TransferAnim(oldCtrl, newCtrl);
  }
  EXPECT_EQ(a->GetReference(0), newCtrl);
  EXPECT_EQ(b->GetReference(0), newCtrl);
  EXPECT_EQ(record->GetAnim(), oldCtrl);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), oldCtrl);
  EXPECT_FALSE(oldCtrl->TestAFlag(A_LOCK_TARGET));
  EXPECT_EQ(IsReplacingAnim(), 0);
}

// Outside a load the record's slot refuses to move, and with no override the record does not keep
// oldCtrl alive. Once the user has moved, nothing real holds oldCtrl, so it is deleted.
TEST_F(ReplacementTest, TransferDeletesTheOldAnimatableWhenNothingHoldsIt) {
  Control* oldCtrl = NewFloat();
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* user = NewUser(oldCtrl);
  RefAnim* record = NewRecordOf(oldCtrl);  // no override: a weak holder
  AnimHandle oldHandle = oldCtrl->GetHandle();
  record->TransferAnim(oldCtrl, newCtrl);
  EXPECT_EQ(user->GetReference(0), newCtrl);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), nullptr);
  EXPECT_EQ(record->GetAnim(), nullptr);  // outside a load the record keeps its slot, which the deletion cleared
}

// The record holds neither controller, yet TransferAnim still makes newCtrl tell its dependents:
// first a structure change, then a change. Both messages carry the part id checked below.
TEST_F(ReplacementTest, NewAnimatableAnnouncesStructureThenChangeForAllTime) {
  Control* oldCtrl = Keep(NewFloat());
  Control* newCtrl = Keep(NewFloat());
  NewUser(oldCtrl);
  RecordingMaker* listener = NewUser(newCtrl);
  RefAnim* record = NewRecord();
  record->TransferAnim(oldCtrl, newCtrl);
  EXPECT_EQ(Messages(listener), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
  EXPECT_TRUE(AllParts(listener, 0x800037FF));
}

// The maker passed as parent keeps its reference to oldCtrl, while every other holder moves.
TEST_F(ReplacementTest, RecursiveReplaceWithParentLeavesTheParentsReference) {
  Control* oldCtrl = Keep(NewFloat());
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* parent = NewUser(oldCtrl);
  RecordingMaker* other = NewUser(oldCtrl);
  RecordingMaker* listener = NewUser(newCtrl);
  RefAnim* record = NewRecord();
  record->ReplaceAnimRecursive(oldCtrl, newCtrl, parent);
  EXPECT_EQ(parent->GetReference(0), oldCtrl);
  EXPECT_EQ(other->GetReference(0), newCtrl);
  EXPECT_EQ(Messages(listener), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

// The only holders besides the parent refuse the transfer. Since nothing moved, newCtrl sends no
// messages.
TEST_F(ReplacementTest, RecursiveReplaceSendsNothingWhenNoReferenceMoved) {
  Control* oldCtrl = Keep(NewFloat());
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* parent = NewUser(oldCtrl);
  RecordingMaker* refusing = NewUser(oldCtrl);
  refusing->canTransfer = FALSE;
  RecordingMaker* listener = NewUser(newCtrl);
  RefAnim* record = NewRecord();
  record->ReplaceAnimRecursive(oldCtrl, newCtrl, parent);
  EXPECT_EQ(refusing->GetReference(0), oldCtrl);
  EXPECT_TRUE(listener->heard.empty());
}

// The usual part under a replaced controller: only the part above holds
// it. Nothing moves, nothing is told, and the part stays with its holder.
TEST_F(ReplacementTest, RecursiveReplaceHeldByTheParentAloneLeavesEverythingInPlace) {
  Control* oldCtrl = NewFloat();
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* parent = NewUser(oldCtrl);
  RecordingMaker* listener = NewUser(newCtrl);
  const AnimHandle oldHandle = oldCtrl->GetHandle();
  RefAnim* record = NewRecord();
  record->ReplaceAnimRecursive(oldCtrl, newCtrl, parent);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), oldCtrl);
  EXPECT_EQ(parent->GetReference(0), oldCtrl);
  // oldCtrl is not deleted and still has exactly its one dependent, the parent.
  EXPECT_EQ(oldCtrl->NumDependents(), 1);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_FALSE(oldCtrl->TestAFlag(A_LOCK_TARGET));
}

// A maker that keeps itself out of dependency enumerations (as the
// plug-in's own record owners do).
class HiddenMaker : public RecordingMaker {
 public:
  // Returning 0 offers no dependents, so an enumeration of the target's dependents never reaches
  // this maker.
  int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }
};

// Lists the makers in the order DependentIterator yields them.
std::vector<ReferenceMaker*> DependentsOf(ReferenceTarget* target) {
  std::vector<ReferenceMaker*> out;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) out.push_back(maker);
  return out;
}

// Every maker holding the old animatable follows in the order the host's
// enumeration offers them, also one reached through another holder first;
// one that keeps itself out of the enumeration stays.
TEST_F(ReplacementTest, RecursiveReplaceMovesEachOfferedHolderInTheEnumerationsOrder) {
  Control* oldCtrl = Keep(NewFloat());
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* parent = NewUser(oldCtrl);
  auto* hidden = Keep(new HiddenMaker);
  hidden->ReplaceReference(0, oldCtrl);
  // The host offers a target's dependents newest first: first, second,
  // third. The third holds the first holder too, so the enumeration offers
  // it through the first, before the second.
  auto* first = Keep(new RecordingMaker(1));
  auto* third = Keep(new RecordingMaker(2));
  third->ReplaceReference(0, oldCtrl);
  third->ReplaceReference(1, first);
  RecordingMaker* second = NewUser(oldCtrl);
  first->ReplaceReference(0, oldCtrl);
  RefAnim* record = NewRecord();
  // first, second and third all move; parent stays because it was passed in, and hidden stays
  // because it is never offered. third's second slot, which holds first, is not touched.
  record->ReplaceAnimRecursive(oldCtrl, newCtrl, parent);
  EXPECT_EQ(parent->GetReference(0), oldCtrl);
  EXPECT_EQ(first->GetReference(0), newCtrl);
  EXPECT_EQ(second->GetReference(0), newCtrl);
  EXPECT_EQ(third->GetReference(0), newCtrl);
  EXPECT_EQ(third->GetReference(1), first);
  EXPECT_EQ(hidden->GetReference(0), oldCtrl);
  // Moved first, third, second; each new holder is offered first.
  EXPECT_EQ(DependentsOf(newCtrl), (std::vector<ReferenceMaker*>{second, third, first}));
}

// ReplaceAnim also pairs the sub-anims of the two PRS controllers, so a holder of the old position
// controller moves to the new position controller.
TEST_F(ReplacementTest, ReplaceAnimCarriesMatchingSubAnimsAlong) {
  // Two position/rotation/scale controllers: the users of the old one's
  // position part follow to the new one's position part.
  auto* oldPrs = static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID));
  auto* newPrs = Keep(static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)));
  RecordingMaker* prsUser = NewUser(oldPrs);
  RecordingMaker* positionUser = NewUser(oldPrs->GetPositionController());
  RefAnim* record = NewRecord();
  record->ReplaceAnim(oldPrs, newPrs);
  EXPECT_EQ(prsUser->GetReference(0), newPrs);
  EXPECT_EQ(positionUser->GetReference(0), newPrs->GetPositionController());
  // Its two dependents are newPrs itself and positionUser.
  EXPECT_EQ(newPrs->GetPositionController()->NumDependents(), 2);
}

// One user refuses to move, so oldCtrl still has a holder and is not deleted. The lock flag is
// cleared anyway.
TEST_F(ReplacementTest, OldAnimatableWithUsersLeftIsNotDeleted) {
  Control* oldCtrl = NewFloat();
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* refusing = NewUser(oldCtrl);
  refusing->canTransfer = FALSE;
  NewUser(oldCtrl);
  AnimHandle oldHandle = oldCtrl->GetHandle();
  RefAnim* record = NewRecord();
  record->ReplaceAnim(oldCtrl, newCtrl);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), oldCtrl);
  EXPECT_EQ(refusing->GetReference(0), oldCtrl);
  EXPECT_FALSE(oldCtrl->TestAFlag(A_LOCK_TARGET));
}

// Users of the found modifier move to the recorded one, but the derived object still lists the
// found modifier at index 0. Updating the stack entry is left to the caller.
TEST_F(ReplacementTest, ReplaceAnimAndSubsLeavesTheStackEntryToTheCaller) {
  auto* found = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
  auto* recorded = Keep(static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
  IDerivedObject* stack = Keep(CreateDerivedObject(box));
  stack->AddModifier(found, nullptr, 0);
  RecordingMaker* user = NewUser(found);
  RecordingMaker* listener = NewUser(recorded);
  RefAnim* record = NewRecord();
  record->ReplaceAnimAndSubs(found, recorded);
  EXPECT_EQ(user->GetReference(0), recorded);
  EXPECT_EQ(stack->GetModifier(0), found);
  EXPECT_EQ(Messages(listener), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

// The maker's slot 0 receives newCtrl. oldCtrl had no other holder and was not passed to Keep, so
// it is deleted. The listener on newCtrl hears the structure change followed by the change.
TEST_F(ReplacementTest, ReplaceRefAndNotifyPutsTheTargetInTheSlot) {
  Control* oldCtrl = NewFloat();
  Control* newCtrl = Keep(NewFloat());
  RecordingMaker* maker = NewUser(oldCtrl);
  RecordingMaker* listener = NewUser(newCtrl);
  AnimHandle oldHandle = oldCtrl->GetHandle();
  NewRecord()->ReplaceRefAndNotify(maker, newCtrl, 0);
  EXPECT_EQ(maker->GetReference(0), newCtrl);
  EXPECT_EQ(Animatable::GetAnimByHandle(oldHandle), nullptr);
  EXPECT_EQ(Messages(listener), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

// Afterwards newCtrl carries the old controller's attribute "Kept" and nothing else; its own
// "Dropped" is gone. The user has also moved to newCtrl.
TEST_F(ReplacementTest, KeepingCustomAttributesSwapsThemBeforeTheReplacement) {
  Control* oldCtrl = Keep(NewFloat());
  Control* newCtrl = Keep(NewFloat());
  host::ConfigurableClassSpec spec;
  spec.superClassID = CUST_ATTRIB_CLASS_ID;
  spec.classID = Class_ID(0x7e5ad001, 1);
  spec.className = L"Kept";
  auto* kept = static_cast<CustAttrib*>(NewConfigurable(spec));
  spec.classID = Class_ID(0x7e5ad002, 1);
  spec.className = L"Dropped";
  auto* dropped = static_cast<CustAttrib*>(NewConfigurable(spec));
  oldCtrl->AllocCustAttribContainer();
  oldCtrl->GetCustAttribContainer()->AppendCustAttrib(kept);
  newCtrl->AllocCustAttribContainer();
  newCtrl->GetCustAttribContainer()->AppendCustAttrib(dropped);
  RecordingMaker* user = NewUser(oldCtrl);
  NewRecord()->ReplaceAnimKeepCustAttribs(oldCtrl, newCtrl);
  ICustAttribContainer* container = newCtrl->GetCustAttribContainer();
  ASSERT_EQ(container->GetNumCustAttribs(), 1);
  EXPECT_EQ(container->GetCustAttrib(0), kept);
  EXPECT_EQ(user->GetReference(0), newCtrl);
}

// During a load, SetAnim on a LOCDEP record takes the outside user along to the merged controller,
// puts merged in the record's own slot, and leaves the replacing flag at 0.
TEST_F(ReplacementTest, LocationDependentRecordCarriesOutsideUsersToTheMergedController) {
  Control* recorded = NewFloat();
  Control* merged = Keep(NewFloat());
  RecordingMaker* outside = NewUser(recorded);
  RefAnim* record = NewRecordOf(recorded);
  record->SetFlags(REFANIM_LOCDEP);
  SetOperationPhase(VT_PHASE_LOAD);
  record->SetAnim(merged);
  EXPECT_EQ(outside->GetReference(0), merged);
  EXPECT_EQ(record->GetAnim(), merged);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_SET_ANIM);
  EXPECT_EQ(IsReplacingAnim(), 0);
}

// The user's transfer query throws partway through OverrideLocDep. The exception still reaches the
// caller, and the replacing flag and the lock on the recorded controller must both be cleared.
TEST_F(ReplacementTest, FailureDuringTheMoveClearsTheFlagAndTheLock) {
  Control* recorded = Keep(NewFloat());
  Control* merged = Keep(NewFloat());
  RecordingMaker* failing = NewUser(recorded);
  failing->throwOnTransfer = true;
  RefAnim* record = NewRecordOf(recorded);
  record->SetFlags(REFANIM_LOCDEP);
  SetOperationPhase(VT_PHASE_LOAD);
  EXPECT_THROW(record->OverrideLocDep(merged), MAXException);
  EXPECT_EQ(IsReplacingAnim(), 0);
  EXPECT_FALSE(recorded->TestAFlag(A_LOCK_TARGET));
  // The record is usable afterwards: a later transfer by a modified record
  // is not refused because of a flag left over.
  failing->throwOnTransfer = false;
  record->SetFlags(REFANIM_MODIFIED);
  EXPECT_TRUE(record->CanTransferReference(0));
}

// Runs outside a load. OverrideLocDep does nothing without REFANIM_LOCDEP, or when the new
// controller is of another class (point3 instead of float). Only a same-class controller with the
// flag set moves the outside user and is noted as the last operation.
TEST_F(ReplacementTest, LocDepMoveIsSkippedForAnotherClassOrWithoutTheFlag) {
  Control* recorded = Keep(NewFloat());
  Control* otherClass = Keep(NewPoint3());
  Control* merged = Keep(NewFloat());
  RecordingMaker* outside = NewUser(recorded);
  RefAnim* record = NewRecordOf(recorded);
  record->OverrideLocDep(merged);  // no LocDep flag
  EXPECT_EQ(outside->GetReference(0), recorded);
  record->SetFlags(REFANIM_LOCDEP);
  record->OverrideLocDep(otherClass);
  EXPECT_EQ(outside->GetReference(0), recorded);
  EXPECT_NE(record->GetLastOperation(), REFANIM_OP_OVERRIDE_LOCDEP);
  record->OverrideLocDep(merged);
  EXPECT_EQ(outside->GetReference(0), merged);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_LOCDEP);
}

}  // namespace
