// Walking and moving dependents: the iterator's order, the transitive
// enumeration, and the transfer of references to a new target.
#include <gtest/gtest.h>

#include "RefTestObjects.h"

namespace reftest {
namespace {

using Lines = std::vector<std::string>;

// The fixture adds nothing to RefFixture; the tests below use it directly, and Enumeration derives
// from it.
class Dependents : public RefFixture {};

// Returns the names of the dependents in the order the iterator hands them out.
std::vector<std::string> Iterate(ReferenceTarget* t) {
  std::vector<std::string> names;
  DependentIterator it(t);
  while (ReferenceMaker* m = it.Next()) names.push_back(NameOf(dynamic_cast<ReferenceTarget*>(m)));
  return names;
}

TEST_F(Dependents, IteratorGivesNewestFirstAndSkipsMakersThatLeft) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  TestRef* c = Make("C", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  c->ReplaceReference(0, t);
  // A, B and C referenced T in that order, and the newest comes first.
  EXPECT_EQ(Iterate(t), (Lines{"C", "B", "A"}));

  DependentIterator it(t);
  EXPECT_EQ(it.Next(), c);
  // B leaves while the walk is under way, so the next call skips it and returns A.
  b->DeleteReference(0);
  EXPECT_EQ(it.Next(), a);
  EXPECT_EQ(it.Next(), nullptr);

  a->ReplaceReference(0, nullptr);
  a->ReplaceReference(0, t);  // referencing again makes it the newest
  EXPECT_EQ(Iterate(t), (Lines{"A", "C"}));
}

// More dependents than the iterator keeps in place: the snapshot is the
// list at construction, makers that leave are skipped (their links stay
// readable until the walk ends), newcomers wait for a Reset.
TEST_F(Dependents, IteratorOverALongListSkipsLeaversAndResetTakesTheListAgain) {
  TestRef* t = Make("T");
  std::vector<TestRef*> makers;
  for (int i = 0; i < 10; ++i) {
    makers.push_back(Make("M" + std::to_string(i), 1));
    makers.back()->ReplaceReference(0, t);
  }
  TestRef* late = Make("Late", 1);
  DependentIterator it(t);
  // The walk starts at M9, the newest of the ten makers.
  EXPECT_EQ(it.Next(), makers[9]);
  makers[9]->DeleteReference(0);  // already passed
  makers[5]->DeleteReference(0);
  // M5 and M0 leave before their turn, and Late joins after the iterator was built, so none of
  // these three is in the first walk.
  makers[0]->DeleteReference(0);
  late->ReplaceReference(0, t);
  Lines seen;
  while (ReferenceMaker* m = it.Next()) seen.push_back(NameOf(dynamic_cast<ReferenceTarget*>(m)));
  EXPECT_EQ(seen, (Lines{"M8", "M7", "M6", "M4", "M3", "M2", "M1"}));

  // Reset takes the list again, so Late, now the newest, comes first and the makers that left are
  // gone.
  it.Reset();
  seen.clear();
  while (ReferenceMaker* m = it.Next()) seen.push_back(NameOf(dynamic_cast<ReferenceTarget*>(m)));
  EXPECT_EQ(seen, (Lines{"Late", "M8", "M7", "M6", "M4", "M3", "M2", "M1"}));
}

// Records every maker it is given; answer returns continue, skip or halt, and continue is the
// default.
class Collect : public DependentEnumProc {
 public:
  std::function<int(ReferenceMaker*)> answer;
  Lines seen;
  int proc(ReferenceMaker* m) override {
    seen.push_back(NameOf(dynamic_cast<ReferenceTarget*>(m)));
    return answer ? answer(m) : DEP_ENUM_CONTINUE;
  }
};

// A class that keeps itself (and what depends on it) out of upward walks.
class HiddenRef : public TestRef {
 public:
  using TestRef::TestRef;
  // Returns 0 without calling the procedure, so neither H nor Above, which is reached only through
  // H, appears in the walk.
  int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }
};

class Enumeration : public Dependents {
 protected:
  // T <- A <- C, T <- B <- C (a diamond), B <- D.
  void SetUp() override {
    Dependents::SetUp();
    t = Make("T");
    a = Make("A", 1);
    b = Make("B", 1);
    c = Make("C", 2);
    d = Make("D", 1);
    a->ReplaceReference(0, t);
    b->ReplaceReference(0, t);
    c->ReplaceReference(0, a);
    c->ReplaceReference(1, b);
    d->ReplaceReference(0, b);
  }
  TestRef *t, *a, *b, *c, *d;
};

TEST_F(Enumeration, VisitsTheTargetFirstThenEachDependentOnce) {
  Collect walk;
  EXPECT_EQ(t->DoEnumDependents(&walk), 0);
  // T comes first, then B, the newest dependent, then B's dependents, newest first (D, then C),
  // then A, whose dependent C has already been visited.
  EXPECT_EQ(walk.seen, (Lines{"T", "B", "D", "C", "A"}));
}

TEST_F(Enumeration, SkipDoesNotGoFurtherUpThatMaker) {
  Collect walk;
  // B is still recorded, but D and C are not reached through it; C comes later by way of A.
  walk.answer = [&](ReferenceMaker* m) { return m == b ? DEP_ENUM_SKIP : DEP_ENUM_CONTINUE; };
  t->DoEnumDependents(&walk);
  EXPECT_EQ(walk.seen, (Lines{"T", "B", "A", "C"}));
}

TEST_F(Enumeration, HaltStopsTheWholeWalk) {
  Collect walk;
  walk.answer = [&](ReferenceMaker* m) { return m == d ? DEP_ENUM_HALT : DEP_ENUM_CONTINUE; };
  // Halting at D returns 1, so A and C are never visited.
  EXPECT_EQ(t->DoEnumDependents(&walk), 1);
  EXPECT_EQ(walk.seen, (Lines{"T", "B", "D"}));
}

TEST_F(Enumeration, ClassCanStayOutOfUpwardWalksButStillHearsMessages) {
  // Made with new rather than Make, so the test deletes it itself at the end.
  auto* hidden = new HiddenRef("H", 1);
  hidden->ReplaceReference(0, t);
  TestRef* above = Make("Above", 1);
  above->ReplaceReference(0, hidden);

  Collect walk;
  t->DoEnumDependents(&walk);
  EXPECT_EQ(walk.seen, (Lines{"T", "B", "D", "C", "A"}));

  // Sent without propagation: H hears T directly, even though it stays out of the walk.
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, FALSE);
  EXPECT_EQ(Messages().front(), "H<-T:change");
  hidden->DeleteMe();
}

