/*
 * Tests scene helper functions. They rewrite a node's stack down to its base object, map a
 * stack-wide modifier index to the derived object that holds it, and collect descendant,
 * surviving, helper and class-matched nodes or anims. Other tests cover unique helper naming, anim
 * properties, value comparisons, modifier-context copying, window closing and titles, and the
 * cached slate editor interface. The fixture keeps the core interface in ip and builds boxes, bend
 * modifiers and derived objects with a chosen number of modifiers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CaseNames.h"
#include "CoreTestObjects.h"
#include "CreateInstance.h"
#include "Interface.h"
#include "StdObjects.h"
#include "WindowRegistry.h"
#include "core/AnimEnumeration.h"
#include "core/AnimPropertyUtils.h"
#include "core/NameUtils.h"
#include "core/NodeCollections.h"
#include "core/NodePipeline.h"
#include "core/ValueUtils.h"
#include "core/WindowUtils.h"

namespace {

class SceneUtilsTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ip = GetCOREInterface();
  }
  Object* NewBox() { return static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)); }
  Modifier* NewBend() { return static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)); }
  // Wraps below in a new derived object and adds the given number of bend modifiers to it.
  IDerivedObject* Derived(Object* below, int modifiers) {
    IDerivedObject* d = CreateDerivedObject(below);
    for (int i = 0; i < modifiers; ++i) d->AddModifier(NewBend());
    return d;
  }

  Interface* ip = nullptr;
};

// The box sits under two nested derived objects. SetNodeBaseObject replaces the innermost object
// reference and leaves the node on outer. A node with no derived object has its object reference
// replaced directly, and a node with no object gives null.
TEST_F(SceneUtilsTest, BaseObjectIsFoundBelowNestedDerivedObjects) {
  Object* box = NewBox();
  IDerivedObject* inner = Derived(box, 3);
  IDerivedObject* outer = Derived(inner, 2);
  INode* node = ip->CreateObjectNode(outer, L"Stacked");
  EXPECT_EQ(GetNodeBaseObject(node), box);

  Object* other = NewBox();
  SetNodeBaseObject(node, other);
  EXPECT_EQ(inner->GetObjRef(), other);
  EXPECT_EQ(node->GetObjectRef(), outer);
  EXPECT_EQ(GetNodeBaseObject(node), other);

  INode* plain = ip->CreateObjectNode(NewBox(), L"Plain");
  Object* third = NewBox();
  SetNodeBaseObject(plain, third);
  EXPECT_EQ(plain->GetObjectRef(), third);

  INode* empty = ip->CreateObjectNode(Keep(NewBox()), L"Empty");
  empty->SetObjectRef(nullptr);
  EXPECT_EQ(GetNodeBaseObject(empty), nullptr);
}

struct ModIndexCase {
  int index;
  int derived;  // 0 none, 1 inner, 2 outer
  int local;
};

class FindModifierTest : public SceneUtilsTest, public ::testing::WithParamInterface<ModIndexCase> {};

// outer holds 2 modifiers above inner's 3. The index is counted from the bottom of the whole stack
// and comes back as the holder plus an index from that holder's top.
TEST_P(FindModifierTest, IndexFromTheBottomBecomesHolderAndIndexFromItsTop) {
  IDerivedObject* inner = Derived(NewBox(), 3);
  IDerivedObject* outer = Derived(inner, 2);
  ip->CreateObjectNode(outer, L"Stacked");
  IDerivedObject* found = outer;
  int index = GetParam().index;
  FindModifierDerivedObject(found, index);
  IDerivedObject* expected = GetParam().derived == 1 ? inner : (GetParam().derived == 2 ? outer : nullptr);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(index, GetParam().local);
}

// Index 0 is inner's bottom modifier, local 2 of inner's 3. Index 3 is outer's lower one (local
// 1), and 4 is its top (local 0). Past the five modifiers the holder is null and the index drops
// by five, so 9 becomes 4 and 5 becomes 0; -1 stays -1.
INSTANTIATE_TEST_SUITE_P(
    Indices, FindModifierTest,
    ::testing::Values(ModIndexCase{0, 1, 2}, ModIndexCase{2, 1, 0}, ModIndexCase{3, 2, 1}, ModIndexCase{4, 2, 0},
                      ModIndexCase{5, 0, 0}, ModIndexCase{9, 0, 4}, ModIndexCase{-1, 0, -1}),
    testsupport::CaseNamesBy([](const ModIndexCase& c) { return testsupport::CaseName("Index", c.index); }));

// Depth first: A, then A's child A1, then B. A node without children gives an empty table.
TEST_F(SceneUtilsTest, DescendantsAreCollectedDepthFirstInChildOrder) {
  INode* parent = ip->CreateObjectNode(NewBox(), L"P");
  INode* a = ip->CreateObjectNode(NewBox(), L"A");
  INode* a1 = ip->CreateObjectNode(NewBox(), L"A1");
  INode* b = ip->CreateObjectNode(NewBox(), L"B");
  parent->AttachChild(a);
  a->AttachChild(a1);
  parent->AttachChild(b);
  INodeTab all = CollectDescendantNodes(parent);
  ASSERT_EQ(all.Count(), 3);
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[1], a1);
  EXPECT_EQ(all[2], b);
  EXPECT_EQ(CollectDescendantNodes(b).Count(), 0);
}

// After B is deleted, the table closes the gap and keeps A before C.
TEST_F(SceneUtilsTest, DeletedNodesLeaveATableInOrder) {
  INode* a = ip->CreateObjectNode(NewBox(), L"A");
  INode* b = ip->CreateObjectNode(NewBox(), L"B");
  INode* c = ip->CreateObjectNode(NewBox(), L"C");
  INodeTab nodes;
  nodes.Append(a);
  nodes.Append(b);
  nodes.Append(c);
  ip->DeleteNode(b);
  RemoveDeletedNodes(nodes);
  ASSERT_EQ(nodes.Count(), 2);
  EXPECT_EQ(nodes[0], a);
  EXPECT_EQ(nodes[1], c);
}

// Minimal helper that reports VANTOREL_HELPER_CLASS_ID and evaluates to itself, used to populate
// the helper-name tests.
class HelperStandIn : public HelperObject {
 public:
  Class_ID ClassID() override { return VANTOREL_HELPER_CLASS_ID; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
};

class UniqueHelperNameTest : public SceneUtilsTest {
 protected:
  INode* Helper(const MCHAR* name) { return ip->CreateObjectNode(new HelperStandIn, name); }
};

// Only helper nodes count, so a box named "scene" leaves the name unchanged.
TEST_F(UniqueHelperNameTest, NameOfNoHelperIsKept) {
  ip->CreateObjectNode(NewBox(), L"scene");  // not a helper
  EXPECT_EQ(MakeUniqueHelperName(L"scene"), L"scene");
}

// With scene and scene001 taken, the next is scene002. A helper named scene002 attached as a child
// still counts, giving scene003, and all three helpers are collected.
TEST_F(UniqueHelperNameTest, NumberIsRaisedPastEveryHelperName) {
  Helper(L"scene");
  Helper(L"scene001");
  EXPECT_EQ(MakeUniqueHelperName(L"scene"), L"scene002");
  INode* child = Helper(L"scene002");
  ip->GetINodeByName(L"scene")->AttachChild(child);
  EXPECT_EQ(MakeUniqueHelperName(L"scene"), L"scene003");
  EXPECT_EQ(CollectHelperNodes().Count(), 3);
}

// The digit runs exceed any machine integer: 99999999999999999999 must step past the taken
// 100000000000000000000 to 100000000000000000001. 4294967295, the largest 32-bit unsigned value,
// must become 4294967296 rather than wrap.
TEST_F(UniqueHelperNameTest, LongDigitRunsAreRaisedWithoutOverflow) {
  Helper(L"shot99999999999999999999");
  Helper(L"shot100000000000000000000");
  EXPECT_EQ(MakeUniqueHelperName(L"shot99999999999999999999"), L"shot100000000000000000001");
  Helper(L"take4294967295");
  EXPECT_EQ(MakeUniqueHelperName(L"take4294967295"), L"take4294967296");
}

// Counts its own destructions through the given counter and reports the DontDelete flag it was
// made with.
class TestProperty : public AnimProperty {
 public:
  TestProperty(DWORD id, int* deletions, BOOL dontDelete = FALSE)
      : id_(id), deletions_(deletions), dontDelete_(dontDelete) {}
  ~TestProperty() override { ++*deletions_; }
  DWORD ID() override { return id_; }
  BOOL DontDelete() override { return dontDelete_; }

 private:
  DWORD id_;
  int* deletions_;
  BOOL dontDelete_;
};

// Adding first twice gives indexes 0 and 2, and lookup by id returns the earliest match. Removing
// first drops both entries (three become one) and deletes it once. A property not on the anim
// gives FALSE. A DontDelete property is removed without being deleted, which matters because it
// lives on the stack.
TEST_F(SceneUtilsTest, PropertiesAreFoundByIdAndRemovedOnce) {
  auto* anim = Make<coretest::TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 1));
  // Outlives the test body: the properties left on anim go with it later.
  static int deletions;
  deletions = 0;
  auto* first = new TestProperty(0x8663dfc5, &deletions);
  auto* second = new TestProperty(0x8663dfc5, &deletions);
  EXPECT_EQ(AddAnimProperty(anim, first), 0);
  EXPECT_EQ(AddAnimProperty(anim, second), 1);
  EXPECT_EQ(AddAnimProperty(anim, first), 2);
  EXPECT_EQ(GetAnimProperty(anim, 0x8663dfc5), first);
  EXPECT_EQ(GetAnimProperty(anim, 0x8663dfa6), nullptr);

  EXPECT_TRUE(RemoveAnimProperty(anim, first));
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(anim->aprops.Count(), 1);
  EXPECT_EQ(GetAnimProperty(anim, 0x8663dfc5), second);

  TestProperty stranger(7, &deletions);
  EXPECT_FALSE(RemoveAnimProperty(anim, &stranger));
  EXPECT_EQ(deletions, 1);

  TestProperty kept(9, &deletions, TRUE);
  AddAnimProperty(anim, &kept);
  EXPECT_TRUE(RemoveAnimProperty(anim, &kept));
  EXPECT_EQ(deletions, 1);
}

// The boxes come back in creation order, and the superclass search returns only geometry, with
// both boxes among it.
TEST_F(SceneUtilsTest, EnumerationFindsEveryAnimatableOfTheClass) {
  Object* a = NewBox();
  Object* b = NewBox();
  ip->CreateObjectNode(a, L"A");
  ip->CreateObjectNode(b, L"B");
  Tab<Animatable*> boxes = CollectAnimsByClass(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID);
  ASSERT_EQ(boxes.Count(), 2);
  EXPECT_EQ(boxes[0], a);
  EXPECT_EQ(boxes[1], b);
  Tab<Animatable*> geometry = CollectAnimsBySuperClass(GEOMOBJECT_CLASS_ID);
  int boxesAmongGeometry = 0;
  for (Animatable* g : geometry) {
    EXPECT_EQ(g->SuperClassID(), GEOMOBJECT_CLASS_ID);
    boxesAmongGeometry += (g == a || g == b);
  }
  EXPECT_EQ(boxesAmongGeometry, 2);
}

// Clearing b's identity flags does not matter, because only the twelve values are compared. The
// results match plain float equality: a NaN differs from itself, and -0.0 equals 0.0.
TEST(ValueUtilsTest, MatricesCompareTheirTwelveValuesOnly) {
  Matrix3 a = GetIdentityMatrix();
  EXPECT_TRUE(a.IsIdentity());
  Matrix3 b = a;
  b.SetIdentFlags(0);
  EXPECT_TRUE(MatricesEqual(a, b));
  b[3][2] = 0.5f;
  EXPECT_FALSE(MatricesEqual(a, b));
  Matrix3 nan = a;
  nan[1][1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(MatricesEqual(nan, nan));
  Matrix3 negZero = a;
  negZero[3][0] = -0.0f;
  EXPECT_TRUE(MatricesEqual(a, negZero));
}

// Equal means the same count and the same values in the same order; two empty tables are equal.
TEST(ValueUtilsTest, IntTabsCompareCountAndOrder) {
  Tab<int> a, b;
  EXPECT_TRUE(IntTabsEqual(a, b));
  a.Append(1);
  a.Append(2);
  b.Append(2);
  b.Append(1);
  EXPECT_FALSE(IntTabsEqual(a, b));
  b[0] = 1;
  b[1] = 2;
  EXPECT_TRUE(IntTabsEqual(a, b));
  b.Append(3);
  EXPECT_FALSE(IntTabsEqual(a, b));
}

// A source without a matrix or box gives dest an identity matrix and a new box. A later copy from
// that source resets the matrix to identity but keeps the box from the full copy. A null source
// leaves dest null.
TEST(ValueUtilsTest, ModContextCopyFillsWhatIsMissing) {
  ModContext* dest = nullptr;
  ModContext noTransform;
  CopyModContext(&noTransform, dest);
  ASSERT_NE(dest, nullptr);
  ASSERT_NE(dest->tm, nullptr);
  ASSERT_NE(dest->box, nullptr);
  EXPECT_TRUE(dest->tm->IsIdentity());

  Matrix3 tm = GetIdentityMatrix();
  tm.SetTrans(Point3(1, 2, 3));
  Box3 box;
  box += Point3(-1, -1, -1);
  box += Point3(1, 1, 1);
  ModContext full(new Matrix3(tm), new Box3(box), nullptr);
  CopyModContext(&full, dest);
  EXPECT_TRUE(*dest->tm == tm);
  EXPECT_EQ(dest->box->pmax, Point3(1, 1, 1));
  // A source without a box leaves the destination's box.
  CopyModContext(&noTransform, dest);
  EXPECT_TRUE(dest->tm->IsIdentity());
  EXPECT_EQ(dest->box->pmax, Point3(1, 1, 1));

  CopyModContext(nullptr, dest);
  EXPECT_EQ(dest, nullptr);
}

// Twelve windows open and one call closes ten, leaving two. The settings window's title only
// begins with the searched title, so it survives. A second call that finds nothing leaves it alone
// too.
TEST_F(SceneUtilsTest, ParticleViewWindowsAreClosedAtMostTenAtATime) {
  for (int i = 0; i < 12; ++i) host::OpenWindow(L"Particle View");
  HWND other = host::OpenWindow(L"Particle View Settings");
  CloseParticleViewWindows();
  int left = 0;
  while (HWND w = FindWindow(nullptr, L"Particle View")) {
    ++left;
    DestroyWindow(w);
  }
  EXPECT_EQ(left, 2);
  EXPECT_TRUE(IsWindow(other));
  CloseParticleViewWindows();  // none left: nothing happens
  EXPECT_TRUE(IsWindow(other));
}

// A 300-character title comes back cut to its first 254 characters.
TEST_F(SceneUtilsTest, ActiveWindowTitleIsCutTo254Characters) {
  EXPECT_EQ(GetActiveWindowTitle(), host::kMainWindowTitle);
  host::OpenWindow(std::wstring(300, L't'));
  EXPECT_EQ(GetActiveWindowTitle().str(), std::wstring(254, L't'));
}

// Constructed with SLATE_EDITOR_INTERFACE_ID; while it exists, the test expects the core lookup to
// find it by that id.
class SlateStandIn : public FPStaticInterface {
 public:
  SlateStandIn() : FPStaticInterface(SLATE_EDITOR_INTERFACE_ID, L"SlateStandIn", 0, nullptr, FP_CORE, p_end) {}
};

TEST_F(SceneUtilsTest, SlateInterfaceIsKeptOnceFoundButAMissingOneIsAskedAgain) {
  ForgetSlateEditorInterface();
  ASSERT_EQ(GetCOREInterface(SLATE_EDITOR_INTERFACE_ID), nullptr);
  EXPECT_EQ(GetSlateEditorInterface(), nullptr);
  {
    SlateStandIn slate;
    EXPECT_EQ(GetSlateEditorInterface(), &slate);
    EXPECT_EQ(GetSlateEditorInterface(), &slate);
  }
  ForgetSlateEditorInterface();
  EXPECT_EQ(GetSlateEditorInterface(), nullptr);
}

}  // namespace
