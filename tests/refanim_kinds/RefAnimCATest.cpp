// Custom-attribute records over a reload: an attribute the user removed is
// removed again, one the user added comes back (in a container made for it
// when the item has none), one whose parameters changed follows the file
// while its parameter records carry the values, and one the user changed
// as a whole replaces the merged one.
#include <gtest/gtest.h>

#include "Hold.h"
#include "KindsTestScene.h"
#include "ParamBlock2.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "refanim_kinds/RefAnimCA.h"

namespace {

using kindstest::KindsScene;
using kindstest::NamedCustAttrib;

// Fixture for the tests that take no parameter; the helpers they call unqualified, such as
// MakeItem, SaveItem, Reference, Reload, RecordOf and Numbers, are shared with the parameterised
// fixtures below.
class RefAnimCATest : public KindsScene {};

// ---- removed attributes

struct RemovedCase {
  const char* what;
  // Each listed name becomes one attribute on the saved item, in this order, with amounts 1, 2, 3
  // in the same order.
  std::vector<const MCHAR*> reloadOrder;  // the attributes of the file read at the reload
  // Names on the reloaded item in container order: the file's order with the removed "B" dropped,
  // wherever the file put it.
  std::vector<WStr> expected;
};

class RemovedAttributeTest : public KindsScene, public ::testing::WithParamInterface<RemovedCase> {};

// The referenced item starts with A, B, C and the user removes B. The reload reads a file whose
// order differs, so removing by position would hit the wrong attribute. For example, in
// RemovedOneMovedToTheFront the file has B, C, A; only a match by the name "B" leaves C, A.
TEST_P(RemovedAttributeTest, RemovedAttributeIsRemovedAgainByItsName) {
  const RemovedCase& c = GetParam();
  // The file as it is at the reload, written by another session.
  INode* later = MakeItem({}, L"Box01");
  Object* laterBox = BaseObjectOf(later);
  laterBox->AllocCustAttribContainer();
  // Incremented per attribute, so each attribute in the file gets a different amount.
  float value = 1;
  for (const MCHAR* name : c.reloadOrder)
    laterBox->GetCustAttribContainer()->AppendCustAttrib(NamedCustAttrib::Make(name, value++));
  WStr path = SaveItem(later, "source.max");

  INode* node = MakeItem({L"A", L"B", L"C"});
  RefNode* owner = Reference(node);
  // Index 1 is the second attribute, "B", in the A, B, C container.
  Attributes(node)->RemoveCustAttrib(1);
  RefAnim* removed = RecordFlagged(owner, REFANIM_REMOVED);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->ClassID(), REFANIM_CA_CLASS_ID);
  // The record's path ends in the attribute's name, "B", which is what the reload uses to find it
  // again.
  EXPECT_EQ(removed->GetPathItem(2), WStr(L"B"));

  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);

  EXPECT_EQ(NamesOf(fresh), c.expected);
  // After the reload the record is still only REMOVED and holds no anim, so a later reload removes
  // B again.
  EXPECT_EQ(removed->GetFlags(), REFANIM_REMOVED);
  EXPECT_EQ(removed->GetAnim(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orders, RemovedAttributeTest,
                         ::testing::Values(RemovedCase{"SameOrder", {L"A", L"B", L"C"}, {L"A", L"C"}},
                                           RemovedCase{"RemovedOneMovedToTheFront", {L"B", L"C", L"A"}, {L"C", L"A"}},
                                           RemovedCase{"RemovedOneMovedToTheEnd", {L"C", L"A", L"B"}, {L"C", L"A"}},
                                           RemovedCase{"RemovedOneGoneFromTheFile", {L"A", L"C"}, {L"A", L"C"}}),
                         [](const ::testing::TestParamInfo<RemovedCase>& info) {
                           return std::string(info.param.what);
                         });

// ---- added attributes

struct AddedCase {
  const char* what;
  std::vector<const MCHAR*> fileAttributes;
  std::vector<WStr> expected;
  // Expected numeric path of the record for "Mine", before and after the reload; the last entry is
  // the attribute's 1-based place, 1 when it is alone and 3 after A and B.
  std::vector<int> numbers;
};

class AddedAttributeTest : public KindsScene, public ::testing::WithParamInterface<AddedCase> {};

TEST_P(AddedAttributeTest, AddedAttributeIsAppendedToTheReloadedItem) {
  const AddedCase& c = GetParam();
  INode* node = MakeItem({});
  Object* box = BaseObjectOf(node);
  // With no file attributes no container is allocated, so the saved item has none and the reload
  // has to make one for the user's attribute.
  if (!c.fileAttributes.empty()) {
    box->AllocCustAttribContainer();
    for (const MCHAR* name : c.fileAttributes)
      box->GetCustAttribContainer()->AppendCustAttrib(NamedCustAttrib::Make(name));
  }
  WStr path = SaveItem(node, "source.max");
  RefNode* owner = Reference(node);

  NamedCustAttrib* mine = NamedCustAttrib::Make(L"Mine", 7.0f);
  // Called after SaveItem, so the file keeps the item as it was; for ItemWithoutAttributes this is
  // where the user's item first gets a container.
  box->AllocCustAttribContainer();
  box->GetCustAttribContainer()->AppendCustAttrib(mine);
  // The record already exists as soon as the attribute is appended, and it is flagged ADDED with
  // no other flag.
  RefAnim* added = RecordOf(owner, mine);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetFlags(), REFANIM_ADDED);
  EXPECT_EQ(Numbers(added), c.numbers);

  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);

  EXPECT_EQ(NamesOf(fresh), c.expected);
  // The reloaded item holds the very same object the user made, not a copy, and its amount of 7 is
  // kept.
  EXPECT_EQ(Attribute(fresh, L"Mine"), mine);
  EXPECT_FLOAT_EQ(mine->AmountValue(), 7.0f);
  EXPECT_EQ(added->GetAnim(), mine);
  EXPECT_EQ(Numbers(added), c.numbers);
  // The attribute is wholly the user's: its parameters get no records.
  EXPECT_EQ(RecordOf(owner, mine->Amount()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Items, AddedAttributeTest,
    ::testing::Values(AddedCase{"ItemWithoutAttributes", {}, {L"Mine"}, {4, 0, 1}},
                      AddedCase{"ItemWithTwoAttributes", {L"A", L"B"}, {L"A", L"B", L"Mine"}, {4, 0, 3}}),
    [](const ::testing::TestParamInfo<AddedCase>& info) { return std::string(info.param.what); });

// An attribute on the node's own container, not on its base object, gets the shorter path {0, 1}
// instead of {4, 0, 1}, and the reload must put it back on the fresh node.
TEST_F(RefAnimCATest, AttributeAddedToTheNodeItselfComesBackOnTheReloadedNode) {
  INode* node = MakeItem({});
  WStr path = SaveItem(node, "source.max");
  RefNode* owner = Reference(node);
  NamedCustAttrib* mine = NamedCustAttrib::Make(L"Mine");
  node->AllocCustAttribContainer();
  node->GetCustAttribContainer()->AppendCustAttrib(mine);
  RefAnim* added = RecordOf(owner, mine);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Numbers(added), (std::vector<int>{0, 1}));

  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);

  ASSERT_NE(fresh->GetCustAttribContainer(), nullptr);
  EXPECT_EQ(fresh->GetCustAttribContainer()->GetCustAttrib(0), mine);
  EXPECT_EQ(Numbers(added), (std::vector<int>{0, 1}));
}

