// Records of animatables that reference other things: a change that reaches
// the animatable through a watched reference (a node it follows, a path
// child) is not the user's change of the animatable; a change through a
// reference only the animatable uses is. The animatable can switch the
// tracking off and on.
#include <gtest/gtest.h>

#include "ChunkStream.h"
#include "KindsTestScene.h"
#include "RefMessages.h"
#include "refanim_kinds/RefAnimWithRefs.h"

namespace {

using kindstest::KindsScene;

// A position controller whose references are: 0 a node it follows, 1 a
// private target, 2 a float controller shown as its sub-anim.
host::ConfigurableClassSpec FollowerSpec() {
  host::ConfigurableClassSpec spec;
  spec.superClassID = CTRL_POSITION_CLASS_ID;
  // Class ID of the "Follower" test class.
  spec.classID = Class_ID(0xFF8826DE, 0);
  spec.className = L"Follower";
  spec.numRefs = 3;
  // Ties the sub-anim "Amount" to reference 2, which makes reference 2 a path child the record
  // watches.
  spec.subAnims = {{L"Amount", 2}};
  return spec;
}

// A plain reference target with no references, wired in as the follower's private reference 1.
host::ConfigurableClassSpec PlainTargetSpec() {
  host::ConfigurableClassSpec spec;
  spec.superClassID = REF_TARGET_CLASS_ID;
  spec.classID = Class_ID(0x7e5a0301, 0x1);
  spec.className = L"FollowerData";
  return spec;
}

// Broadcasts the message from target to its dependents for all time; part defaults to PART_ALL but
// carries the on/off value for REFMSG_ENABLE_STATE_CHANGED.
void Send(ReferenceTarget* target, RefMessage message, PartID part = PART_ALL) {
  target->NotifyDependents(FOREVER, part, message);
}

class RefAnimWithRefsTest : public KindsScene {
 protected:
  // All three references are wired before the controller is set on Box01, and the record is looked
  // up only afterwards. record_ is null if the record is not a RefAnimWithRefs, which each test
  // asserts against.
  void SetUp() override {
    KindsScene::SetUp();
    leader_ = MakeBoxNode(L"Leader");
    node_ = MakeBoxNode(L"Box01");
    ctrl_ = host::CreateConfigurable(FollowerSpec());
    private_ = host::CreateConfigurable(PlainTargetSpec());
    sub_ = static_cast<ReferenceTarget*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
    ctrl_->ReplaceReference(0, leader_);
    ctrl_->ReplaceReference(1, private_);
    ctrl_->ReplaceReference(2, sub_);
    node_->GetTMController()->SetPositionController(static_cast<Control*>(ctrl_));
    owner_ = Reference(node_);
    record_ = dynamic_cast<RefAnimWithRefs*>(RecordOf(owner_, ctrl_));
  }

