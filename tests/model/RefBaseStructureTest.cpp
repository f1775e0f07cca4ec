// Structure changes below a referenced item: the user adds or deletes a
// custom attribute, and the records follow (renumbered paths, Added and
// Removed records), while the plug-in's own changes are left alone.
#include <gtest/gtest.h>

#include "ModelTestScene.h"
#include "core/OperationState.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"

namespace {

// Each test calls MakeRecordWithAttributes first, since node_ and helper_ are only set there;
// Container() is read again on every use because some tests create the container after the record
// exists.
class RefBaseStructureTest : public modeltest::SceneFixture {
 protected:
  // Box node whose object carries count attributes, and its record.
  RefNode* MakeRecordWithAttributes(int count) {
    helper_ = MakeHelper();
    node_ = MakeBoxNode();
    Object* box = BaseObjectOf(node_);
    // The container is only allocated when there are attributes to add, so a count of 0 leaves the
    // base object with no container, which ContainerAppearingWithAnAttributeIsRecordedAsAdded
    // checks with ASSERT_EQ(Container(), nullptr).
    if (count > 0) box->AllocCustAttribContainer();
    // The attributes are appended before the record is made, so their controllers belong to the
    // tree the record walks when it is created and are not structure changes.
    for (int i = 0; i < count; ++i) Container()->AppendCustAttrib(MakeAttribute());
    return helper_->CreateRefNode(node_);
  }
  // Not cached: after a test calls AllocCustAttribContainer, an earlier null answer would be
  // stale.
  ICustAttribContainer* Container() { return BaseObjectOf(node_)->GetCustAttribContainer(); }
  // The float controller an attribute shows.
  static ReferenceTarget* AmountOf(CustAttrib* attribute) { return attribute->GetReference(0); }
  // A linear search that skips empty entries and answers null when no record holds anim, so tests
  // can assert that a record is there.
  static RefAnim* RecordOf(RefBase* owner, ReferenceTarget* anim) {
    for (RefAnim* record : owner->GetRefAnims())
      if (record && record->GetAnim() == anim) return record;
    return nullptr;
  }
  // Copies the path numbers into a vector so that whole paths compare with EXPECT_EQ and are
  // printed on failure.
  static std::vector<int> Numbers(RefAnim* record) {
    std::vector<int> out;
    for (int n : record->GetPathByNumber()) out.push_back(n);
    return out;
  }
  // Whether the plug-in has a record class for custom attributes; the
  // Added and Removed records are of that class.
  static bool HasAttributeRecords() {
    // A null answer from the factory means the kind is not made, and the Added and Removed checks
    // are then skipped; a probe that is made is handed back through MaybeAutoDelete rather than
    // kept.
    RefAnim* probe = CreateRefAnimOfKind(REFANIM_KIND_CA);
    if (!probe) return false;
    probe->MaybeAutoDelete();
    return true;
  }
  // Added and Removed records are expected at the end of the table; an empty table answers null
  // rather than indexing -1.
  static RefAnim* LastEntry(RefBase* owner) {
    return owner->NumRefAnims() ? static_cast<RefAnim*>(owner->GetRefAnim(owner->NumRefAnims() - 1)) : nullptr;
  }

  VantorelHelper* helper_ = nullptr;
  INode* node_ = nullptr;
};

TEST_F(RefBaseStructureTest, AttributeControllersAreRecordedBelowTheContainer) {
  RefNode* record = MakeRecordWithAttributes(2);
  RefAnim* first = RecordOf(record, AmountOf(Container()->GetCustAttrib(0)));
  RefAnim* second = RecordOf(record, AmountOf(Container()->GetCustAttrib(1)));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // With two attributes, the paths differ only in the third number, 1 for the first attribute and
  // 2 for the second.
  EXPECT_EQ(Numbers(first), (std::vector<int>{4, 0, 1, 1}));
  EXPECT_EQ(Numbers(second), (std::vector<int>{4, 0, 2, 1}));
}

TEST_F(RefBaseStructureTest, AddingAnAttributeInFrontMovesTheRecordsBehindItUp) {
  RefNode* record = MakeRecordWithAttributes(2);
  RefAnim* first = RecordOf(record, AmountOf(Container()->GetCustAttrib(0)));
  RefAnim* second = RecordOf(record, AmountOf(Container()->GetCustAttrib(1)));
  int entries = record->NumRefAnims();

  // Inserting at index 0 moves first from {4,0,1,1} to {4,0,2,1} and second from {4,0,2,1} to
  // {4,0,3,1}, while their flags stay 0.
  Container()->InsertCustAttrib(0, MakeAttribute());

  EXPECT_EQ(Numbers(first), (std::vector<int>{4, 0, 2, 1}));
  EXPECT_EQ(Numbers(second), (std::vector<int>{4, 0, 3, 1}));
  EXPECT_EQ(first->GetFlags(), 0);
  EXPECT_EQ(second->GetFlags(), 0);
  // Exactly one entry is appended for the new attribute; the existing records are renumbered in
  // place, not made again.
  ASSERT_EQ(record->NumRefAnims(), entries + 1);
  if (HasAttributeRecords()) {
    RefAnim* added = LastEntry(record);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetFlags(), REFANIM_ADDED);
    EXPECT_EQ(added->GetAnim(), Container()->GetCustAttrib(0));
    EXPECT_EQ(Numbers(added), (std::vector<int>{4, 0, 1}));
  }
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

TEST_F(RefBaseStructureTest, RemovingAnAttributeMovesTheRecordsBehindItDown) {
  RefNode* record = MakeRecordWithAttributes(2);
  ReferenceTarget* kept = AmountOf(Container()->GetCustAttrib(1));
  int entries = record->NumRefAnims();

  // Removing index 0 moves the kept controller's record from {4,0,2,1} to {4,0,1,1}; it is looked
  // up again by its anim.
  Container()->RemoveCustAttrib(0);

  RefAnim* second = RecordOf(record, kept);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Numbers(second), (std::vector<int>{4, 0, 1, 1}));
  ASSERT_EQ(record->NumRefAnims(), entries + 1);
  if (HasAttributeRecords()) {
    RefAnim* removed = LastEntry(record);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetFlags(), REFANIM_REMOVED);
    // A Removed record keeps the path of the dropped attribute but holds no anim.
    EXPECT_EQ(removed->GetAnim(), nullptr);
    EXPECT_EQ(Numbers(removed), (std::vector<int>{4, 0, 1}));
  }
}