TEST_F(Dependents, TransferMovesEverySlotTheMakerAllows) {
  TestRef* oldT = Make("Old");
  TestRef* newT = Make("New");
  TestRef* m1 = Make("M1", 2);
  TestRef* m2 = Make("M2", 1);
  m1->ReplaceReference(0, oldT);
  m1->ReplaceReference(1, oldT);
  // Slot 1 refuses the transfer, while slot 0 allows it.
  m1->noTransfer.insert(1);
  m2->ReplaceReference(0, oldT);

  // delOld is TRUE, but Old stays because the refused slot still references it.
  newT->TransferReferences(oldT, TRUE);

  EXPECT_EQ(m1->refs[0], newT);
  EXPECT_EQ(m1->refs[1], oldT);  // refused: stays, and keeps Old alive
  EXPECT_EQ(m2->refs[0], newT);
  EXPECT_FALSE(Freed("Old"));
  EXPECT_EQ(Iterate(oldT), (Lines{"M1"}));
  EXPECT_EQ(Iterate(newT), (Lines{"M1", "M2"}));
}

TEST_F(Dependents, TransferWithDelOldDeletesTheOldTargetWhenAllMoved) {
  TestRef* oldT = Make("Old");
  TestRef* newT = Make("New");
  TestRef* m = Make("M", 1);
  m->ReplaceReference(0, oldT);

  // Every slot moved, so with delOld TRUE Old is freed.
  newT->TransferReferences(oldT, TRUE);

  EXPECT_TRUE(Freed("Old"));
  EXPECT_EQ(m->refs[0], newT);
}

TEST_F(Dependents, TransferWithoutDelOldKeepsTheOldTargetAndLeavesTheNewTargetsOwnSlot) {
  TestRef* base = Make("Base");
  TestRef* derived = Make("Derived", 1);
  TestRef* node = Make("Node", 1);
  node->ReplaceReference(0, base);
  derived->ReplaceReference(0, base);  // the new target already holds the old one

  // Called without delOld; the new target's own slot on Base is left alone, or Derived would end
  // up referencing itself.
  derived->TransferReferences(base);

  EXPECT_EQ(node->refs[0], derived);
  EXPECT_EQ(derived->refs[0], base);
  EXPECT_FALSE(Freed("Base"));
}

TEST_F(Dependents, TransferUnderHoldIsUndone) {
  TestRef* oldT = Make("Old");
  TestRef* newT = Make("New");
  TestRef* m = Make("M", 1);
  m->ReplaceReference(0, oldT);

  // delOld is TRUE and every slot moves, yet Undo restores M's slot on Old and leaves New with no
  // dependents.
  theHold.Begin();
  newT->TransferReferences(oldT, TRUE);
  theHold.Accept(L"Transfer");
  ASSERT_TRUE(theHold.Undo());

  EXPECT_EQ(m->refs[0], oldT);
  EXPECT_EQ(Iterate(oldT), (Lines{"M"}));
  EXPECT_EQ(newT->NumDependents(), 0);
}

}  // namespace
}  // namespace reftest
