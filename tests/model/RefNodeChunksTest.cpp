// The node record in scene files: every field its chunks carry comes back
// through save and open, a damaged count is a load error that leaves no
// half-read lists, and a failed write fails the save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChunkStream.h"
#include "Interface.h"
#include "ModelTestScene.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"
#include "model/VantorelRefMessages.h"

namespace {

// Each test starts with a helper named "Ref", a box node "Box01" and the record the helper made
// for that box; tests call DeleteMe only on records they create with new themselves, never on
// record_.
class RefNodeChunksTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    helper_ = MakeHelper(L"Ref");
    box_ = MakeBoxNode(L"Box01");
    record_ = helper_->CreateRefNode(box_);
  }
  // Returns nullptr when no node has that name or its object is not a VantorelHelper; used after
  // OpenScene to reach the helper again by name.
  static VantorelHelper* FindHelper(const MCHAR* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
  }
  // Sends the message to everything depending on the node, valid FOREVER with part 0; tests send
  // it after the group, user-property and bone edits, which are then expected to be marked
  // overridden.
  static void Relay(INode* node, RefMessage message) { node->NotifyDependents(FOREVER, 0, message); }

  VantorelHelper* helper_ = nullptr;
  INode* box_ = nullptr;
  RefNode* record_ = nullptr;
};

// Exact float equality, not a tolerance: a save and load must give back the very same bits.
void ExpectSameQuat(const Quat& a, const Quat& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(a.w, b.w);
}
void ExpectSamePoint(const Point3& a, const Point3& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

// Every field a chunk carries, compared one by one.
void ExpectSameRecord(RefNode* a, RefNode* b) {
  EXPECT_EQ(a->IsLoaded(), b->IsLoaded());
  EXPECT_EQ(a->GetName(), b->GetName());
  EXPECT_EQ(a->GetOverriddenFlags(), b->GetOverriddenFlags());
  EXPECT_EQ(a->GetOverrideNodeName(), b->GetOverrideNodeName());
  EXPECT_EQ(a->GetChildren().Count(), b->GetChildren().Count());
  EXPECT_EQ(a->GetGroupFlags(), b->GetGroupFlags());
  ExpectSamePoint(a->GetObjOffsetPos(), b->GetObjOffsetPos());
  ExpectSameQuat(a->GetObjOffsetRot(), b->GetObjOffsetRot());
  ExpectSamePoint(a->GetObjOffsetScale().s, b->GetObjOffsetScale().s);
  ExpectSameQuat(a->GetObjOffsetScale().q, b->GetObjOffsetScale().q);
  ExpectSamePoint(a->GetSkinPosePos(), b->GetSkinPosePos());
  // The rotation value is compared by its four stored components and then its code, so a changed
  // rotation order fails even when the numbers match.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(a->GetSkinPoseRot().v[k], b->GetSkinPoseRot().v[k]);
  EXPECT_EQ(a->GetSkinPoseRot().code, b->GetSkinPoseRot().code);
  ExpectSamePoint(a->GetSkinPoseScale().s, b->GetSkinPoseScale().s);
  ExpectSameQuat(a->GetSkinPoseScale().q, b->GetSkinPoseScale().q);
  EXPECT_EQ(a->GetRecordedWireColor(), b->GetRecordedWireColor());
  EXPECT_EQ(a->GetDisplayFlags(), b->GetDisplayFlags());
  EXPECT_EQ(a->GetDisplayValue1(), b->GetDisplayValue1());
  EXPECT_EQ(a->GetDisplayValue2(), b->GetDisplayValue2());
  EXPECT_EQ(a->GetRenderFlags(), b->GetRenderFlags());
  // The streamed index names the failing slot; there are five render ints and nine render floats.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(a->GetRenderInts()[k], b->GetRenderInts()[k]) << k;
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a->GetRenderFloats()[k], b->GetRenderFloats()[k]) << k;
  EXPECT_EQ(a->GetUserPropBuffer(), b->GetUserPropBuffer());
  EXPECT_EQ(a->GetBoneFlags(), b->GetBoneFlags());
  EXPECT_EQ(a->GetBoneScaleType(), b->GetBoneScaleType());
  EXPECT_EQ(a->GetBoneAxis(), b->GetBoneAxis());
  EXPECT_EQ(a->GetTMLocks(), b->GetTMLocks());
  EXPECT_EQ(a->GetExclLights().Count(), b->GetExclLights().Count());
  EXPECT_EQ(a->NumRefAnims(), b->NumRefAnims());
  EXPECT_EQ(a->GetNodeKind(), b->GetNodeKind());
  // ASSERT before the loop so a count mismatch stops the test before it indexes past the shorter
  // list.
  ASSERT_EQ(a->GetSelectionSets().Count(), b->GetSelectionSets().Count());
  for (int k = 0; k < a->GetSelectionSets().Count(); ++k) EXPECT_EQ(a->GetSelectionSets()[k], b->GetSelectionSets()[k]);
  ASSERT_EQ(a->GetExclListMiscLists().Count(), b->GetExclListMiscLists().Count());
  for (int k = 0; k < a->GetExclListMiscLists().Count(); ++k)
    EXPECT_EQ(a->GetExclListMiscLists()[k], b->GetExclListMiscLists()[k]);
  EXPECT_EQ(a->GetWSModCount(), b->GetWSModCount());
  EXPECT_EQ(a->GetOSModCount(), b->GetOSModCount());
}