  INode* leader_ = nullptr;
  INode* node_ = nullptr;
  ReferenceTarget* ctrl_ = nullptr;
  ReferenceTarget* private_ = nullptr;
  ReferenceTarget* sub_ = nullptr;
  RefNode* owner_ = nullptr;
  RefAnimWithRefs* record_ = nullptr;
};

TEST_F(RefAnimWithRefsTest, RecordWatchesTheNodeAndThePathChildButNotThePrivateTarget) {
  ASSERT_NE(record_, nullptr);
  EXPECT_EQ(record_->ClassID(), REFANIM_WITHREFS_CLASS_ID);
  EXPECT_TRUE(record_->IsGenericKind());
  // Reference 0 is the controller itself, then the followed node and the path child; the private
  // target is not among them, and index 3 is past the end and reads null.
  ASSERT_EQ(record_->NumRefs(), 3);
  EXPECT_EQ(record_->GetReference(0), ctrl_);
  EXPECT_EQ(record_->GetReference(1), static_cast<ReferenceTarget*>(leader_));
  EXPECT_EQ(record_->GetReference(2), sub_);
  EXPECT_EQ(record_->GetReference(3), nullptr);
  // Watched references are not real dependencies of the record.
  EXPECT_FALSE(record_->IsRealDependency(static_cast<ReferenceTarget*>(leader_)));
  EXPECT_FALSE(record_->IsRealDependency(sub_));
}

// ---- marking

enum class Edit { Leader, SubAnim, Private, Own };

struct MarkCase {
  const char* what;
  Edit edit;
  bool modified;
};

class WithRefsMarkingTest : public RefAnimWithRefsTest, public ::testing::WithParamInterface<MarkCase> {
 protected:
  // Each edit is a REFMSG_CHANGE sent from one target; a leader or sub-anim change reaches the
  // record both through its watched reference and as the controller's echo.
  void Apply(Edit edit) {
    switch (edit) {
      case Edit::Leader:
        Send(leader_, REFMSG_CHANGE);
        break;
      case Edit::SubAnim:
        Send(sub_, REFMSG_CHANGE);
        break;
      case Edit::Private:
        Send(private_, REFMSG_CHANGE);
        break;
      case Edit::Own:
        Send(ctrl_, REFMSG_CHANGE);
        break;
    }
  }
};

TEST_P(WithRefsMarkingTest, OnlyChangesNotComingThroughAWatchedReferenceMark) {
  const MarkCase& c = GetParam();
  ASSERT_NE(record_, nullptr);
  Apply(c.edit);
  // For a watched source the record swallows the controller's echo, so the flag stays clear; a
  // private-target or own change sets it.
  EXPECT_EQ(record_->TestFlag(REFANIM_MODIFIED), c.modified ? TRUE : FALSE);
  // The echo was consumed: the controller's own change counts next.
  Send(ctrl_, REFMSG_CHANGE);
  EXPECT_TRUE(record_->TestFlag(REFANIM_MODIFIED));
}

TEST_P(WithRefsMarkingTest, DisabledTrackingIgnoresEveryChangeUntilEnabledAgain) {
  const MarkCase& c = GetParam();
  ASSERT_NE(record_, nullptr);
  // Part 0 switches tracking off; while it is off neither the case's edit nor the controller's own
  // change sets any flag.
  Send(ctrl_, REFMSG_ENABLE_STATE_CHANGED, 0);
  EXPECT_FALSE(record_->IsTrackingEnabled());
  Apply(c.edit);
  Send(ctrl_, REFMSG_CHANGE);
  EXPECT_EQ(record_->GetFlags(), 0);
  // A value other than 0 or 1 leaves tracking off here.
  Send(ctrl_, REFMSG_ENABLE_STATE_CHANGED, 7);  // neither on nor off
  EXPECT_FALSE(record_->IsTrackingEnabled());
  Send(ctrl_, REFMSG_ENABLE_STATE_CHANGED, 1);
  EXPECT_TRUE(record_->IsTrackingEnabled());
  Apply(c.edit);
  // Once tracking is back on, the same edit gives the same result as in the enabled test.
  EXPECT_EQ(record_->TestFlag(REFANIM_MODIFIED), c.modified ? TRUE : FALSE);
}

INSTANTIATE_TEST_SUITE_P(Edits, WithRefsMarkingTest,
                         ::testing::Values(MarkCase{"FollowedNodeMoves", Edit::Leader, false},
                                           MarkCase{"PathChildChanges", Edit::SubAnim, false},
                                           MarkCase{"PrivateTargetChanges", Edit::Private, true},
                                           MarkCase{"ControllerChanges", Edit::Own, true}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.what); });

TEST_F(RefAnimWithRefsTest, ChangeDuringLoadOrUndoMarksNothing) {
  ASSERT_NE(record_, nullptr);
  {
    // The load phase lasts only for this block; a change inside it sets no flag.
    OperationPhaseScope load(VT_PHASE_LOAD);
    Send(ctrl_, REFMSG_CHANGE);
  }
  EXPECT_EQ(record_->GetFlags(), 0);
  theHold.Begin();
  Send(ctrl_, REFMSG_CHANGE);
  // A change inside an accepted hold sets the flag, and undoing that hold clears it again.
  theHold.Accept(L"Edit");
  EXPECT_TRUE(record_->TestFlag(REFANIM_MODIFIED));
  theHold.Undo();
  EXPECT_FALSE(record_->TestFlag(REFANIM_MODIFIED));
}

// ---- a new animatable

TEST_F(RefAnimWithRefsTest, ModifiedRecordKeepsItsWatchedReferencesForANewAnimatable) {
  ASSERT_NE(record_, nullptr);
  // Marks the record modified so the new animatable does not replace its watched references.
  record_->SetFlags(REFANIM_MODIFIED);
  ReferenceTarget* other = host::CreateConfigurable(FollowerSpec());
  record_->SetAnim(other);
  EXPECT_EQ(record_->GetAnim(), other);
  ASSERT_EQ(record_->NumRefs(), 3);
  // The old leader and sub-anim stay in references 1 and 2 although they belong to the previous
  // controller.
  EXPECT_EQ(record_->GetReference(1), static_cast<ReferenceTarget*>(leader_));
  EXPECT_EQ(record_->GetReference(2), sub_);
  record_->SetAnim(nullptr);
}

