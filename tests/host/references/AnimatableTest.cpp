// What every animatable carries: its property list, its handle, its place
// in the walk over all animatables, and its custom-attribute container.
#include <gtest/gtest.h>

#include "CustAttrib.h"
#include "RefTestObjects.h"

namespace reftest {
namespace {

using Lines = std::vector<std::string>;

// A property that adds one to a counter owned by the caller when it is destroyed, so the count
// survives the object. DontDelete reports the flag it was built with.
class Prop : public AnimProperty {
 public:
  Prop(DWORD id, bool dontDelete, int* deletions) : id_(id), dontDelete_(dontDelete), deletions_(deletions) {}
  ~Prop() override { ++*deletions_; }
  BOOL DontDelete() override { return dontDelete_ ? TRUE : FALSE; }
  DWORD ID() override { return id_; }

 private:
  DWORD id_;
  bool dontDelete_;
  int* deletions_;
};

class AnimatableParts : public RefFixture {
 protected:
  int deletions = 0;  // outlives the objects the fixture frees at the end
};

TEST_F(AnimatableParts, PropertyListFindsTheFirstMatchAndRemovesEveryCopy) {
  TestRef* t = Make("T");
  // Both properties share one id, and first is added twice. Add allows duplicates and returns the
  // index of each entry: 0, 1, 2.
  auto* first = new Prop(0x8663dfc5, false, &deletions);
  auto* second = new Prop(0x8663dfc5, false, &deletions);
  EXPECT_EQ(t->aprops.Add(first), 0);
  EXPECT_EQ(t->aprops.Add(second), 1);
  EXPECT_EQ(t->aprops.Add(first), 2);

  // Get returns the earliest entry with the id, so first; FindProperty started at 1 finds second's
  // index.
  EXPECT_EQ(t->aprops.Get(0x8663dfc5), first);
  EXPECT_EQ(t->aprops.FindProperty(0x8663dfc5, 1), 1);
  EXPECT_EQ(t->aprops.Get(0x1234), nullptr);

  // Remove takes out both entries that point at first, leaving second alone in the list.
  EXPECT_TRUE(t->aprops.Remove(first));
  EXPECT_EQ(deletions, 1);  // two entries, one deletion
  EXPECT_EQ(t->aprops.Count(), 1);
  EXPECT_EQ(t->aprops.Get(0x8663dfc5), second);

  int unrelated = 0;
  // absent is not in the list, so Remove returns FALSE and leaves it undestroyed.
  Prop absent(7, false, &unrelated);
  EXPECT_FALSE(t->aprops.Remove(&absent));
  EXPECT_EQ(unrelated, 0);
}

TEST_F(AnimatableParts, PropertyListEditsInPlaceAsATableDoes) {
  TestRef* t = Make("T");
  // All three refuse deletion and live on the stack, so no edit below may destroy them; the count
  // stays 0 at the end.
  Prop a(1, true, &deletions), b(2, true, &deletions), c(3, true, &deletions);
  AnimPropertyList& list = t->aprops;
  // An empty list has begin equal to end, and indexing it throws.
  EXPECT_EQ(list.begin(), list.end());
  EXPECT_THROW(list[0], MAXException);
  for (int i = 0; i < 20; ++i) list.Append(i % 2 ? &b : &a);  // grows past a few blocks
  AnimProperty* front[] = {&c, &c};
  // Inserting two entries at index 1 returns 1. Old index 1 (b) moves to 3, and the count goes
  // from 20 to 22.
  EXPECT_EQ(list.Insert(1, 2, front), 1);
  ASSERT_EQ(list.Count(), 22);
  EXPECT_EQ(list[0], &a);
  EXPECT_EQ(list[1], &c);
  EXPECT_EQ(list[3], &b);
  // The three entries a, c, c land at 22..24, so list[23] is c.
  EXPECT_EQ(list.Append(3, list.begin()), 22);  // from itself: the entries as they were
  EXPECT_EQ(list[23], &c);
  // The count is now 25: inserting at 26, or deleting 6 entries from 20, goes past the end and
  // throws.
  EXPECT_THROW(list.Insert(26, 1, front), MAXException);
  EXPECT_THROW(list.Delete(20, 6), MAXException);
  // Deleting the two c's at 1..2 returns the new count, 25 - 2 = 23, and old index 3 (b) moves to
  // 1.
  EXPECT_EQ(list.Delete(1, 2), 23);
  EXPECT_EQ(list[1], &b);

  // The copy is independent: emptying list leaves copy with its 23 entries.
  AnimPropertyList copy = list;
  EXPECT_EQ(list.Delete(0, 23), 0);
  EXPECT_EQ(list.begin(), list.end());
  EXPECT_EQ(copy.Count(), 23);
  // In the copy, indices 0..19 hold the alternating a and b entries and 20..22 hold a, c, c, so
  // the first c (id 3) is at 21.
  EXPECT_EQ(copy.FindProperty(3), 21);
  EXPECT_EQ(deletions, 0);
}

TEST_F(AnimatableParts, PropertiesGoWithTheAnimatableUnlessTheyRefuse) {
  Prop marker(0x8663dfa6, true, &deletions);  // lives elsewhere
  TestRef* t = Make("T");
  t->aprops.Add(new Prop(0x8663dff4, false, &deletions));
  t->aprops.Add(&marker);
  t->aprops.Add(new Prop(0x9663dfa5, true, &deletions));  // kept, freed below
  // Index 2 is the third property added, the one built with dontDelete set.
  AnimProperty* kept = t->aprops[2];

  // DeleteMe destroys only the first property; marker and kept refuse deletion.
  t->DeleteMe();

  EXPECT_EQ(deletions, 1);
  delete kept;
  EXPECT_EQ(deletions, 2);
}

// A property listed more than once goes once with its animatable, in short
// lists and long ones alike.
TEST_F(AnimatableParts, PropertiesListedTwiceGoOnceWithTheAnimatable) {
  // Each round adds every even-numbered property twice, so with 3 there are 5 entries for 3
  // properties.
  for (int distinct : {3, 40}) {
    // The counter is a fixture field, so each round starts it from zero.
    deletions = 0;
    TestRef* t = Make("T");
    for (int i = 0; i < distinct; ++i) {
      auto* prop = new Prop(0x8663dff4, false, &deletions);
      t->aprops.Add(prop);
      if (i % 2 == 0) t->aprops.Add(prop);
    }
    // A null entry is listed too; the count must still equal the number of distinct properties.
    t->aprops.Add(nullptr);
    t->DeleteMe();
    EXPECT_EQ(deletions, distinct) << distinct;
  }
}

TEST_F(AnimatableParts, RemovingAKeptPropertyDoesNotDeleteIt) {
  Prop marker(0x8663dfa6, true, &deletions);
  TestRef* t = Make("T");
  t->aprops.Add(&marker);

  // marker refuses deletion, so Remove only takes it off the list.
  EXPECT_TRUE(t->aprops.Remove(&marker));
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(t->aprops.Count(), 0);
}

TEST_F(AnimatableParts, SetPropertyReplacesTheEntryOfThatId) {
  TestRef* t = Make("T");
  auto* a = new Prop(5, false, &deletions);
  auto* b = new Prop(5, false, &deletions);
  // The second call replaces a, which is deleted, so one entry and one deletion remain.
  t->SetProperty(5, a);
  t->SetProperty(5, b);
  EXPECT_EQ(t->GetProperty(5), b);
  EXPECT_EQ(t->aprops.Count(), 1);
  EXPECT_EQ(deletions, 1);
}

TEST_F(AnimatableParts, HandlesFindLiveObjectsOnlyAndAreNeverReused) {
  TestRef* a = Make("A");
  TestRef* b = Make("B");
  AnimHandle ha = Animatable::GetHandleByAnim(a);
  AnimHandle hb = Animatable::GetHandleByAnim(b);
  // Handles grow with creation order.
  EXPECT_LT(ha, hb);
  EXPECT_EQ(Animatable::GetAnimByHandle(ha), a);
  EXPECT_EQ(Animatable::GetHandleByAnim(nullptr), 0u);

  a->DeleteMe();
  // C is made after A is gone, yet its handle is above B's, so A's handle is not handed out again.
  TestRef* c = Make("C");

  EXPECT_EQ(Animatable::GetAnimByHandle(ha), nullptr);
  EXPECT_GT(c->GetHandle(), hb);
  EXPECT_EQ(Animatable::GetAnimByHandle(0), nullptr);
}

// Records the names of the TestRef objects it visits; onVisit's answer decides whether the walk
// goes on.
class NameWalk : public EnumAnimList {
 public:
  std::function<bool(TestRef*)> onVisit;
  Lines seen;
  bool proc(Animatable* anim) override {
    auto* r = dynamic_cast<TestRef*>(anim);
    // Other animatables are passed over without stopping the walk.
    if (!r) return true;
    seen.push_back(r->name);
    return onVisit ? onVisit(r) : true;
  }
};

TEST_F(AnimatableParts, EnumerationFollowsCreationOrderAndSkipsWhatDies) {
  TestRef* a = Make("A");
  TestRef* b = Make("B");
  Make("C");
  NameWalk walk;
  walk.onVisit = [&](TestRef* r) {
    // When A is visited, B is deleted and Late is made; the walk then reaches only C, not B and
    // not Late.
    if (r == a) b->DeleteMe();
    if (r->name == "A") Make("Late");
    return true;
  };

  EXPECT_TRUE(Animatable::EnumerateAllAnimatables(walk));
  EXPECT_EQ(walk.seen, (Lines{"A", "C"}));

  NameWalk stop;
  stop.onVisit = [](TestRef*) { return false; };
  // Returning false on the first TestRef ends the walk, and the call reports FALSE.
  EXPECT_FALSE(Animatable::EnumerateAllAnimatables(stop));
  EXPECT_EQ(stop.seen.size(), 1u);
}

class Attrib : public CustAttrib {
 public:
  explicit Attrib(const MCHAR* n) : name(n) {}
  const MCHAR* GetName(bool) override { return name.data(); }
  WStr name;
};

TEST_F(AnimatableParts, CustomAttributeContainerBelongsToItsOwner) {
  TestRef* owner = Make("Owner");
  EXPECT_EQ(owner->GetCustAttribContainer(), nullptr);
  owner->AllocCustAttribContainer();
  ICustAttribContainer* cc = owner->GetCustAttribContainer();
  ASSERT_NE(cc, nullptr);
  // A second call keeps the container that already exists.
  owner->AllocCustAttribContainer();
  EXPECT_EQ(owner->GetCustAttribContainer(), cc);

  EXPECT_EQ(cc->ClassID(), Class_ID(0x5ddb3626, 0x23b708db));
  EXPECT_EQ(cc->SuperClassID(), 0x100u);
  EXPECT_EQ(cc->GetOwner(), owner);
  EXPECT_EQ(cc->GetNumCustAttribs(), 0);
  EXPECT_EQ(cc->GetCustAttrib(0), nullptr);
}

TEST_F(AnimatableParts, AddingAndRemovingAttributesTellsTheOwnersDependents) {
  TestRef* owner = Make("Owner");
  TestRef* watcher = Make("Watcher", 1);
  watcher->ReplaceReference(0, owner);
  owner->AllocCustAttribContainer();
  ICustAttribContainer* cc = owner->GetCustAttribContainer();
  auto* first = new Attrib(L"First");
  // An empty name reads back as an empty sub-anim name below.
  auto* second = new Attrib(L"");

  cc->AppendCustAttrib(first);
  // Inserting at 0 puts second ahead of first.
  cc->InsertCustAttrib(0, second);
  ASSERT_EQ(cc->GetNumCustAttribs(), 2);
  EXPECT_EQ(cc->GetCustAttrib(0), second);
  EXPECT_EQ(cc->GetCustAttrib(1), first);
  EXPECT_EQ(cc->GetCustAttrib(1)->SuperClassID(), 0x1160u);
  EXPECT_EQ(cc->SubAnimName(1), WStr(L"First"));
  EXPECT_EQ(cc->SubAnimName(0), WStr(L""));
  cc->RemoveCustAttrib(0);

  // The append, the insert and the remove each send the watcher one structure message.
  EXPECT_EQ(Messages(), (Lines{"Watcher<-Owner:structure", "Watcher<-Owner:structure", "Watcher<-Owner:structure"}));
  EXPECT_EQ(cc->GetNumCustAttribs(), 1);
  EXPECT_EQ(cc->GetCustAttrib(0), first);
}

TEST_F(AnimatableParts, AttributeEditsUnderHoldAreUndone) {
  TestRef* owner = Make("Owner");
  owner->AllocCustAttribContainer();
  ICustAttribContainer* cc = owner->GetCustAttribContainer();
  auto* kept = new Attrib(L"Kept");
  cc->AppendCustAttrib(kept);
  auto* added = new Attrib(L"Added");

  // Both edits go into one hold, so a single Undo restores kept and a single Redo brings back
  // added.
  theHold.Begin();
  cc->RemoveCustAttrib(0);
  cc->AppendCustAttrib(added);
  theHold.Accept(L"Attributes");
  EXPECT_EQ(cc->GetCustAttrib(0), added);

  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(cc->GetNumCustAttribs(), 1);
  EXPECT_EQ(cc->GetCustAttrib(0), kept);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(cc->GetNumCustAttribs(), 1);
  EXPECT_EQ(cc->GetCustAttrib(0), added);
}

TEST_F(AnimatableParts, AttributesAreFreedWithTheirOwner) {
  int before = Animatable::NumAnimatables();
  TestRef* owner = Make("Owner");
  owner->AllocCustAttribContainer();
  owner->GetCustAttribContainer()->AppendCustAttrib(new Attrib(L"A"));
  // The owner, its container and the attribute are three animatables.
  EXPECT_EQ(Animatable::NumAnimatables(), before + 3);

  owner->DeleteMe();

  // DeleteMe frees all three.
  EXPECT_EQ(Animatable::NumAnimatables(), before);
}

}  // namespace
}  // namespace reftest
