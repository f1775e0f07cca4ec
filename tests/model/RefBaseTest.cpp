// The record of a referenced item: its tree of RefAnim records over a real
// node, the marker that leads back to it, its real-dependency answer, its
// scene chunks, cloning and the published interface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CaseNames.h"
#include "ChunkStream.h"
#include "FunctionPublishing.h"
#include "Hold.h"
#include "ModelTestScene.h"
#include "core/InterfaceDescriptors.h"
#include "core/OperationState.h"
#include "model/RefBase.h"

namespace {

using modeltest::SceneFixture;

// Plain records are tracked by handle and looked up again in TearDown, so one the test has already
// deleted is not deleted a second time through a stale pointer.
class RefBaseTest : public SceneFixture {
 protected:
  // A plain record (as the scene loader makes one) on target.
  RefBase* MakePlainRecord(ReferenceTarget* target) {
    auto* record = new RefBase(FALSE);
    // Slot 0 holds the referenced item; setting it is what places the marker that
    // GetRefBaseFromAnim finds and roots the recorded tree, as
    // NewTargetMovesTheMarkerAndKeepsTheTreeDuringAnOperation shows.
    record->ReplaceReference(0, target);
    plain_.push_back(record->GetHandle());
    return record;
  }
  void TearDown() override {
    // This runs before the base TearDown removes the temporary directory; the dynamic_cast skips
    // any handle that no longer names a RefBase.
    for (AnimHandle h : plain_)
      if (auto* alive = dynamic_cast<RefBase*>(Animatable::GetAnimByHandle(h))) alive->DeleteMe();
    SceneFixture::TearDown();
  }
  std::vector<AnimHandle> plain_;
};

TEST_F(RefBaseTest, NodeRecordKeepsOneRecordPerTransformControllerAtItsPath) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);

  // Both lookups from the node lead to this record, and its tree is rooted at the node itself.
  EXPECT_EQ(GetRefBaseFromAnim(node), record);
  EXPECT_EQ(GetRefNodeFromAnim(node), record);
  EXPECT_EQ(record->GetOwner(), helper);
  EXPECT_EQ(record->GetName(), WStr(L"Box01"));
  ASSERT_NE(record->GetRecordedTree(), nullptr);
  EXPECT_EQ(record->GetRecordedTree()->Anim, node);
  // The record's own slots follow the RefBase slots.
  EXPECT_EQ(record->RefBase::NumRefs(), 1 + record->NumRefAnims());

  // The PRS children are expected at node sub-anim 3, numbered 1 to 3. For example, Position has
  // the numbers {3,1} and the names {TM, Position}, owned by the record and unflagged.
  Control* prs = node->GetTMController();
  struct Expected {
    std::initializer_list<int> numbers;
    Control* anim;
    const MCHAR* name;
  } cases[] = {{{3, 1}, prs->GetPositionController(), L"Position"},
               {{3, 2}, prs->GetRotationController(), L"Rotation"},
               {{3, 3}, prs->GetScaleController(), L"Scale"}};
  for (const Expected& c : cases) {
    RefAnim* r = RecordAt(record, c.numbers);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->GetAnim(), c.anim) << c.name;
    EXPECT_EQ(r->GetOwner(), record);
    EXPECT_EQ(r->GetFlags(), 0);
    Tab<WStr*> path = r->GetPath();
    ASSERT_EQ(path.Count(), 2);
    EXPECT_EQ(*path[0], WStr(L"TM"));
    EXPECT_EQ(*path[1], WStr(c.name));
  }
}

TEST_F(RefBaseTest, WalkingTheItemAgainFindsTheRecordsItHas) {
  VantorelHelper* helper = MakeHelper();
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  int before = CountRecords(record);
  RefAnim* position = RecordAt(record, {3, 1});
  // A second walk matches the existing records: the count is unchanged and the position record is
  // the same object.
  record->CreateRefAnims();
  EXPECT_EQ(CountRecords(record), before);
  EXPECT_EQ(RecordAt(record, {3, 1}), position);
}