// Override run on the item that already holds "Mine" must find it there and not append a second
// one; the path stays at place 2, after A.
TEST_F(RefAnimCATest, AddedAttributeIsNotAppendedTwice) {
  INode* node = MakeItem({L"A"});
  RefNode* owner = Reference(node);
  NamedCustAttrib* mine = NamedCustAttrib::Make(L"Mine");
  Attributes(node)->AppendCustAttrib(mine);
  RefAnim* added = RecordOf(owner, mine);
  ASSERT_NE(added, nullptr);

  {
    // The load phase is set only for the lifetime of this scope, so it covers just the Override
    // call.
    OperationPhaseScope load(VT_PHASE_LOAD);
    added->Override(node);
  }

  EXPECT_EQ(NamesOf(node), (std::vector<WStr>{L"A", L"Mine"}));
  EXPECT_EQ(Numbers(added), (std::vector<int>{4, 0, 2}));
}

// ---- changed attributes

TEST_F(RefAnimCATest, AttributeWithChangedParametersFollowsTheFileAndKeepsTheValues) {
  // A value change on a parameter marks the parameter's record, not the attribute's. The reload
  // brings in the file's own A object, and the parameter record puts the user's 42 back on it.
  INode* node = MakeItem({L"A", L"B"});
  WStr path = SaveItem(node, "source.max");
  RefNode* owner = Reference(node);
  NamedCustAttrib* userA = Attribute(node, L"A");
  RefAnim* attributeRecord = RecordOf(owner, userA);
  ASSERT_NE(attributeRecord, nullptr);
  float changed = 42.0f;
  // Sets the amount at time 0; the attribute's own record stays at 0.
  userA->Amount()->SetValue(0, &changed);
  EXPECT_EQ(attributeRecord->GetFlags(), 0);
  EXPECT_EQ(RecordOf(owner, userA->Amount())->GetFlags(), REFANIM_MODIFIED);

  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);

  NamedCustAttrib* fileA = Attribute(fresh, L"A");
  ASSERT_NE(fileA, nullptr);
  // A different object: the file's attribute replaced the user's, because only the parameter was
  // changed.
  EXPECT_NE(fileA, userA);
  EXPECT_FLOAT_EQ(fileA->AmountValue(), 42.0f);
  // The attribute's record now points at the file's object, still with no flags and the same path.
  RefAnim* rebound = RecordOf(owner, fileA);
  ASSERT_NE(rebound, nullptr);
  EXPECT_EQ(rebound->GetFlags(), 0);
  EXPECT_EQ(Numbers(rebound), (std::vector<int>{4, 0, 1}));
}