TEST_F(RefAnimWithRefsTest, UnmodifiedRecordWatchesOnlyTheNewAnimatablesReferences) {
  ASSERT_NE(record_, nullptr);
  // A follower without references, used by another node.
  ReferenceTarget* other = host::CreateConfigurable(FollowerSpec());
  MakeBoxNode(L"Box02")->GetTMController()->SetPositionController(static_cast<Control*>(other));
  record_->SetAnim(other);
  // Unmodified, the record takes the new follower's references, and since that follower has none
  // only the animatable slot remains.
  EXPECT_EQ(record_->NumRefs(), 1);
  // A change of the old leader no longer swallows the new controller's.
  Send(leader_, REFMSG_CHANGE);
  Send(other, REFMSG_CHANGE);
  // The old leader is no longer watched, so the new controller's change is not treated as an echo
  // and sets the flag.
  EXPECT_TRUE(record_->TestFlag(REFANIM_MODIFIED));
}

// ---- scene files

TEST_F(RefAnimWithRefsTest, SaveAndOpenRestoreTheWatchedReferences) {
  ASSERT_NE(record_, nullptr);
  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);

  INode* node = GetCOREInterface()->GetINodeByName(L"Box01");
  INode* leader = GetCOREInterface()->GetINodeByName(L"Leader");
  // After the open the scene is searched by name; the node "Ref" holds the helper whose record
  // nodes own the records.
  INode* helperNode = GetCOREInterface()->GetINodeByName(L"Ref");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(helperNode, nullptr);
  Control* ctrl = PositionOf(node);
  auto* helper = dynamic_cast<VantorelHelper*>(helperNode->GetObjectRef());
  ASSERT_NE(helper, nullptr);
  RefAnimWithRefs* opened = nullptr;
  // Stops at the first record node that has a RefAnimWithRefs for the opened controller.
  for (int i = 0; i < helper->NumRefNodes() && !opened; ++i)
    if (RefNode* refNode = helper->GetRefNode(i)) opened = dynamic_cast<RefAnimWithRefs*>(RecordOf(refNode, ctrl));
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->NumRefs(), 3);
  // The watched references point to the opened leader and the opened controller's reference 2, not
  // to objects from before the save.
  EXPECT_EQ(opened->GetReference(1), static_cast<ReferenceTarget*>(leader));
  EXPECT_EQ(opened->GetReference(2), ctrl->GetReference(2));
  EXPECT_TRUE(opened->IsTrackingEnabled());
  // The opened record tells echoes from the user's changes as before.
  Send(leader, REFMSG_CHANGE);
  EXPECT_EQ(opened->GetFlags(), 0);
  Send(ctrl, REFMSG_CHANGE);
  EXPECT_TRUE(opened->TestFlag(REFANIM_MODIFIED));
}

struct CountCase {
  const char* what;
  int count;
  IOResult result;
  int numRefs;
};

class WithRefsCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(WithRefsCountTest, CountFromTheFileIsBounded) {
  const CountCase& c = GetParam();
  // Writes an empty base chunk followed by a count chunk holding c.count as a raw int.
  host::ChunkWriter out;
  out.BeginChunk(REFANIM_CHUNK_BASE);
  out.EndChunk();
  out.BeginChunk(REFANIM_WITHREFS_CHUNK_COUNT);
  out.Write(&c.count, sizeof c.count, nullptr);
  out.EndChunk();
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnimWithRefs record;
  EXPECT_EQ(record.Load(&in), c.result);
  // The record always has its animatable slot, so a count of 3 gives 4 references and 0 gives 1; a
  // negative count, or one of 1048577 or more, fails the load and leaves only that slot.
  EXPECT_EQ(record.NumRefs(), c.numRefs);
}

INSTANTIATE_TEST_SUITE_P(Counts, WithRefsCountTest,
                         ::testing::Values(CountCase{"ThreeSlots", 3, IO_OK, 4}, CountCase{"NoSlots", 0, IO_OK, 1},
                                           CountCase{"NegativeCount", -5, IO_ERROR, 1},
                                           CountCase{"CountAboveTheBound", 1048577, IO_ERROR, 1},
                                           CountCase{"HugeCount", 0x7fffffff, IO_ERROR, 1}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.what); });

TEST_F(RefAnimWithRefsTest, UserReplacingTheWatchingControllerIsRecordedAsReplaced) {
  ASSERT_NE(record_, nullptr);
  ReferenceTarget* mine = host::CreateConfigurable(FollowerSpec());
  // Setting a new position controller on Box01 is the user's replacement of the watched
  // controller.
  node_->GetTMController()->SetPositionController(static_cast<Control*>(mine));
  // The owner holds a record flagged REFANIM_REPLACED whose animatable is the new controller.
  RefAnim* replaced = RecordFlagged(owner_, REFANIM_REPLACED);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->GetAnim(), mine);
  // The old leader's changes reach nothing that is gone.
  Send(leader_, REFMSG_CHANGE);
  Send(mine, REFMSG_CHANGE);
}

}  // namespace