TEST_F(RefBaseTest, ChangingAControllerMarksOnlyItsRecordAndUndoRestoresTheFlags) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);
  RefAnim* position = RecordAt(record, {3, 1});
  ASSERT_NE(position, nullptr);

  // The move is made inside a hold so that its flag change is undone and redone with the value.
  theHold.Begin();
  Point3 p(5, 0, 0);
  PositionOf(node)->SetValue(0, &p);
  theHold.Accept(L"Move");

  EXPECT_EQ(position->GetFlags(), REFANIM_MODIFIED);
  // Only the moved controller's record is flagged; every other live record keeps 0.
  for (RefAnim* r : record->GetRefAnims()) {
    if (r && r != position) {
      EXPECT_EQ(r->GetFlags(), 0);
    }
  }
  EXPECT_TRUE(record->HasOverrides());

  // Undo clears REFANIM_MODIFIED and redo sets it again, so the flag follows the hold.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(position->GetFlags(), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(position->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(RefBaseTest, ChangesMadeDuringAnOperationAreNotMarked) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);
  {
    // A value set during a load phase counts as the plug-in's own change: no flag and no
    // overrides.
    OperationPhaseScope load(VT_PHASE_LOAD);
    Point3 p(5, 0, 0);
    PositionOf(node)->SetValue(0, &p);
  }
  EXPECT_EQ(RecordAt(record, {3, 1})->GetFlags(), 0);
  EXPECT_FALSE(record->HasOverrides());
}

TEST_F(RefBaseTest, ReplacingAControllerRecordsTheNewOneAsReplaced) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);
  RefAnim* old = RecordAt(record, {3, 1});
  // The handle is kept so the test can show that {3,1} afterwards holds a different record, not
  // the old one given a new anim.
  AnimHandle oldHandle = old->GetHandle();

  auto* fresh = static_cast<Control*>(CreateInstance(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID));
  // Outside any phase this is a user structure change: {3,1} gets a new REFANIM_REPLACED record,
  // its siblings stay at 0, and the phase and the busy state end idle.
  ASSERT_TRUE(node->GetTMController()->SetPositionController(fresh));

  RefAnim* replaced = RecordAt(record, {3, 1});
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced->GetHandle(), oldHandle);
  EXPECT_EQ(replaced->GetAnim(), fresh);
  EXPECT_EQ(replaced->GetFlags(), REFANIM_REPLACED);
  EXPECT_EQ(RecordAt(record, {3, 2})->GetFlags(), 0);
  EXPECT_EQ(RecordAt(record, {3, 3})->GetFlags(), 0);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(record->IsBusy());
}

TEST_F(RefBaseTest, StructureChangeDuringALoadWaitsForTheOperationEnd) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);
  auto* fresh = static_cast<Control*>(CreateInstance(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID));
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    node->GetTMController()->SetPositionController(fresh);
    // During a load the change is not recorded at once; the record arms a wait for the operation's
    // end instead.
    EXPECT_TRUE(record->IsOperationEndArmed());
    // A second change in the same operation registers nothing more.
    auto* third = static_cast<Control*>(CreateInstance(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID));
    // A second replacement in the same phase must not register another handler, so the count below
    // is 1.
    node->GetTMController()->SetPositionController(third);
    fresh = third;
  }
  EXPECT_EQ(host::NumNotificationHandlers(0xDFA7), 1);
  // The operation's own change is no user edit: no Replaced record.
  EXPECT_EQ(RecordAt(record, {3, 1})->GetFlags(), 0);

  // Broadcasting 0xDFA7 disarms the wait, drops the one handler and records the tree again, so
  // child 1 of child 3 is the last controller set.
  BroadcastNotification(0xDFA7);
  EXPECT_FALSE(record->IsOperationEndArmed());
  EXPECT_EQ(host::NumNotificationHandlers(0xDFA7), 0);
  // The tree was recorded again: it now shows the new controller.
  RefSubAnim* tm = record->GetRecordedTree()->Children[3];
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm->Children[1]->Anim, fresh);
}

TEST_F(RefBaseTest, RelayedStructureChangeWaitsForTheNextCollect) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);
  PartID part = 214;
  // Message 0x8663DF24 with part 214 is not acted on at once; the record only marks a recollect,
  // which Collect clears.
  record->NotifyRefChanged(FOREVER, node, part, 0x8663DF24, TRUE);
  EXPECT_TRUE(record->IsRecollectPending());
  record->Collect();
  EXPECT_FALSE(record->IsRecollectPending());
}

// An item whose sub-anims fail to answer once fail is set.
class FlakyItem : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7e5a0002, 0); }
  int NumSubs() override { return 1; }
  // While fail is set, every sub-anim lookup throws, so a walk of the item stops part way.
  Animatable* SubAnim(int) override {
    if (fail) throw MAXException(L"sub-anims unavailable", 0);
    return nullptr;
  }
  // Cleared at the end of the test so that any later walk of the item succeeds.
  bool fail = false;
};