// Override is called on a different item without a reload. B is found by name although it is now
// first, so the record rebinds to it and the last path number follows B's new place, which is 1.
TEST_F(RefAnimCATest, RecordWithoutStateRebindsToTheAttributeFoundAtItsPath) {
  INode* node = MakeItem({L"A", L"B"});
  RefNode* owner = Reference(node);
  RefAnim* record = RecordOf(owner, Attribute(node, L"B"));
  ASSERT_NE(record, nullptr);
  INode* other = MakeItem({L"B", L"X", L"A"}, L"Box02");

  record->Override(other);

  EXPECT_EQ(record->GetAnim(), Attribute(other, L"B"));
  EXPECT_EQ(Numbers(record), (std::vector<int>{4, 0, 1}));
  EXPECT_EQ(record->GetFlags(), 0);
}

// A whole change flags the record MODIFIED. The reload then keeps the user's A object at place 0,
// while B is the file's new object.
TEST_F(RefAnimCATest, AttributeChangedAsAWholeReplacesTheMergedOne) {
  INode* node = MakeItem({L"A", L"B"});
  WStr path = SaveItem(node, "source.max");
  RefNode* owner = Reference(node);
  NamedCustAttrib* userA = Attribute(node, L"A");
  RefAnim* record = RecordOf(owner, userA);
  ASSERT_NE(record, nullptr);

  userA->NotifyCustAttribChanged();
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);

  // The reload deletes the old node.
  NamedCustAttrib* oldB = Attribute(node, L"B");
  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);

  EXPECT_EQ(NamesOf(fresh), (std::vector<WStr>{L"A", L"B"}));
  EXPECT_EQ(Attributes(fresh)->GetCustAttrib(0), userA);
  EXPECT_NE(Attributes(fresh)->GetCustAttrib(1), oldB);
  EXPECT_EQ(record->GetAnim(), userA);
  EXPECT_EQ(Numbers(record), (std::vector<int>{4, 0, 1}));
}

// The undo record of an edit that changed an attribute as a whole: undo and
// redo announce the change again, as the host does.
class AnnounceOnRestore : public RestoreObj {
 public:
  // Keeps a raw pointer and does not own the attribute, so the attribute must outlive this hold
  // record.
  explicit AnnounceOnRestore(CustAttrib* attribute) : attribute_(attribute) {}
  void Restore(int) override { attribute_->NotifyCustAttribChanged(); }
  void Redo() override { attribute_->NotifyCustAttribChanged(); }

 private:
  CustAttrib* attribute_;
};

