// Records of animatables kept with their references: a change of the
// animatable's own values (Toggled) keeps the user's animatable over a
// reload while it takes the file's independent references; a new reference
// set (Modified) puts the user's whole animatable back; an echo of an
// independent reference's change is no change of the animatable.
#include <gtest/gtest.h>

#include "ChunkStream.h"
#include "KindsTestScene.h"
#include "MaxScript.h"
#include "RefMessages.h"
#include "refanim_kinds/RefAnimIndepRefs.h"

namespace {

using kindstest::KindsScene;

// A position controller whose references are: 0 a float controller shown as
// its sub-anim, 1 a private target, 2 a target another maker uses too.
host::ConfigurableClassSpec IndepPositionSpec() {
  // The controller has three references, and its single sub-anim "Amount" maps to reference 0.
  host::ConfigurableClassSpec spec;
  spec.superClassID = CTRL_POSITION_CLASS_ID;
  spec.classID = Class_ID(0x87A6DF25, 0);
  spec.className = L"IndepPosition";
  spec.numRefs = 3;
  spec.subAnims = {{L"Amount", 0}};
  return spec;
}

host::ConfigurableClassSpec PlainTargetSpec() {
  host::ConfigurableClassSpec spec;
  spec.superClassID = REF_TARGET_CLASS_ID;
  spec.classID = Class_ID(0x7e5a0201, 0x1);
  spec.className = L"PlainTarget";
  return spec;
}

// One reference slot, used to hold the shared target a second time so that it has two makers.
host::ConfigurableClassSpec SharerSpec() {
  host::ConfigurableClassSpec spec;
  spec.superClassID = REF_TARGET_CLASS_ID;
  spec.classID = Class_ID(0x7e5a0202, 0x1);
  spec.className = L"Sharer";
  spec.numRefs = 1;
  return spec;
}

// Sends REFMSG_CHANGE for every part and all time, from the target to its dependents.
void Change(ReferenceTarget* target) { target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

class RefAnimIndepRefsTest : public KindsScene {
 protected:
  void SetUp() override {
    KindsScene::SetUp();
    node_ = MakeBoxNode();
    ctrl_ = host::CreateConfigurable(IndepPositionSpec());
    sub_ = static_cast<ReferenceTarget*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
    private_ = host::CreateConfigurable(PlainTargetSpec());
    shared_ = host::CreateConfigurable(PlainTargetSpec());
    ctrl_->ReplaceReference(0, sub_);
    ctrl_->ReplaceReference(1, private_);
    ctrl_->ReplaceReference(2, shared_);
    // The controller becomes the node's position controller, so it is saved and reloaded with the
    // node.
    node_->GetTMController()->SetPositionController(static_cast<Control*>(ctrl_));
    // Another user of the shared target, kept in the scene by a node.
    sharer_ = host::CreateConfigurable(SharerSpec());
    // This second holder of shared_ is what gives reference 2 an independence flag of 1.
    sharer_->ReplaceReference(0, shared_);
    path_ = SaveItem(node_, "source.max");
    owner_ = Reference(node_);
    // The dynamic_cast gives null when the record found is of another kind; each test asserts on
    // it before use.
    record_ = dynamic_cast<RefAnimIndepRefs*>(RecordOf(owner_, ctrl_));
  }
  void TearDown() override {
    // The sharer drops its hold on the shared target before the scene is torn down.
    sharer_->DeleteAllRefsFromMe();
    KindsScene::TearDown();
  }

  INode* node_ = nullptr;
  ReferenceTarget* ctrl_ = nullptr;
  ReferenceTarget* sub_ = nullptr;
  ReferenceTarget* private_ = nullptr;
  ReferenceTarget* shared_ = nullptr;
  ReferenceTarget* sharer_ = nullptr;
  WStr path_;
  RefNode* owner_ = nullptr;
  RefAnimIndepRefs* record_ = nullptr;
};

TEST_F(RefAnimIndepRefsTest, RecordWatchesEveryReferenceAndTellsWhichLiveOnTheirOwn) {
  ASSERT_NE(record_, nullptr);
  EXPECT_EQ(record_->ClassID(), REFANIM_INDEPREFS_CLASS_ID);
  // Slot 0 is the controller, and slots 1 to 3 are its references in order, so index i of the
  // controller is slot i + 1. Slot 4 lies past the end and reads null.
  EXPECT_EQ(record_->NumRefs(), 4);
  EXPECT_EQ(record_->GetReference(0), ctrl_);
  EXPECT_EQ(record_->GetReference(1), sub_);
  EXPECT_EQ(record_->GetReference(2), private_);
  EXPECT_EQ(record_->GetReference(3), shared_);
  EXPECT_EQ(record_->GetReference(4), nullptr);
  // Independence flags are indexed by the controller's reference, not by the record's slot.
  EXPECT_EQ(record_->GetIndependenceFlag(0), 1);  // a sub-anim
  EXPECT_EQ(record_->GetIndependenceFlag(1), 0);  // only the controller uses it
  EXPECT_EQ(record_->GetIndependenceFlag(2), 1);  // another maker uses it
  // Watched references are weak; the animatable only while the user's
  // state is kept.
  EXPECT_FALSE(record_->IsRealDependency(sub_));
  EXPECT_FALSE(record_->IsRealDependency(ctrl_));
  // Setting REFANIM_TOGGLED makes the controller a real dependency, while its references stay
  // weak.
  record_->SetFlags(REFANIM_TOGGLED);
  EXPECT_TRUE(record_->IsRealDependency(ctrl_));
  EXPECT_FALSE(record_->IsRealDependency(private_));
}

// ---- marking

enum class Edit { SubAnim, Shared, Private, Own, NewReference, OwnDuringLoad };

struct MarkCase {
  const char* what;
  Edit edit;
  int flags;
};

class IndepRefsMarkingTest : public RefAnimIndepRefsTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(IndepRefsMarkingTest, UserEditMarksTheRecordAsItDeserves) {
  const MarkCase& c = GetParam();
  ASSERT_NE(record_, nullptr);
  switch (c.edit) {
    case Edit::SubAnim:
      Change(sub_);
      break;
    case Edit::Shared:
      Change(shared_);
      break;
    case Edit::Private:
      Change(private_);
      break;
    case Edit::Own:
      Change(ctrl_);
      break;
    case Edit::NewReference:
      // Replacing a reference and then sending a change gives REFANIM_MODIFIED instead of
      // REFANIM_TOGGLED.
      ctrl_->ReplaceReference(1, host::CreateConfigurable(PlainTargetSpec()));
      Change(ctrl_);
      break;
    case Edit::OwnDuringLoad: {
      OperationPhaseScope load(VT_PHASE_LOAD);
      Change(ctrl_);
      break;
    }
  }
  // The flags are compared whole, so an extra bit set alongside the expected one also fails.
  EXPECT_EQ(record_->GetFlags(), c.flags);
  // The echo was consumed: the next own change of the controller counts.
  if (c.flags == 0) {
    Change(ctrl_);
    EXPECT_EQ(record_->GetFlags(), REFANIM_TOGGLED);
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, IndepRefsMarkingTest,
                         ::testing::Values(MarkCase{"SubAnimChangeIsAnEcho", Edit::SubAnim, 0},
                                           MarkCase{"SharedReferenceChangeIsAnEcho", Edit::Shared, 0},
                                           MarkCase{"PrivateReferenceChangeIsTheControllersOwn", Edit::Private,
                                                    REFANIM_TOGGLED},
                                           MarkCase{"OwnValueChangeToggles", Edit::Own, REFANIM_TOGGLED},
                                           MarkCase{"NewReferenceSetModifies", Edit::NewReference, REFANIM_MODIFIED},
                                           MarkCase{"ChangeDuringLoadIsIgnored", Edit::OwnDuringLoad, 0}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.what); });

TEST_F(RefAnimIndepRefsTest, ToggleIsUndoable) {
  ASSERT_NE(record_, nullptr);
  // The toggle is recorded inside a hold, so undoing the hold clears the flag back to 0.
  theHold.Begin();
  Change(ctrl_);
  theHold.Accept(L"Edit");
  EXPECT_EQ(record_->GetFlags(), REFANIM_TOGGLED);
  theHold.Undo();
  EXPECT_EQ(record_->GetFlags(), 0);
}

// ---- reload

TEST_F(RefAnimIndepRefsTest, ToggledControllerStaysAndTakesTheFilesIndependentReferences) {
  ASSERT_NE(record_, nullptr);
  Change(ctrl_);
  ASSERT_EQ(record_->GetFlags(), REFANIM_TOGGLED);

  // A toggled controller stays the same object through the reload.
  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  Control* placed = PositionOf(fresh);
  ASSERT_EQ(placed, ctrl_);
  // The private reference keeps the user's target; the sub-anim and the
  // shared target are the file's.
  EXPECT_EQ(ctrl_->GetReference(1), private_);
  EXPECT_NE(ctrl_->GetReference(0), sub_);
  EXPECT_NE(ctrl_->GetReference(0), nullptr);
  EXPECT_NE(ctrl_->GetReference(2), shared_);
  EXPECT_NE(ctrl_->GetReference(2), nullptr);
  // The record watches the references the controller has now.
  EXPECT_EQ(record_->GetAnim(), ctrl_);
  EXPECT_EQ(record_->NumRefs(), 4);
  // Slot i + 1 of the record must match reference i of the controller after the reload.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record_->GetReference(i + 1), ctrl_->GetReference(i)) << i;
  EXPECT_EQ(record_->GetFlags(), REFANIM_TOGGLED);
}

TEST_F(RefAnimIndepRefsTest, ModifiedControllerComesBackWhole) {
  ASSERT_NE(record_, nullptr);
  ReferenceTarget* mine = host::CreateConfigurable(PlainTargetSpec());
  ctrl_->ReplaceReference(2, mine);
  Change(ctrl_);
  ASSERT_TRUE(record_->TestFlag(REFANIM_MODIFIED));

  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(PositionOf(fresh), ctrl_);
  // A modified controller keeps all three of its own references, including the new target in
  // reference 2.
  EXPECT_EQ(ctrl_->GetReference(0), sub_);
  EXPECT_EQ(ctrl_->GetReference(1), private_);
  EXPECT_EQ(ctrl_->GetReference(2), mine);
}

TEST_F(RefAnimIndepRefsTest, UntouchedRecordFollowsTheFile) {
  ASSERT_NE(record_, nullptr);
  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  Control* fileCtrl = PositionOf(fresh);
  // An untouched controller is replaced by the one read from the file.
  ASSERT_NE(fileCtrl, ctrl_);
  // The owner may renew its records after the update: look the record up.
  auto* record = dynamic_cast<RefAnimIndepRefs*>(RecordOf(owner_, fileCtrl));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->NumRefs(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record->GetReference(i + 1), fileCtrl->GetReference(i)) << i;
  EXPECT_EQ(record->GetFlags(), 0);
}

TEST_F(RefAnimIndepRefsTest, CollectMarksModifiedWhenTheReferencesChangedSilently) {
  ASSERT_NE(record_, nullptr);
  {
    // A reference swapped while messages are not heard (during a load).
    OperationPhaseScope load(VT_PHASE_LOAD);
    // The swap happens during a load, so no message marks the record and the flags stay 0 until
    // Collect.
    ctrl_->ReplaceReference(1, host::CreateConfigurable(PlainTargetSpec()));
  }
  EXPECT_EQ(record_->GetFlags(), 0);
  // Collect finds the swapped reference on its own and marks the record modified.
  record_->Collect(node_);
  EXPECT_TRUE(record_->TestFlag(REFANIM_MODIFIED));
}

// ---- scene files

TEST_F(RefAnimIndepRefsTest, SaveAndOpenKeepTheWatchedReferencesAndFlags) {
  ASSERT_NE(record_, nullptr);
  Change(ctrl_);
  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);

  INode* node = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(node, nullptr);
  Control* ctrl = PositionOf(node);
  RefAnimIndepRefs* opened = nullptr;
  INode* helperNode = GetCOREInterface()->GetINodeByName(L"Ref");
  ASSERT_NE(helperNode, nullptr);
  auto* helper = dynamic_cast<VantorelHelper*>(helperNode->GetObjectRef());
  ASSERT_NE(helper, nullptr);
  // Each reference node of the helper is searched, and the search stops at the first record found
  // for the opened controller.
  for (int i = 0; i < helper->NumRefNodes() && !opened; ++i)
    if (RefNode* refNode = helper->GetRefNode(i)) opened = dynamic_cast<RefAnimIndepRefs*>(RecordOf(refNode, ctrl));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetFlags(), REFANIM_TOGGLED);
  ASSERT_EQ(opened->NumRefs(), 4);
  // Slots and independence flags both survive the save and the open.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(opened->GetReference(i + 1), ctrl->GetReference(i)) << i;
  EXPECT_EQ(opened->GetIndependenceFlag(0), 1);
  EXPECT_EQ(opened->GetIndependenceFlag(1), 0);
  EXPECT_EQ(opened->GetIndependenceFlag(2), 1);
}

