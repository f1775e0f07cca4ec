// One clone operation: each original cloned once, weak references left
// out, post-patch procedures after the whole graph, custom attributes
// carried over.
#include <gtest/gtest.h>

#include "CustAttrib.h"
#include "RefTestObjects.h"

namespace reftest {
namespace {

class Clone : public RefFixture {
 protected:
  // The fixture frees what it made; clones are freed here.
  void Free(ReferenceTarget* copy) {
    // The null check lets a test pass the result of a failed clone.
    if (copy) copy->MaybeAutoDelete();
  }
};

TEST_F(Clone, TargetReachedTwiceIsClonedOnce) {
  TestRef* shared = Make("S");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  TestRef* root = Make("R", 2);
  a->ReplaceReference(0, shared);
  b->ReplaceReference(0, shared);
  root->ReplaceReference(0, a);
  root->ReplaceReference(1, b);

  // S is reached twice, through A and through B.
  auto* copy = static_cast<TestRef*>(CloneRefHierarchy(root));

  ASSERT_NE(copy, nullptr);
  auto* ca = static_cast<TestRef*>(copy->refs[0]);
  auto* cb = static_cast<TestRef*>(copy->refs[1]);
  EXPECT_EQ(ca->name, "A'");
  EXPECT_EQ(cb->name, "B'");
  // Both cloned makers point at the same S', which, like S, has two dependents.
  EXPECT_EQ(ca->refs[0], cb->refs[0]);
  EXPECT_EQ(NameOf(ca->refs[0]), "S'");
  EXPECT_EQ(ca->refs[0]->NumDependents(), 2);
  EXPECT_EQ(shared->NumDependents(), 2);  // the originals are untouched
  Free(copy);
  // Freeing the root copy takes S' with it.
  EXPECT_TRUE(Freed("S'"));
}

TEST_F(Clone, WeakReferencesAreNotCloned) {
  TestRef* real = Make("Real");
  TestRef* weakT = Make("WeakT");
  TestRef* root = Make("R", 2);
  root->ReplaceReference(0, real);
  root->ReplaceReference(1, weakT);
  // The target is marked weak; the clone leaves that slot empty rather than cloning or sharing it.
  root->weak.insert(weakT);

  auto* copy = static_cast<TestRef*>(CloneRefHierarchy(root));

  EXPECT_EQ(NameOf(copy->refs[0]), "Real'");
  EXPECT_EQ(copy->refs[1], nullptr);
  Free(copy);
}

TEST_F(Clone, CloneRefIsMemoisedWithinOneRemapDirOnly) {
  TestRef* t = Make("T");
  RemapDir& remap = NewRemapDir();
  // A second CloneRef in the same RemapDir returns the first copy, FindMapping finds it, and a
  // null original gives null.
  ReferenceTarget* first = remap.CloneRef(t);
  EXPECT_EQ(remap.CloneRef(t), first);
  EXPECT_EQ(remap.FindMapping(t), first);
  EXPECT_EQ(remap.CloneRef(static_cast<ReferenceTarget*>(nullptr)), nullptr);
  remap.DeleteThis();

  // A new hierarchy clone uses its own mapping, so it makes a new copy. Both copies belong to the
  // test, which deletes them.
  ReferenceTarget* second = CloneRefHierarchy(t);
  EXPECT_NE(second, first);
  first->DeleteMe();
  second->DeleteMe();
}

// Counts how often it runs, notes its own destruction, and records what FindMapping gives for the
// original when it runs.
class CountingPatch : public PostPatchProc {
 public:
  CountingPatch(TestRef* original, int* runs, bool* deleted, ReferenceTarget** seen)
      : original_(original), runs_(runs), deleted_(deleted), seen_(seen) {}
  ~CountingPatch() override { *deleted_ = true; }
  // Runs only after the whole graph is cloned, so by now FindMapping gives Later's clone.
  int Proc(RemapDir& remap) override {
    ++*runs_;
    *seen_ = remap.FindMapping(original_);
    return TRUE;
  }

 private:
  TestRef* original_;
  int* runs_;
  bool* deleted_;
  ReferenceTarget** seen_;
};

TEST_F(Clone, PostPatchProcRunsOnceAfterTheWholeGraph) {
  // Later is made first but sits in slot 1, so it is cloned after First.
  TestRef* later = Make("Later");
  TestRef* first = Make("First");
  TestRef* root = Make("R", 2);
  root->ReplaceReference(0, first);
  root->ReplaceReference(1, later);
  int runs = 0;
  bool deleted = false;
  ReferenceTarget* seen = nullptr;
  // While First is cloned, Later has no clone yet; the procedure sees it.
  first->onClone = [&](TestRef*, TestRef*, RemapDir& remap) {
    EXPECT_EQ(remap.FindMapping(later), nullptr);
    // With true, the procedure is destroyed after it runs, as deleted confirms.
    remap.AddPostPatchProc(new CountingPatch(later, &runs, &deleted, &seen), true);
  };

  auto* copy = static_cast<TestRef*>(CloneRefHierarchy(root));

  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(seen, copy->refs[1]);
  Free(copy);
}

TEST_F(Clone, ReferenceCycleEndsWithTheRecordedMapping) {
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  a->ReplaceReference(0, b);
  b->ReplaceReference(0, a);
  // Recording A's copy at once lets B's clone, which comes round to A, reuse copy instead of
  // cloning A again.
  a->onClone = [](TestRef* self, TestRef* copy, RemapDir& remap) { remap.AddEntry(self, copy); };

  auto* copy = static_cast<TestRef*>(CloneRefHierarchy(a));

  auto* cb = static_cast<TestRef*>(copy->refs[0]);
  EXPECT_EQ(cb->name, "B'");
  EXPECT_EQ(cb->refs[0], copy);
  // The cycle is cut on both the copies and the originals before they are freed.
  cb->DeleteReference(0, FALSE);
  Free(copy);
  b->DeleteReference(0, FALSE);
}

class NamedAttrib : public CustAttrib {
 public:
  explicit NamedAttrib(const MCHAR* n) : name(n) {}
  const MCHAR* GetName(bool) override { return name.data(); }
  // The clone's name gains " copy", so the test can tell the clone from the original.
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* copy = new NamedAttrib((name + L" copy").data());
    BaseClone(this, copy, remap);
    return copy;
  }
  WStr name;
};

TEST_F(Clone, CustomAttributesComeWithTheClone) {
  TestRef* t = Make("T");
  t->AllocCustAttribContainer();
  t->GetCustAttribContainer()->AppendCustAttrib(new NamedAttrib(L"Extra"));

  auto* copy = static_cast<TestRef*>(CloneRefHierarchy(t));

  ICustAttribContainer* cc = copy->GetCustAttribContainer();
  ASSERT_NE(cc, nullptr);
  ASSERT_EQ(cc->GetNumCustAttribs(), 1);
  EXPECT_EQ(WStr(cc->GetCustAttrib(0)->GetName()), WStr(L"Extra copy"));
  // The copy's attribute is a separate object, and the copy's container names the copy as its
  // owner.
  EXPECT_NE(cc->GetCustAttrib(0), t->GetCustAttribContainer()->GetCustAttrib(0));
  EXPECT_EQ(cc->GetOwner(), copy);
  Free(copy);
}

}  // namespace
}  // namespace reftest