// Change notices sent during load, unload or recollect, or re-sent by undo and redo, must not mark
// the record. Only a change made inside an ordinary held operation marks it, and undoing that
// operation clears the mark again.
TEST_F(RefAnimCATest, WholeChangeMarksOnlyOutsideOperationsUndoAndRedo) {
  INode* node = MakeItem({L"A"});
  RefNode* owner = Reference(node);
  NamedCustAttrib* attribute = Attribute(node, L"A");
  RefAnim* record = RecordOf(owner, attribute);
  ASSERT_NE(record, nullptr);

  // Each loop pass opens and closes its own phase scope, so each notice is sent in exactly one
  // phase.
  for (int phase : {VT_PHASE_LOAD, VT_PHASE_UNLOAD, VT_PHASE_RECOLLECT}) {
    OperationPhaseScope running(phase);
    attribute->NotifyCustAttribChanged();
  }
  theHold.Begin();
  // The hold takes this record; undo and redo below call Restore and Redo, which re-send the
  // change notice.
  theHold.Put(new AnnounceOnRestore(attribute));
  theHold.Accept(L"Redefine");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  // A value change of a parameter is not the attribute's.
  float value = 3.0f;
  attribute->Amount()->SetValue(0, &value);
  EXPECT_EQ(record->GetFlags(), 0);

  // A Begin/Accept pair around the notice makes it an ordinary user operation, the only kind that
  // marks.
  theHold.Begin();
  attribute->NotifyCustAttribChanged();
  theHold.Accept(L"Redefine");
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  // The mark itself is undoable.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record->GetFlags(), 0);
}

// ---- the record's anim

TEST_F(RefAnimCATest, SetAnimTakesOnlyCustomAttributes) {
  // A bare record with no path or owner, made only to exercise SetAnim.
  RefAnim* record = CreateRefAnimOfKind(REFANIM_KIND_CA);
  ASSERT_NE(record, nullptr);
  // A record without state holds its attribute weakly: the scene holds them.
  NamedCustAttrib* attribute = NamedCustAttrib::Make(L"A");
  NamedCustAttrib* other = NamedCustAttrib::Make(L"B");
  for (ReferenceTarget* t : {static_cast<ReferenceTarget*>(record), static_cast<ReferenceTarget*>(attribute),
                             static_cast<ReferenceTarget*>(other)})
    t->HoldInScene();
  record->SetAnim(attribute);
  ASSERT_EQ(record->GetAnim(), attribute);

  // Amount() is a parameter, not a custom attribute, so it is ignored and the record keeps the
  // attribute it had; nullptr is ignored the same way.
  record->SetAnim(attribute->Amount());
  EXPECT_EQ(record->GetAnim(), attribute);
  record->SetAnim(nullptr);
  EXPECT_EQ(record->GetAnim(), attribute);
  record->SetAnim(other);
  EXPECT_EQ(record->GetAnim(), other);

  for (ReferenceTarget* t : {static_cast<ReferenceTarget*>(record), static_cast<ReferenceTarget*>(attribute),
                             static_cast<ReferenceTarget*>(other)}) {
    t->ReleaseFromScene();
    t->DeleteMe();
  }
}

// ---- paths through a table parameter

enum : ParamID { p_extra = 1, p_size = 2, p_items = 3 };

// The same block in two versions of a file: the newer one has a parameter
// in front, so the table moved by one place.
ParamBlockDesc2& OldItemsBlock() {
  // clang-format off
  static ParamBlockDesc2 desc(0, L"ItemBlock", 0, nullptr, 0,
      p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_items, L"items", TYPE_FLOAT_TAB, 2, P_ANIMATABLE, 0, p_end,
      p_end);
  // clang-format on
  return desc;
}
// Same IDs as the old block, but "items" is now the third parameter instead of the second.
ParamBlockDesc2& NewItemsBlock() {
  // clang-format off
  static ParamBlockDesc2 desc(0, L"ItemBlock", 0, nullptr, 0,
      p_extra, L"extra", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_items, L"items", TYPE_FLOAT_TAB, 2, P_ANIMATABLE, 0, p_end,
      p_end);
  // clang-format on
  return desc;
}