// ---- damaged chunks

std::vector<std::uint8_t> IndepRefsChunks(int count, int flags) {
  host::ChunkWriter out;
  out.BeginChunk(REFANIM_CHUNK_BASE);
  out.EndChunk();
  out.BeginChunk(REFANIM_INDEPREFS_CHUNK_COUNT);
  out.Write(&count, sizeof count, nullptr);
  out.EndChunk();
  for (int i = 0; i < flags; ++i) {
    int flag = i % 2;
    out.BeginChunk(REFANIM_INDEPREFS_CHUNK_FLAG);
    out.Write(&flag, sizeof flag, nullptr);
    out.EndChunk();
  }
  return out.Bytes();
}

struct CountCase {
  const char* what;
  int count;
  int flags;
  IOResult result;
  int numRefs;
};

class IndepRefsCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(IndepRefsCountTest, CountFromTheFileIsBounded) {
  const CountCase& c = GetParam();
  std::vector<std::uint8_t> bytes = IndepRefsChunks(c.count, c.flags);
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnimIndepRefs record;
  EXPECT_EQ(record.Load(&in), c.result);
  EXPECT_EQ(record.NumRefs(), c.numRefs);
}

// NumRefs counts the controller slot plus one slot per flag read. Three flags give 4, and a count
// of 1000000 with 2 flags gives 3. Negative counts, 1048577 and 0x7fffffff each fail to load and
// leave 1 slot.
INSTANTIATE_TEST_SUITE_P(Counts, IndepRefsCountTest,
                         ::testing::Values(CountCase{"ThreeFlagsGiveThreeSlots", 3, 3, IO_OK, 4},
                                           CountCase{"SlotsFollowTheFlagsRead", 1000000, 2, IO_OK, 3},
                                           CountCase{"NegativeCount", -1, 2, IO_ERROR, 1},
                                           CountCase{"CountAboveTheBound", 1048577, 0, IO_ERROR, 1},
                                           CountCase{"HugeCount", 0x7fffffff, 0, IO_ERROR, 1}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.what); });