TEST_F(RefBaseTest, FailedRecollectLeavesNoOperationPhaseBehind) {
  auto* item = new FlakyItem;
  RefBase* record = MakePlainRecord(item);
  // Set only after the record exists, so the record's first walk, made when the target is set,
  // succeeds.
  item->fail = true;
  PartID part = PART_ALL;
  // The structure message makes the record walk the item again, and the exception leaves
  // NotifyRefChanged; the phase it set and its busy state must still be cleared.
  EXPECT_THROW(record->NotifyRefChanged(FOREVER, item, part, REFMSG_SUBANIM_STRUCTURE_CHANGED, TRUE), MAXException);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(record->IsBusy());
  item->fail = false;
}

// A record of a kind the factory cannot make again.
class UnmakeableRecord : public RefAnim {
 public:
  int GetKind() override { return 0x7e5a; }
  int GetResetAction() override { return 2; }
};

TEST_F(RefBaseTest, ResetDropsARecordThatCannotBeMadeAgain) {
  RefBase* record = MakePlainRecord(new FlakyItem);
  auto* unmakeable = new UnmakeableRecord;
  unmakeable->SetFlags(REFANIM_MODIFIED);
  record->AppendRefAnim(unmakeable);
  ASSERT_EQ(record->GetRefAnim(0), unmakeable);
  // The record's kind cannot be made again, so its slot is emptied rather than removed and the
  // table keeps 1 entry.
  record->ResetOverrides(-1);
  EXPECT_EQ(record->NumRefAnims(), 1);
  EXPECT_EQ(record->GetRefAnim(0), nullptr);
}

struct DependencyCase {
  // One row for IsRealDependency: the phase, whether the helper persists the reference, whether
  // the record keeps its owner, which target is asked about, and the expected answer.
  const char* what;
  int phase;
  bool persist;
  bool withOwner;
  enum Target { Item, PlainRecord, ModifiedRecord, Other } target;
  BOOL expected;
};

class RefBaseDependencyTest : public RefBaseTest, public ::testing::WithParamInterface<DependencyCase> {};

TEST_P(RefBaseDependencyTest, AnswersByPhasePersistenceAndOverride) {
  const DependencyCase& c = GetParam();
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode();
  RefNode* record = helper->CreateRefNode(node);
  // The persist setting lives in the helper's parameter block, so in saving_no_owner the answer is
  // FALSE even though persist is set.
  helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, c.persist ? 1 : 0);
  // The rotation record is always flagged so that ModifiedRecord has an override to find, while
  // the position record {3,1} stays plain.
  RecordAt(record, {3, 2})->SetFlags(REFANIM_MODIFIED);
  if (!c.withOwner) record->SetOwner(nullptr);
  ReferenceTarget* target = nullptr;
  switch (c.target) {
    case DependencyCase::Item: target = node; break;
    case DependencyCase::PlainRecord: target = RecordAt(record, {3, 1}); break;
    case DependencyCase::ModifiedRecord: target = RecordAt(record, {3, 2}); break;
    case DependencyCase::Other: target = node->GetTMController(); break;
  }
  // The phase is held only around the query and ends with the test.
  OperationPhaseScope phase(c.phase);
  EXPECT_EQ(record->IsRealDependency(target), c.expected);
}

// The rows show that the item counts while idle or loading but not during unload, pre-save, saving
// or duplicate. While saving, a modified record and an unrelated controller still count, a plain
// record does not, and persistence brings the item back when the owner is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefBaseDependencyTest,
    ::testing::Values(DependencyCase{"idle_item", VT_PHASE_NONE, false, true, DependencyCase::Item, TRUE},
                      DependencyCase{"load_item", VT_PHASE_LOAD, false, true, DependencyCase::Item, TRUE},
                      DependencyCase{"unload_item", VT_PHASE_UNLOAD, false, true, DependencyCase::Item, FALSE},
                      DependencyCase{"presave_item", VT_PHASE_PRESAVE, false, true, DependencyCase::Item, FALSE},
                      DependencyCase{"saving_item", VT_PHASE_SAVING, false, true, DependencyCase::Item, FALSE},
                      DependencyCase{"duplicate_item", VT_PHASE_DUPLICATE, false, true, DependencyCase::Item, FALSE},
                      DependencyCase{"saving_plain", VT_PHASE_SAVING, false, true, DependencyCase::PlainRecord, FALSE},
                      DependencyCase{"saving_modified", VT_PHASE_SAVING, false, true, DependencyCase::ModifiedRecord,
                                     TRUE},
                      DependencyCase{"saving_other", VT_PHASE_SAVING, false, true, DependencyCase::Other, TRUE},
                      DependencyCase{"saving_persisted", VT_PHASE_SAVING, true, true, DependencyCase::Item, TRUE},
                      DependencyCase{"saving_no_owner", VT_PHASE_SAVING, true, false, DependencyCase::Item, FALSE}),
    [](const ::testing::TestParamInfo<DependencyCase>& info) { return std::string(info.param.what); });