// Makes one edit per override bit, collects the record under a presave phase, then compares the
// record from the reopened scene field by field with a record loaded from this record's own
// chunks.
TEST_F(RefNodeChunksTest, RenamedNodeKeepsNameOverrideNameAndEveryFieldThroughSaveAndOpen) {
  // The user's edits, each through the host.
  box_->SetName(L"Crate");
  // GetName keeps the original "Box01" while the override name holds "Crate", as checked after the
  // open.
  record_->RecordRename(WStr(L"Crate"));
  box_->SetGroupMember(TRUE);
  Relay(box_, REFMSG_VT_GROUP_CHANGED);
  box_->SetWireColor(0x00123456);
  box_->Hide(TRUE);
  box_->SetDisplaySwitch(NODE_DISP_ALL_EDGES, TRUE);
  box_->SetDisplayValue(NODE_DISP_VERTEX_COLOR_CHANNEL, 3);
  box_->SetRenderInt(NODE_RND_GBUFFER_ID, 9);
  box_->SetVisibility(0, 0.5f);
  box_->SetUserPropBuffer(MSTR(L"a=1\nb=2"));
  Relay(box_, REFMSG_VT_USER_PROPS_CHANGED);
  box_->SetBoneScaleType(2);
  box_->SetBoneSwitch(NODE_BONE_FREEZE_LENGTH, TRUE);
  Relay(box_, REFMSG_VT_BONE_PROPS_CHANGED);
  box_->SetTransformLock(INODE_LOCKSCL, INODE_LOCK_Y, TRUE);
  box_->SetObjOffsetPos(Point3(1.5f, -2, 3));
  box_->SetObjOffsetRot(Quat{0, 0, 0.6f, 0.8f});
  auto* pose = dynamic_cast<INodeSkinPose*>(box_->GetInterface(SKINPOSE_INTERFACE));
  ASSERT_NE(pose, nullptr);
  pose->SetSkinPos(Point3(4, 5, 6));
  pose->SetSkinRotValue(RotationValue(Point3(0.1f, 0.2f, 0.3f), RotationValue::kXYZ));
  record_->AddSelectionSet(3);
  record_->AddSelectionSet(1);
  record_->AddSelectionSet(3);
  {
    // Collected as a persisted reference is before a save: loaded stays on.
    helper_->SetParamIntQuietly(VH_PERSIST_REF, 1);
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record_->Collect();
  }
  ASSERT_TRUE(record_->IsLoaded());
  for (std::uint32_t bit :
       {REFNODE_OVR_NAME, REFNODE_OVR_GROUPING, REFNODE_OVR_WIRE_COLOR, REFNODE_OVR_HIDDEN, REFNODE_OVR_PROPS_DISPLAY,
        REFNODE_OVR_PROPS_RENDER, REFNODE_OVR_PROPS_USER, REFNODE_OVR_PROPS_BONE, REFNODE_OVR_TM_LOCKS,
        REFNODE_OVR_OBJECT_OFFSET_TM, REFNODE_OVR_SKIN_POSE, REFNODE_OVR_SELECTION_SETS})
    EXPECT_TRUE(record_->IsOverridden(bit)) << std::hex << bit;

  WStr path = FilePath("scene.max");
  host::SaveScene(path);
  host::ChunkWriter writer;
  // Saving into a memory writer and loading into a standalone record gives the expected values
  // that the opened scene's record must match.
  ASSERT_EQ(record_->Save(&writer), IO_OK);
  std::vector<std::uint8_t> saved = writer.Bytes();
  auto* reference = new RefNode(TRUE);
  host::ChunkReader reader(saved.data(), 0, saved.size());
  ASSERT_EQ(reference->Load(&reader), IO_OK);

  // Opening replaces the scene, so helper_, box_ and record_ are not used after this; the helper
  // is looked up again by name.
  host::OpenScene(path);
  VantorelHelper* opened = FindHelper(L"Ref");
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->NumRefNodes(), 1);
  RefNode* loaded = opened->GetRefNode(0);
  ASSERT_NE(loaded, nullptr);

  EXPECT_EQ(loaded->GetName(), WStr(L"Box01"));
  EXPECT_EQ(loaded->GetOverrideNodeName(), WStr(L"Crate"));
  EXPECT_TRUE(loaded->IsOverridden(REFNODE_OVR_NAME));
  ExpectSameRecord(reference, loaded);
  // The set noted twice is noted once.
  EXPECT_EQ(reference->GetSelectionSets().Count(), 2);
  // The node in the reopened scene carries the renamed name.
  EXPECT_EQ(WStr(loaded->GetNode()->GetName()), WStr(L"Crate"));
  // The reference was created with new here, so the test releases it itself.
  reference->DeleteMe();
}