// An owner of a block of desc whose table items are controllers; the
// second item carries an attribute named "Tag".
ReferenceTarget* NewItemsOwner(ParamBlockDesc2& desc, ULONG classB, CustAttrib** tag) {
  // classB differs per call (1 and 2), so the old and new owners get distinct class IDs.
  host::ConfigurableClassSpec spec;
  spec.superClassID = REF_TARGET_CLASS_ID;
  spec.classID = Class_ID(0x7e5ab0b1, classB);
  spec.className = L"ItemBlockOwner";
  spec.numRefs = 1;
  // Reference 0 holds the block, which is what GetParamBlock(0) returns below.
  spec.paramBlockRefs = {0};
  ReferenceTarget* owner = host::CreateConfigurable(spec);
  IParamBlock2* pb = CreateParameterBlock2(&desc, owner);
  owner->ReplaceReference(0, pb);
  // Both table entries get their own float controller, so item 1 is a real controller to hang the
  // container on.
  for (int i = 0; i < 2; ++i) {
    auto* item = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
    pb->SetController(p_items, i, item, FALSE);
  }
  Control* second = pb->GetController(p_items, 1);
  // Only the second item gets a container, so a path that resolves to item 0 finds no attribute.
  second->AllocCustAttribContainer();
  *tag = NamedCustAttrib::Make(L"Tag");
  second->GetCustAttribContainer()->AppendCustAttrib(*tag);
  return owner;
}

// The numbers {1, 2, 1, 0, 1} fit the old block directly. In the new block, parameter 2 is "size",
// so the name "items" has to lead to parameter 3. The found path is then {1, 3, 1, 0, 1}, and Tag
// is still reached on item 1.
TEST_F(RefAnimCATest, TableParameterThatMovedLeadsToTheAttributesOfItsOwnItems) {
  CustAttrib* oldTag = nullptr;
  CustAttrib* newTag = nullptr;
  ReferenceTarget* oldOwner = NewItemsOwner(OldItemsBlock(), 1, &oldTag);
  ReferenceTarget* newOwner = NewItemsOwner(NewItemsBlock(), 2, &newTag);
  RefAnim* created = CreateRefAnimOfKind(REFANIM_KIND_CA);
  auto* record = dynamic_cast<RefAnimCA*>(created);
  ASSERT_NE(record, nullptr);
  record->HoldInScene();
  // Recorded in the old file: block, parameter 2 ("items"), item 1, its
  // container, its first attribute.
  Tab<WStr*> path;
  // These names run parallel to the numbers set below, one per step: block, parameter, table item,
  // container, attribute.
  for (const MCHAR* item : {L"ItemBlock", L"items", L"TabItem", L"CAC", L"Tag"}) path.Append(new WStr(item));
  record->SetPath(path);
  Tab<int> numbers;
  for (int n : {1, 2, 1, 0, 1}) numbers.Append(n);
  record->SetPathByNumber(numbers, FALSE);

  AttributePath inOld;
  record->ResolveAttributePath(oldOwner, inOld);
  EXPECT_EQ(inOld.attribute, oldTag);

  AttributePath inNew;
  record->ResolveAttributePath(newOwner, inNew);
  EXPECT_EQ(inNew.attribute, newTag);
  IParamBlock2* pb = newOwner->GetParamBlock(0);
  // The resolved owner is the controller of table item 1, the second one, which holds the
  // container.
  EXPECT_EQ(inNew.owner, pb->GetController(p_items, 1));
  EXPECT_EQ(inNew.container, pb->GetController(p_items, 1)->GetCustAttribContainer());
  EXPECT_EQ(inNew.attributeNumber, 1);
  EXPECT_EQ(inNew.containerNumber, 0);
  EXPECT_EQ(std::vector<int>(inNew.found.begin(), inNew.found.end()), (std::vector<int>{1, 3, 1, 0, 1}));

  // Only the record was held in the scene, so only it is released; the two owners are only
  // deleted.
  record->ReleaseFromScene();
  record->DeleteMe();
  oldOwner->DeleteMe();
  newOwner->DeleteMe();
}

// The removed record names A, but the other item has only B, and nullptr gives nothing to search.
// Both Override calls must leave the item and the record's numbers as they were.
TEST_F(RefAnimCATest, PathThatDoesNotResolveChangesNothing) {
  INode* node = MakeItem({L"A", L"B"});
  RefNode* owner = Reference(node);
  Attributes(node)->RemoveCustAttrib(0);
  RefAnim* removed = RecordFlagged(owner, REFANIM_REMOVED);
  ASSERT_NE(removed, nullptr);
  INode* other = MakeItem({L"B"}, L"Box02");

  removed->Override(other);
  removed->Override(nullptr);

  EXPECT_EQ(NamesOf(other), (std::vector<WStr>{L"B"}));
  EXPECT_EQ(Numbers(removed), (std::vector<int>{4, 0, 1}));
}

}  // namespace