TEST_F(RefBaseTest, NewTargetMovesTheMarkerAndKeepsTheTreeDuringAnOperation) {
  INode* a = MakeBoxNode(L"A");
  INode* b = MakeBoxNode(L"B");
  RefBase* record = MakePlainRecord(a);
  EXPECT_EQ(GetRefBaseFromAnim(a), record);
  EXPECT_EQ(record->GetRecordedTree()->Anim, a);
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    // Retargeting during a load moves the marker from a to b but leaves the tree rooted at a.
    record->ReplaceReference(0, b);
  }
  EXPECT_EQ(GetRefBaseFromAnim(a), nullptr);
  EXPECT_EQ(GetRefBaseFromAnim(b), record);
  EXPECT_EQ(record->GetRecordedTree()->Anim, a);
  // Setting a back outside a phase keeps the tree at a and clears b's marker.
  record->ReplaceReference(0, a);
  EXPECT_EQ(record->GetRecordedTree()->Anim, a);
  EXPECT_EQ(GetRefBaseFromAnim(b), nullptr);
}

TEST_F(RefBaseTest, OwnerlessRecordAnswersWithoutAHelper) {
  RefBase* record = MakePlainRecord(MakeBoxNode());
  // With no helper, the record gives defaults: not persisted, a null prefix, not nested, and a
  // description counting 0 entries.
  EXPECT_FALSE(record->IsPersistRef());
  EXPECT_TRUE(record->GetNamePrefix().isNull());
  EXPECT_FALSE(record->IsOwnerNested());
  EXPECT_EQ(record->GetTypeName(), WStr(L"RefBase"));
  EXPECT_EQ(record->GetDescription(), WStr(L"RefAnims: 0"));
}

TEST_F(RefBaseTest, SlotsOutsideTheTableAreIgnored) {
  VantorelHelper* helper = MakeHelper();
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  int refs = record->NumRefs();
  RefAnim* first = RecordAt(record, {3, 1});
  // Slot indexes past the table or below zero are ignored on set, answer null on get, and do not
  // grow the slot count.
  record->SetReference(refs + 2, first);
  record->SetReference(-1, first);
  EXPECT_EQ(record->NumRefs(), refs);
  EXPECT_EQ(record->GetReference(refs + 2), nullptr);
  EXPECT_EQ(record->GetReference(-1), nullptr);
}

TEST_F(RefBaseTest, PublishedInterfaceCountsAndHandsOutEntries) {
  VantorelHelper* helper = MakeHelper();
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  auto* fpi = static_cast<FPInterface*>(record->GetInterface(REFBASE_INTERFACE_ID));
  ASSERT_NE(fpi, nullptr);
  FPValue count;
  ASSERT_EQ(fpi->Invoke(RefBaseFn::NumRefAnims, count), FPS_OK);
  EXPECT_EQ(count.i, record->NumRefAnims());
  struct {
    int index;
    ReferenceTarget* expected;
  } cases[] = {{-1, nullptr}, {record->NumRefAnims(), nullptr}, {3, record->GetRefAnim(3)}};
  for (auto& c : cases) {
    FPParams params(1, TYPE_INT, c.index);
    FPValue result;
    ASSERT_EQ(fpi->Invoke(RefBaseFn::GetRefAnim, result, &params), FPS_OK);
    EXPECT_EQ(result.r, c.expected) << c.index;
  }
  FPValue ignored;
  // Function id 7 is not published, so Invoke reports FPS_NO_SUCH_FUNCTION.
  EXPECT_EQ(fpi->Invoke(7, ignored), FPS_NO_SUCH_FUNCTION);
}