TEST_F(RefBaseStructureTest, ContainerAppearingWithAnAttributeIsRecordedAsAdded) {
  RefNode* record = MakeRecordWithAttributes(0);
  int entries = record->NumRefAnims();
  Object* box = BaseObjectOf(node_);
  ASSERT_EQ(Container(), nullptr);
  // Both the container and its attribute appear after the record was made, so the record sees them
  // as one structure change.
  box->AllocCustAttribContainer();
  CustAttrib* attribute = MakeAttribute();
  Container()->AppendCustAttrib(attribute);

  ASSERT_EQ(record->NumRefAnims(), entries + 1);
  if (HasAttributeRecords()) {
    RefAnim* added = LastEntry(record);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetFlags(), REFANIM_ADDED);
    EXPECT_EQ(added->GetAnim(), attribute);
    EXPECT_EQ(Numbers(added), (std::vector<int>{4, 0, 1}));
  }
  // The tree now shows the container, so a second message changes nothing.
  PartID part = PART_ALL;
  // This is the same message and part a real change sends.
  record->NotifyRefChanged(FOREVER, node_, part, REFMSG_SUBANIM_STRUCTURE_CHANGED, TRUE);
  EXPECT_EQ(record->NumRefAnims(), entries + 1);
}

TEST_F(RefBaseStructureTest, AttributeChangesDuringALoadAreNotTheUsers) {
  RefNode* record = MakeRecordWithAttributes(2);
  RefAnim* first = RecordOf(record, AmountOf(Container()->GetCustAttrib(0)));
  int entries = record->NumRefAnims();
  {
    // Inside a load phase the insert counts as the plug-in's own change: no record is added and
    // first keeps {4,0,1,1}.
    OperationPhaseScope load(VT_PHASE_LOAD);
    Container()->InsertCustAttrib(0, MakeAttribute());
  }
  EXPECT_EQ(record->NumRefAnims(), entries);
  EXPECT_EQ(Numbers(first), (std::vector<int>{4, 0, 1, 1}));
  // Broadcasting 0xDFA7 after the phase must still add nothing, so the change is not picked up
  // later either.
  BroadcastNotification(0xDFA7);
  EXPECT_EQ(record->NumRefAnims(), entries);
}

TEST_F(RefBaseStructureTest, UndoneStructureChangeIsRecollectedAtTheNextCollect) {
  // Only node_ and its one attribute are needed from this call; the test then works on a second,
  // plain record.
  MakeRecordWithAttributes(1);
  // A plain record, as the scene loader makes one, on the same node.
  auto* record = new RefBase(FALSE);
  record->ReplaceReference(0, node_);
  // The append runs inside a hold so that it can be undone; after the undo the plain record waits
  // for a recollect while its tree stays rooted at node_, and Collect clears the wait.
  theHold.Begin();
  Container()->AppendCustAttrib(MakeAttribute());
  theHold.Accept(L"Add Attribute");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(record->IsRecollectPending());
  EXPECT_EQ(record->GetRecordedTree()->Anim, node_);
  record->Collect();
  EXPECT_FALSE(record->IsRecollectPending());
  // A plain record has no owner, so it is deleted here.
  record->DeleteMe();
}

}  // namespace