// The count says 2, but the second flag chunk holds only 2 bytes.
TEST(RefAnimIndepRefsChunks, ShortFlagChunkIsALoadErrorAndLeavesNoSlots) {
  host::ChunkWriter out;
  int count = 2;
  out.BeginChunk(REFANIM_INDEPREFS_CHUNK_COUNT);
  out.Write(&count, sizeof count, nullptr);
  out.EndChunk();
  int flag = 1;
  out.BeginChunk(REFANIM_INDEPREFS_CHUNK_FLAG);
  out.Write(&flag, sizeof flag, nullptr);
  out.EndChunk();
  std::uint16_t half = 1;
  out.BeginChunk(REFANIM_INDEPREFS_CHUNK_FLAG);
  out.Write(&half, sizeof half, nullptr);
  out.EndChunk();
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnimIndepRefs record;
  // The short chunk fails the load, and the flag of 1 that was read first is dropped too: 1 slot
  // is left and flag 0 reads 0.
  EXPECT_NE(record.Load(&in), IO_OK);
  EXPECT_EQ(record.NumRefs(), 1);
  EXPECT_EQ(record.GetIndependenceFlag(0), 0);
}

TEST_F(RefAnimIndepRefsTest, DescriptionListsTheWatchedReferencesAsData) {
  ASSERT_NE(record_, nullptr);
  // A path item holding format marks must appear as written in the printed text.
  record_->SetPathItem(0, L"%s%n%d");
  host::ClearListener();
  record_->PrintData();
  WStr text = host::ListenerText();
  std::wstring s(text.data());
  EXPECT_NE(s.find(L"%s%n%d"), std::wstring::npos);
  EXPECT_NE(s.find(L"\nanimRefs: \n"), std::wstring::npos);
  WStr line;
  // Each watched reference prints as its pointer value in decimal, then " - " and its independence
  // flag; private_ has flag 0.
  line.printf(L"%lld - 0\n", static_cast<long long>(reinterpret_cast<std::intptr_t>(private_)));
  EXPECT_NE(s.find(line.data()), std::wstring::npos);
  // The printed description ends with a newline.
  EXPECT_EQ(s.back(), L'\n');
}

}  // namespace