TEST_F(RefBaseTest, UnusedRecordsGoAndPathRemovalLeavesEmptyEntries) {
  VantorelHelper* helper = MakeHelper();
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  RecordAt(record, {3, 2})->SetFlags(REFANIM_MODIFIED);
  RefPathNames names;
  names.Append(new WStr(L"TM"));
  RefPathNumbers numbers;
  numbers.Append(3);
  int entries = record->NumRefAnims();
  // Records under the TM path {3} are removed except the one passed last: position and scale
  // become empty entries, but the table keeps its size.
  record->RemoveRefAnimsUnderPath(names, numbers, RecordAt(record, {3, 2}));
  ClearStringTab(names);
  EXPECT_EQ(record->NumRefAnims(), entries);
  EXPECT_EQ(RecordAt(record, {3, 1}), nullptr);
  EXPECT_NE(RecordAt(record, {3, 2}), nullptr);

  // Compaction drops the empty entries and the unflagged records, leaving the modified rotation
  // record; 2 references means the target slot plus one record.
  record->RemoveUnusedRefAnims();
  ASSERT_EQ(record->NumRefAnims(), 1);
  EXPECT_EQ(static_cast<RefAnim*>(record->GetRefAnim(0))->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(record->RefBase::NumRefs(), 2);
}

TEST_F(RefBaseTest, CloneCarriesOnlyRecordsWithOverrides) {
  VantorelHelper* helper = MakeHelper();
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  RecordAt(record, {3, 2})->SetFlags(REFANIM_MODIFIED);
  RemapDir remap;
  // CloneRef with Backpatch keeps the table size but fills only the entries with overrides; the
  // clone has no owner or target, and the copied record is owned by the clone.
  auto* clone = static_cast<RefNode*>(remap.CloneRef(record));
  remap.Backpatch();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->NumRefAnims(), record->NumRefAnims());
  EXPECT_EQ(clone->GetOwner(), nullptr);
  EXPECT_EQ(clone->GetTarget(), nullptr);
  EXPECT_EQ(CountRecords(clone), 1);
  RefAnim* copy = RecordAt(clone, {3, 2});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(copy->GetOwner(), clone);
  // Nothing owns the clone, so it is deleted here.
  clone->DeleteMe();
}

// The record's chunks: the stamp first, then the entry count.
TEST_F(RefBaseTest, ChunksCarryTheStampAndTheEntryCount) {
  RefBase* record = MakePlainRecord(MakeBoxNode());
  // Two empty entries give a known count with no records to write.
  record->AppendRefAnim(nullptr);
  record->AppendRefAnim(nullptr);
  host::ChunkWriter writer;
  ASSERT_EQ(record->Save(&writer), IO_OK);
  std::vector<std::uint8_t> bytes = writer.Bytes();

  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  // The first chunk has id 0 and holds a 4-byte stamp that must read 0x46273400.
  EXPECT_EQ(reader.CurChunkID(), 0);
  ASSERT_EQ(reader.CurChunkLength(), 4u);
  std::uint32_t stamp = 0;
  ULONG read = 0;
  ASSERT_EQ(reader.Read(&stamp, 4, &read), IO_OK);
  EXPECT_EQ(stamp, 0x46273400u);
  reader.CloseChunk();
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  // The second chunk has id 0x22 and holds the entry count as an int.
  EXPECT_EQ(reader.CurChunkID(), 0x22);
  int count = 0;
  ASSERT_EQ(reader.Read(&count, 4, &read), IO_OK);
  EXPECT_EQ(count, 2);
  reader.CloseChunk();

  // A record with no target loads the count as empty entries: 2 entries plus the target slot gives
  // 3 references.
  RefBase* loaded = MakePlainRecord(nullptr);
  host::ChunkReader again(bytes.data(), 0, bytes.size());
  ASSERT_EQ(loaded->Load(&again), IO_OK);
  EXPECT_EQ(loaded->NumRefAnims(), 2);
  EXPECT_EQ(loaded->NumRefs(), 3);
}

class RefBaseBadCountTest : public RefBaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefBaseBadCountTest, CountNoRecordCanHaveIsALoadError) {
  host::ChunkWriter writer;
  writer.BeginChunk(0x22);
  int count = GetParam();
  ULONG written = 0;
  writer.Write(&count, sizeof count, &written);
  writer.EndChunk();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  RefBase* record = MakePlainRecord(nullptr);
  // The record holds one entry before the load, to show that a failed load also clears what was
  // there.
  record->AppendRefAnim(nullptr);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  EXPECT_EQ(record->Load(&reader), IO_ERROR);
  EXPECT_EQ(record->NumRefAnims(), 0);
}

// The cases cover negative counts down to INT32_MIN and large ones up to INT32_MAX.
INSTANTIATE_TEST_SUITE_P(Counts, RefBaseBadCountTest, ::testing::Values(-1, INT32_MIN, 1 << 30, INT32_MAX),
                         testsupport::CaseNames());

}  // namespace