// Builds a record's chunk stream by hand.
class ChunkBytes {
 public:
  // Writes one chunk whose body is the raw bytes of value; for example, Value(0x0000, 10701.0f)
  // gives a 4-byte body. Returns *this so calls can be chained.
  template <class T>
  ChunkBytes& Value(USHORT id, const T& value) {
    writer_.BeginChunk(id);
    ULONG written = 0;
    writer_.Write(&value, sizeof value, &written);
    writer_.EndChunk();
    return *this;
  }
  // All values go back to back into a single chunk; {3, 3, 5, 3} gives a 16-byte body.
  ChunkBytes& Ints(USHORT id, std::initializer_list<int> values) {
    writer_.BeginChunk(id);
    for (int v : values) {
      ULONG written = 0;
      writer_.Write(&v, sizeof v, &written);
    }
    writer_.EndChunk();
    return *this;
  }
  std::vector<std::uint8_t> Bytes() { return writer_.Bytes(); }

 private:
  host::ChunkWriter writer_;
};

// The 0x2B chunk holds a count followed by that many sets: count 3, then sets 3, 5, 3. With the
// older stamp the later 3 is dropped and the result is {3, 5} in first-seen order. With the newer
// stamp all three sets stay.
TEST_F(RefNodeChunksTest, OldFilesLoseRepeatedSelectionSetsNewOnesKeepThem) {
  for (float stamp : {10300.0f, 10701.0f}) {
    std::vector<std::uint8_t> bytes = ChunkBytes().Value(0x0000, stamp).Ints(0x2B, {3, 3, 5, 3}).Bytes();
    auto* record = new RefNode(TRUE);
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    ASSERT_EQ(record->Load(&reader), IO_OK);
    const Tab<int>& sets = record->GetSelectionSets();
    if (stamp < 10318.0f) {
      ASSERT_EQ(sets.Count(), 2);
      EXPECT_EQ(sets[0], 3);
      EXPECT_EQ(sets[1], 5);
    } else {
      EXPECT_EQ(sets.Count(), 3);
    }
    record->DeleteMe();
  }
}

// One bad count: the chunk id and the int written as that chunk's only content.
struct BadCount {
  USHORT chunk;
  int count;
};

class RefNodeBadCountTest : public RefNodeChunksTest, public ::testing::WithParamInterface<BadCount> {};

TEST_P(RefNodeBadCountTest, CountNoRecordCanHaveIsALoadErrorAndLeavesNoHalfLists) {
  // A valid stamp and two ordinary chunks come first, then the bad count; for the INT32_MIN case,
  // chunk 0x22 appears a second time.
  std::vector<std::uint8_t> bytes = ChunkBytes()
                                        .Value(0x0000, 10701.0f)
                                        .Value(0x0022, 2)
                                        .Value(0x0017, std::uint8_t{0})
                                        .Value(GetParam().chunk, GetParam().count)
                                        .Bytes();
  auto* record = new RefNode(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  // A refused count must fail the whole load and must not leave partly filled anim or world-space
  // modifier lists behind.
  EXPECT_EQ(record->Load(&reader), IO_ERROR);
  EXPECT_EQ(record->NumRefAnims(), 0);
  EXPECT_EQ(record->GetWSRefMods().Count(), 0);
  record->DeleteMe();
}

INSTANTIATE_TEST_SUITE_P(Counts, RefNodeBadCountTest,
                         ::testing::Values(BadCount{0x0C, -1}, BadCount{0x0C, 1 << 30}, BadCount{0x29, -5},
                                           BadCount{0x29, INT32_MAX}, BadCount{0x22, INT32_MIN}, BadCount{0x15, -1},
                                           BadCount{0x2B, -1}, BadCount{0x2C, 1 << 30}),
                         [](const ::testing::TestParamInfo<BadCount>& info) {
                           char name[32];
                           // Builds names such as "chunk29_minus5" and "chunk0C_1073741824"; 0u
                           // minus the unsigned value gives the magnitude without signed overflow,
                           // even for INT32_MIN (2147483648), and the longest name fits in 32
                           // bytes.
                           std::snprintf(name, sizeof name, "chunk%02X_%s%u", info.param.chunk,
                                         info.param.count < 0 ? "minus" : "",
                                         info.param.count < 0 ? 0u - static_cast<unsigned>(info.param.count)
                                                              : static_cast<unsigned>(info.param.count));
                           return std::string(name);
                         });

TEST_F(RefNodeChunksTest, CountAtTheBoundLoadsAndJustAboveIsRefused) {
  // 0 and 1 are ordinary counts; 1 << 20 (1048576) is the largest count accepted, and one more is
  // refused.
  for (int count : {0, 1, 1 << 20, (1 << 20) + 1}) {
    std::vector<std::uint8_t> bytes = ChunkBytes().Value(0x0029, count).Bytes();
    auto* record = new RefNode(TRUE);
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    const bool fits = count <= (1 << 20);
    EXPECT_EQ(record->Load(&reader), fits ? IO_OK : IO_ERROR) << count;
    // After a refused count, the list stays empty rather than being sized to the count.
    EXPECT_EQ(record->GetExclLights().Count(), fits ? count : 0);
    record->DeleteMe();
  }
}

// A writer whose writes fail from the n-th on (disk full).
class FailingWriter : public host::ChunkWriter {
 public:
  // failFrom is 1-based: with 1, the very first write already fails.
  explicit FailingWriter(int failFrom) : failFrom_(failFrom) {}
  // Every call raises the shared counter; from the failFrom-th call on, it reports zero bytes
  // written and IO_ERROR.
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) override {
    if (++writes_ >= failFrom_) {
      if (nwrit) *nwrit = 0;
      return IO_ERROR;
    }
    return host::ChunkWriter::Write(buf, nbytes, nwrit);
  }
  // String writes share the same counter, so a failure can land on a string as well as on raw
  // bytes.
  IOResult WriteWString(const MCHAR* str) override {
    if (++writes_ >= failFrom_) return IO_ERROR;
    return host::ChunkWriter::WriteWString(str);
  }

 private:
  int failFrom_;
  int writes_ = 0;
};

TEST_F(RefNodeChunksTest, FailedWriteFailsTheSave) {
  // Each pass uses a new writer with its counter back at zero, so the failure lands on write 1, 2,
  // 3 or 5 of the save.
  for (int failFrom : {1, 2, 3, 5}) {
    FailingWriter writer(failFrom);
    EXPECT_EQ(record_->Save(&writer), IO_ERROR) << failFrom;
  }
  // A later save to a working writer still succeeds, so a failed save leaves the record able to
  // save.
  host::ChunkWriter good;
  EXPECT_EQ(record_->Save(&good), IO_OK);
}

TEST_F(RefNodeChunksTest, PlainRecordWritesExactlyTheAlwaysChunks) {
  // A fresh record with no edits shows which chunks are written unconditionally; it is released as
  // soon as its bytes are in the writer.
  auto* plain = new RefNode(TRUE);
  host::ChunkWriter writer;
  ASSERT_EQ(plain->Save(&writer), IO_OK);
  plain->DeleteMe();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  std::vector<int> ids;
  // Opens and closes each top-level chunk in turn, recording its id, until OpenChunk fails at the
  // end of the stream.
  while (reader.OpenChunk() == IO_OK) {
    ids.push_back(reader.CurChunkID());
    reader.CloseChunk();
  }
  // Both the set of ids and their order must match exactly.
  EXPECT_EQ(ids, (std::vector<int>{0x0, 0x7, 0x8, 0xA, 0x29, 0x22, 0x2A, 0x2C}));
}

}  // namespace
