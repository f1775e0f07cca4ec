// The node record as a user meets it: a node merged from a file gets its
// record, the user edits it, the record marks exactly what was changed,
// the reference is reloaded from the file and every change comes back on
// the fresh node while what the user left alone follows the file.
//
// The engine turns some host notifications (linking, layer, user and bone
// properties, renames) into messages to the records; those relays are
// played here by Relay and by RecordRename, as the engine sends them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "Hold.h"
#include "Interface.h"
#include "LightObject.h"
#include "ModelTestScene.h"
#include "MtlLib.h"
#include "NamedSelSets.h"
#include "NotifyCodes.h"
#include "RenderElements.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
#include "model/NodeListRecords.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "model/SelectionSetStore.h"
#include "model/VantorelRefMessages.h"
#include "refanim/RefAnim.h"

namespace {

// The wire colour written into the source file; kUserWire differs from it, so a test can tell a
// colour the user set from the file's.
constexpr DWORD kFileWire = 0x000000FF;
constexpr DWORD kUserWire = 0x0000FF00;

// Plays one engine relay: the message goes to everything that depends on the node, for all time,
// with part 0 unless given. This is how the box's record hears of linking, layer, user, bone and
// group changes in these tests.
void Relay(INode* node, RefMessage message, PartID part = 0) { node->NotifyDependents(FOREVER, part, message); }

// Each test starts with Base and Box01 merged from a freshly written source, with a record for
// each. Tests then edit, collect, reload or clone through the members below.
class RefNodeTest : public modeltest::SceneFixture {
 protected:
  // Order matters here: the source must exist before the merge, and the helper must exist before
  // records can be made through it. The source is written unfrozen, so a later WriteSource(TRUE)
  // is the file's own change.
  void SetUp() override {
    SceneFixture::SetUp();
    source_ = FilePath("source.max");
    WriteSource(FALSE);
    helper_ = MakeHelper(L"Ref");
    MergeAndRecord();
  }

  // The source: a dummy "Base" with the box "Box01" below it, the box on
  // layer "Walls" with a wire colour and user properties. frozen is the
  // one property a test changes in the file between loads.
  void WriteSource(BOOL frozen) {
    // The dummy becomes Base, the parent that unlinking or relinking the box is measured against.
    auto* dummy = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID));
    INode* base = GetCOREInterface()->CreateObjectNode(dummy, L"Base");
    INode* box = MakeBoxNode(L"Box01");
    base->AttachChild(box, FALSE);
    ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
    // The layer is looked up before it is created because WriteSource runs again in the reload
    // test, when Walls already exists.
    ILayer* walls = layers->GetLayer(WStr(L"Walls"));
    if (!walls) walls = layers->CreateLayer(WStr(L"Walls"));
    // A fatal assertion returns from WriteSource only. A missing layer then leaves the file
    // unwritten, and the following merge finds no nodes.
    ASSERT_NE(walls, nullptr);
    walls->AddToLayer(box);
    box->SetWireColor(kFileWire);
    box->SetUserPropBuffer(MSTR(L"weight=1"));
    box->Freeze(frozen);
    INodeTab nodes;
    nodes.Append(base);
    nodes.Append(box);
    // After saving, both nodes are deleted, so the scene holds only what the following merge
    // brings in.
    host::SaveNodes(nodes, source_);
    GetCOREInterface()->DeleteNode(box);
    GetCOREInterface()->DeleteNode(base);
  }
  INodeTab Merge() {
    INodeTab merged;
    // Merged with default options. The created nodes are handed back so tests can pick them by
    // name, since each merge adds a new Base and Box01.
    host::MergeScene(source_, host::MergeOptions(), &merged);
    return merged;
  }
  // A linear search that returns the first node with that name, or null when none has it. Null
  // entries are skipped.
  static INode* Named(const INodeTab& nodes, const MCHAR* name) {
    for (INode* n : nodes)
      if (n && WStr(n->GetName()) == WStr(name)) return n;
    return nullptr;
  }
  void MergeAndRecord() {
    INodeTab merged = Merge();
    base_ = Named(merged, L"Base");
    box_ = Named(merged, L"Box01");
    // A failed assertion here ends SetUp, so the test body is skipped and the record pointers stay
    // null.
    ASSERT_NE(base_, nullptr);
    ASSERT_NE(box_, nullptr);
    // Both nodes get a record through the helper. Once the box is relinked under Base, the clone
    // test expects baseRecord_ to be record_'s parent.
    baseRecord_ = helper_->CreateRefNode(base_);
    record_ = helper_->CreateRefNode(box_);
  }

  // The engine's reload: content collected while unloading, a fresh copy
  // merged, each record moved onto its fresh node.
  void Reload() {
    {
      // While the unload phase is set, node changes are not marked as user edits. Light exclusions
      // and object node lists are collected for the whole helper, then each record collects its
      // own state, in the same order the render-element test uses.
      OperationPhaseScope unload(VT_PHASE_UNLOAD);
      CollectLightExclusionRefs(helper_);
      CollectObjectNodeListRefs(helper_);
      baseRecord_->Collect();
      record_->Collect();
    }
    // Named searches only the merged list. The old Base and Box01, still in the scene until
    // Update, cannot be picked by mistake.
    INodeTab merged = Merge();
    INode* freshBase = Named(merged, L"Base");
    INode* freshBox = Named(merged, L"Box01");
    ASSERT_NE(freshBase, nullptr);
    ASSERT_NE(freshBox, nullptr);
    {
      // Update moves each record onto its fresh node and re-applies what it marked, the base
      // before the box. The reload test expects the old box to be gone afterwards.
      OperationPhaseScope load(VT_PHASE_LOAD);
      baseRecord_->Update(freshBase);
      record_->Update(freshBox);
    }
    // Ends the operation. Only after that are the members switched to the fresh nodes, so tests
    // read the reloaded scene.
    BroadcastNotification(NOTIFY_VT_OPERATION_END);
    base_ = freshBase;
    box_ = freshBox;
  }

  // Path of the source file. WriteSource rewrites the same path, so every later merge reads its
  // latest contents.
  WStr source_;
  VantorelHelper* helper_ = nullptr;
  INode* base_ = nullptr;
  INode* box_ = nullptr;
  // Reload moves these records instead of replacing them, so both pointers stay valid across
  // reloads while base_ and box_ change.
  RefNode* baseRecord_ = nullptr;
  RefNode* record_ = nullptr;
};

// A fresh record takes the node's name, wire colour, user properties and material as the file's
// values. No override bit is set, and the record can be found from the node.
TEST_F(RefNodeTest, FreshRecordTakesTheNodesValuesAndMarksNothing) {
  EXPECT_EQ(record_->GetName(), WStr(L"Box01"));
  EXPECT_TRUE(record_->IsLoaded());
  EXPECT_EQ(record_->GetOverriddenFlags(), 0u);
  EXPECT_EQ(record_->GetRecordedWireColor(), kFileWire);
  EXPECT_EQ(record_->GetUserPropBuffer(), WStr(L"weight=1"));
  EXPECT_EQ(record_->GetRecordedMaterial(), box_->GetMtl());
  // A remembered material is not a reference until the user changes it.
  EXPECT_EQ(record_->GetReference(record_->MaterialRefIndex()), nullptr);
  // The record is registered on its node, which lets GetRefNodeFromAnim find it.
  EXPECT_EQ(GetRefNodeFromAnim(box_), record_);
}

// One user edit and the bit it must set, alone.
struct EditCase {
  const char* what;
  // Applies the edit. It receives the box and the base, but every case below edits only the box.
  std::function<void(INode* box, INode* base)> edit;
  // The whole flag word the edit must leave. It is compared for equality, so any stray extra bit
  // fails the case.
  std::uint32_t bit;
};

// Every test below runs once per EditCase, each on a freshly merged box.
class RefNodeEditTest : public RefNodeTest, public ::testing::WithParamInterface<EditCase> {};

// The edit runs inside an accepted hold, as an undoable user action. The presave collect then lets
// the record find by comparison what no notification marked, as in the user_props_found_by_collect
// case.
TEST_P(RefNodeEditTest, EachEditSetsExactlyItsBit) {
  theHold.Begin();
  GetParam().edit(box_, base_);
  theHold.Accept(L"Edit");
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record_->Collect();
  }
  // Equality, not a mask. For hide and freeze the expected value is two bits: the own bit together
  // with the display-properties bit.
  EXPECT_EQ(record_->GetOverriddenFlags(), GetParam().bit) << GetParam().what;
}

TEST_P(RefNodeEditTest, NothingIsMarkedWhileAnOperationRuns) {
  // The same edit runs four times, once in each phase, and each scope ends before the next one
  // opens. No phase may let a mark through.
  for (int phase : {VT_PHASE_UNLOAD, VT_PHASE_MERGE, VT_PHASE_DUPLICATE, VT_PHASE_RENAME}) {
    OperationPhaseScope scope(phase);
    GetParam().edit(box_, base_);
  }
  // What Collect finds by comparing is not a live mark: only live marks
  // are checked here.
  EXPECT_EQ(record_->GetOverriddenFlags() & ~(REFNODE_OVR_OBJECT_OFFSET_TM | REFNODE_OVR_TM_LOCKS), 0u)
      << GetParam().what;
}

// The scene's layer "Props", made on first use.
ILayer* PropsLayer() {
  ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
  ILayer* props = layers->GetLayer(WStr(L"Props"));
  // Returns the existing layer when there is one, otherwise a new one.
  return props ? props : layers->CreateLayer(WStr(L"Props"));
}

// Creates a standard material and names it. The name lets the reload tests tell it apart from the
// file's material.
Mtl* NewMaterial(const MCHAR* name) {
  auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  mtl->SetName(name);
  return mtl;
}

// One instance per edit, named by its what field, so a failing case names its edit.
INSTANTIATE_TEST_SUITE_P(
    Edits, RefNodeEditTest,
    ::testing::Values(
        EditCase{"wire", [](INode* b, INode*) { b->SetWireColor(kUserWire); }, REFNODE_OVR_WIRE_COLOR},
        EditCase{"material", [](INode* b, INode*) { b->SetMtl(NewMaterial(L"Steel")); }, REFNODE_OVR_MATERIAL},
        // The host announces hiding and freezing as changes of the node's
        // display properties as well.
        EditCase{"hide", [](INode* b, INode*) { b->Hide(TRUE); }, REFNODE_OVR_HIDDEN | REFNODE_OVR_PROPS_DISPLAY},
        EditCase{"freeze", [](INode* b, INode*) { b->Freeze(TRUE); }, REFNODE_OVR_FROZEN | REFNODE_OVR_PROPS_DISPLAY},
        EditCase{"display", [](INode* b, INode*) { b->SetDisplaySwitch(NODE_DISP_BOX_MODE, TRUE); },
                 REFNODE_OVR_PROPS_DISPLAY},
        EditCase{"render", [](INode* b, INode*) { b->SetRenderSwitch(NODE_RND_CAST_SHADOWS, FALSE); },
                 REFNODE_OVR_PROPS_RENDER},
        EditCase{"gi_float",
                 [](INode* b, INode*) {
                   // A GI float change on the node counts as a render-property change.
                   dynamic_cast<INodeGIProperties*>(b->GetInterface(NODEGIPROPERTIES_INTERFACE))->SetGIFloat(0, 2.5f);
                 },
                 REFNODE_OVR_PROPS_RENDER},
        EditCase{"render_by_layer",
                 [](INode* b, INode*) {
                   // Render-by-layer also counts under render properties, not under the layer
                   // override.
                   dynamic_cast<INodeLayerProperties*>(b->GetInterface(NODELAYERPROPERTIES_INTERFACE))
                       ->SetRenderByLayer(TRUE);
                 },
                 REFNODE_OVR_PROPS_RENDER},
        EditCase{"user_props",
                 [](INode* b, INode*) {
                   b->SetUserPropBuffer(MSTR(L"weight=2"));
                   // The buffer change is followed by the relay the engine sends. The next case
                   // changes the buffer without any relay and expects the same bit from the
                   // collect alone.
                   Relay(b, REFMSG_VT_USER_PROPS_CHANGED);
                 },
                 REFNODE_OVR_PROPS_USER},
        EditCase{"user_props_found_by_collect", [](INode* b, INode*) { b->SetUserPropBuffer(MSTR(L"weight=3")); },
                 REFNODE_OVR_PROPS_USER},
        EditCase{"bone",
                 [](INode* b, INode*) {
                   b->SetBoneNodeOnOff(TRUE, 0);
                   // Turning bone mode on is marked only through the bone relay that follows it.
                   Relay(b, REFMSG_VT_BONE_PROPS_CHANGED);
                 },
                 REFNODE_OVR_PROPS_BONE},
        EditCase{"unlink",
                 [](INode* b, INode*) {
                   b->Detach(0);
                   // Detaching from Base, followed by the linking relay, marks the parent
                   // override.
                   Relay(b, REFMSG_VT_NODE_LINKED);
                 },
                 REFNODE_OVR_PARENT},
        EditCase{"layer",
                 [](INode* b, INode*) {
                   PropsLayer()->AddToLayer(b);
                   // Moves the box from Walls to Props. The relay makes the record mark the layer
                   // override.
                   Relay(b, REFMSG_VT_LAYER_CHANGED);
                 },
                 REFNODE_OVR_LAYER},
        EditCase{"group",
                 [](INode* b, INode*) {
                   b->SetGroupMember(TRUE);
                   // Group membership is marked through its own relay.
                   Relay(b, REFMSG_VT_GROUP_CHANGED);
                 },
                 REFNODE_OVR_GROUPING},
        EditCase{"object_offset", [](INode* b, INode*) { b->SetObjOffsetPos(Point3(1, 2, 3)); },
                 REFNODE_OVR_OBJECT_OFFSET_TM},
        EditCase{"tm_lock", [](INode* b, INode*) { b->SetTransformLock(INODE_LOCKPOS, INODE_LOCK_X, TRUE); },
                 REFNODE_OVR_TM_LOCKS}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.what); });

// A skin pose rotation the user left alone, as the file gave it: the
// record compares it in XYZ Euler angles, where an angle that is not a
// number never reads the same.
struct SkinRotationCase {
  const char* what;
  // The pose rotation set on the box before the record stores it as the file's value.
  RotationValue rotation;
  // Whether the presave collect is expected to mark the skin pose, even though the rotation was
  // never changed.
  bool marked;
};

// Every skin-rotation test runs once per SkinRotationCase, each on a freshly merged box.
class RefNodeSkinRotationTest : public RefNodeTest, public ::testing::WithParamInterface<SkinRotationCase> {};

TEST_P(RefNodeSkinRotationTest, UnchangedRotationIsMarkedOnlyWhereItsAnglesAreNoNumbers) {
  auto* pose = dynamic_cast<INodeSkinPose*>(box_->GetInterface(SKINPOSE_INTERFACE));
  ASSERT_NE(pose, nullptr);
  // Set straight on the node, so the StoreProperties below takes this exact rotation as the
  // recorded file value.
  pose->SetSkinRotValue(GetParam().rotation);
  // The record takes the rotation as the file's, as when it gets its node.
  record_->StoreProperties();
  // Storing alone must not mark the pose. Only the collect's comparison may do that.
  ASSERT_FALSE(record_->IsOverridden(REFNODE_OVR_SKIN_POSE));
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record_->Collect();
  }
  // IsOverridden returns a BOOL, so it is compared with FALSE to get a bool that can be matched
  // against marked.
  EXPECT_EQ(record_->IsOverridden(REFNODE_OVR_SKIN_POSE) != FALSE, GetParam().marked) << GetParam().what;
}

// An angle equal to this never compares equal to itself, so a rotation that reads as NaN is
// marked.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A quaternion and a ZYX Euler rotation that read as ordinary angles are not marked. Components of
// 1e17 give products near 1e34, still under the float maximum of about 3.4e38. At 1e20 the
// products reach 1e40 and become infinite.
INSTANTIATE_TEST_SUITE_P(
    Rotations, RefNodeSkinRotationTest,
    ::testing::Values(SkinRotationCase{"quat", RotationValue(Quat{0, 0, 0.6f, 0.8f}), false},
                      SkinRotationCase{"euler_zyx", RotationValue(Point3(0.1f, 0.2f, 0.3f), RotationValue::kZYX), false},
                      SkinRotationCase{"large_quat", RotationValue(Quat{1e17f, 1e17f, 1e17f, 1e17f}), false},
                      // Its products overflow: the conversion meets infinity
                      // less infinity.
                      SkinRotationCase{"huge_quat", RotationValue(Quat{1e20f, 1e20f, 1e20f, 1e20f}), true},
                      SkinRotationCase{"nan_quat", RotationValue(Quat{kNaN, 0, 0, 1}), true},
                      SkinRotationCase{"nan_euler_xyz", RotationValue(Point3(0, kNaN, 0), RotationValue::kXYZ), true},
                      // XYZ angles are read as stored: huge and infinite
                      // angles are still the same numbers.
                      SkinRotationCase{"huge_euler_xyz", RotationValue(Point3(1e30f, 0, 0), RotationValue::kXYZ), false},
                      SkinRotationCase{"infinite_euler_xyz", RotationValue(Point3(kInf, 0, 0), RotationValue::kXYZ),
                                       false}),
    [](const ::testing::TestParamInfo<SkinRotationCase>& info) { return std::string(info.param.what); });

// Undo takes back both the node's change and the record's mark, and redo restores both. For the
// wire colour the recorded colour follows as well: kFileWire after undo, kUserWire after redo.
TEST_F(RefNodeTest, UndoClearsTheHiddenAndTheWireColourMarks) {
  theHold.Begin();
  box_->Hide(TRUE);
  theHold.Accept(L"Hide");
  ASSERT_TRUE(record_->IsOverridden(REFNODE_OVR_HIDDEN));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_HIDDEN));
  EXPECT_FALSE(box_->IsHidden());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_HIDDEN));

  // A second hold, so this undo takes back only the colour and leaves the redone hide in place.
  theHold.Begin();
  box_->SetWireColor(kUserWire);
  theHold.Accept(L"Colour");
  ASSERT_TRUE(record_->IsOverridden(REFNODE_OVR_WIRE_COLOR));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(box_->GetWireColor(), kFileWire);
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_WIRE_COLOR));
  EXPECT_EQ(record_->GetRecordedWireColor(), kFileWire);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_WIRE_COLOR));
  EXPECT_EQ(record_->GetRecordedWireColor(), kUserWire);
}

// The host's undo does not take back a move made outside a hold: the
// record's override must not be taken back alone either.
TEST_F(RefNodeTest, LayerChangeOutsideAHoldLeavesNoUndoEntry) {
  // The undo buffer is emptied first. The later Undo returning false then shows the move left no
  // entry, rather than that an older entry was undone.
  theHold.ClearBuffer();
  GetCOREInterface13()->GetLayerManager()->CreateLayer(WStr(L"Props"))->AddToLayer(box_);
  Relay(box_, REFMSG_VT_LAYER_CHANGED);
  // The relay marks the layer and records the box's current layer, Props.
  ASSERT_TRUE(record_->IsLayerOverridden());
  EXPECT_EQ(record_->GetRecordedLayer(), box_->GetLayer());
  // Nothing to undo: the mark and the recorded layer must both survive.
  EXPECT_FALSE(theHold.Undo());
  EXPECT_TRUE(record_->IsLayerOverridden());
  EXPECT_EQ(record_->GetRecordedLayer(), box_->GetLayer());
}

// With the prefix switched on, a rename to Ref_Crate is stored as Crate, without the helper's
// prefix Ref. A rename to a name lacking the prefix also sets the unprefixed flag beside the name
// override.
TEST_F(RefNodeTest, RenameKeepsTheNameWithoutThePrefix) {
  // Turns the prefix switch on at time 0 in the helper's parameter block.
  helper_->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, 1);
  ASSERT_EQ(helper_->GetNamePrefix(), WStr(L"Ref"));
  record_->RecordRename(WStr(L"Ref_Crate"));
  EXPECT_EQ(record_->GetOverrideNodeName(), WStr(L"Crate"));
  EXPECT_FALSE(record_->IsOverridden(REFNODE_NAME_UNPREFIXED));
  record_->RecordRename(WStr(L"Crate"));
  EXPECT_TRUE(record_->IsOverridden(REFNODE_NAME_UNPREFIXED));
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_NAME));
}

TEST_F(RefNodeTest, ReloadBringsBackEveryOverrideAndTheRestFollowsTheFile) {
  // Kept so the test can check, after the reload, that the old node has left the scene.
  const ULONG oldHandle = box_->GetHandle();
  Mtl* steel = NewMaterial(L"Steel");
  ILayer* props = GetCOREInterface13()->GetLayerManager()->CreateLayer(WStr(L"Props"));
  box_->SetName(L"Crate");
  // The host rename is followed by the engine's rename message, played here by RecordRename.
  record_->RecordRename(WStr(L"Crate"));
  box_->SetMtl(steel);
  box_->Detach(0);
  // The box ends at the scene root. The relay marks the parent override.
  Relay(box_, REFMSG_VT_NODE_LINKED);
  props->AddToLayer(box_);
  Relay(box_, REFMSG_VT_LAYER_CHANGED);
  box_->Hide(TRUE);
  box_->SetWireColor(kUserWire);
  box_->SetDisplaySwitch(NODE_DISP_SEE_THROUGH, TRUE);
  box_->SetRenderSwitch(NODE_RND_RECEIVE_SHADOWS, FALSE);
  box_->SetUserPropBuffer(MSTR(L"weight=2"));
  Relay(box_, REFMSG_VT_USER_PROPS_CHANGED);
  // A bone property edit announced by its relay.
  box_->SetBoneAxis(2);
  Relay(box_, REFMSG_VT_BONE_PROPS_CHANGED);
  // No relay follows these two edits. They are left to the comparison in Reload's unload collect.
  box_->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Z, TRUE);
  box_->SetObjOffsetPos(Point3(1, 2, 3));
  // A light outside the reference excludes the box.
  auto* omni = static_cast<LightObject*>(CreateInstance(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID));
  // The light's node is made outside the reference, so the reload does not replace it.
  GetCOREInterface()->CreateObjectNode(omni, L"Omni01");
  omni->GetExclList()->AddNode(box_);

  // The file changes what the user left alone.
  WriteSource(TRUE);
  // Freezing Box01 in the source is the only change to the file. It must reach the fresh node,
  // because the user never froze it.
  Reload();

  // Update deleted the old node, so its handle no longer finds anything.
  EXPECT_EQ(GetCOREInterface()->GetINodeByHandle(oldHandle), nullptr);
  EXPECT_EQ(record_->GetNode(), box_);
  EXPECT_EQ(GetRefNodeFromAnim(box_), record_);
  EXPECT_TRUE(record_->IsLoaded());
  EXPECT_EQ(WStr(box_->GetName()), WStr(L"Crate"));
  EXPECT_EQ(box_->GetMtl(), steel);
  // The unlink survives the reload: the fresh box hangs from the root, not from the fresh Base.
  EXPECT_TRUE(box_->GetParentNode()->IsRootNode());
  EXPECT_EQ(box_->GetLayer(), props);
  EXPECT_TRUE(box_->IsHidden());
  EXPECT_EQ(box_->GetWireColor(), kUserWire);
  EXPECT_TRUE(box_->GetDisplaySwitch(NODE_DISP_SEE_THROUGH));
  EXPECT_FALSE(box_->GetRenderSwitch(NODE_RND_RECEIVE_SHADOWS));
  MSTR props_text;
  box_->GetUserPropBuffer(props_text);
  EXPECT_EQ(WStr(props_text), WStr(L"weight=2"));
  EXPECT_EQ(box_->GetBoneAxis(), 2);
  EXPECT_TRUE(box_->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Z));
  // Only y is checked, against the 2 of Point3(1, 2, 3).
  EXPECT_FLOAT_EQ(box_->GetObjOffsetPos().y, 2.0f);
  // The light excludes the fresh node (its list moved with the update).
  ASSERT_GE(omni->GetExclList()->Count(), 1);
  // A non-negative index means the fresh node is in the exclusion list.
  EXPECT_GE(omni->GetExclList()->FindNode(box_), 0);
  // The exclusion counts as an override of the box, though the user edited the light.
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_EXCL_LIST));
  // Untouched: frozen follows the file.
  EXPECT_TRUE(box_->IsFrozen());
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_FROZEN));
}

TEST_F(RefNodeTest, ResettingChosenOverridesBringsBackTheFilesValues) {
  box_->SetWireColor(kUserWire);
  box_->Hide(TRUE);
  box_->SetName(L"Crate");
  record_->RecordRename(WStr(L"Crate"));
  box_->SetMtl(NewMaterial(L"Steel"));
  Mtl* fileMaterial = record_->GetRecordedMaterial();
  ASSERT_NE(fileMaterial, nullptr);

  // A reset of another node kind changes nothing.
  record_->ResetOverrides(REFNODE_RESET_PROPERTIES | 0x10);
  // The wire mark is still set, so the call above changed nothing.
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_WIRE_COLOR));

  // With the kind check skipped, the properties and name groups are cleared. The material mark is
  // kept.
  record_->ResetOverrides(REFNODE_RESET_SKIP_KIND | REFNODE_RESET_PROPERTIES | REFNODE_RESET_NAME);
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_WIRE_COLOR | REFNODE_OVR_HIDDEN | REFNODE_OVR_NAME));
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_MATERIAL));
  // After the reload the cleared groups follow the file (its colour, visible, named Box01), while
  // the kept material override puts Steel back.
  Reload();
  EXPECT_EQ(box_->GetWireColor(), kFileWire);
  EXPECT_FALSE(box_->IsHidden());
  EXPECT_EQ(WStr(box_->GetName()), WStr(L"Box01"));
  EXPECT_EQ(WStr(box_->GetMtl()->GetName()), WStr(L"Steel"));
}

TEST_F(RefNodeTest, GeometryKindResetsWithItsCategory) {
  box_->SetWireColor(kUserWire);
  // The test expects the properties reset combined with 0x8 to apply to this box, whose recorded
  // kind is the geometry class id.
  record_->ResetOverrides(REFNODE_RESET_PROPERTIES | 0x8);
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_WIRE_COLOR));
  EXPECT_EQ(record_->GetNodeKind(), static_cast<int>(GEOMOBJECT_CLASS_ID));
}

TEST_F(RefNodeTest, SelectionSetsGoBackIntoTheStoreOnReload) {
  INodeTab members;
  members.Append(box_);
  auto* sets = INamedSelectionSetManager::GetInstance();
  ASSERT_TRUE(sets->AddNewNamedSelSet(members, MSTR(L"Set0")));
  INodeTab none;
  // Set0 holds the box and Set1 is empty. The record is then given the indices 0 and 1.
  ASSERT_TRUE(sets->AddNewNamedSelSet(none, MSTR(L"Set1")));
  record_->AddSelectionSet(0);
  record_->AddSelectionSet(1);
  // The store is emptied before the reload, so whatever RestoreSelectionSetMembers puts back comes
  // from this reload's records.
  ResetSelectionSetStore();
  Reload();
  RestoreSelectionSetMembers();
  // After the restore, Set1 holds exactly the fresh box, and the record keeps no indices and no
  // selection-set mark.
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_SELECTION_SETS));
  EXPECT_EQ(record_->GetSelectionSets().Count(), 0);
  EXPECT_EQ(sets->GetNamedSelSetItemCount(1), 1);
  EXPECT_EQ(sets->GetNamedSelSetItem(1, 0), box_);
}

TEST_F(RefNodeTest, DeletedSelectionSetRenumbersTheRecordsSets) {
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    record_->Collect();
  }
  // The tests below run on an unloaded record.
  ASSERT_FALSE(record_->IsLoaded());
  // Index 2 is added twice on purpose.
  for (int index : {1, 2, 3, 2}) record_->AddSelectionSet(index);
  // Starting from 1, 2, 3, 2, the entries for set 2 go, 1 stays and 3 shifts down to 2. That
  // leaves 1 and 2, a count of two whether or not the repeated 2 was kept.
  record_->OnSelectionSetDeleted(2);
  const Tab<int>& left = record_->GetSelectionSets();
  ASSERT_EQ(left.Count(), 2);
  EXPECT_EQ(left[0], 1);
  EXPECT_EQ(left[1], 2);
}

TEST_F(RefNodeTest, MaterialLibraryOpenKeepsTheNodeAndASceneOpenDropsIt) {
  int library = 1;
  // The notification carries a pointer to an int: 1 here leaves the record's node in place, while
  // the 0 below drops it.
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &library);
  EXPECT_EQ(record_->GetNode(), box_);
  int scene = 0;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &scene);
  EXPECT_EQ(record_->GetNode(), nullptr);
}

TEST_F(RefNodeTest, NodeDeletedByTheUserIsRememberedByTheHelper) {
  GetCOREInterface()->DeleteNode(box_);
  // Exactly one entry: the box the user deleted.
  EXPECT_EQ(helper_->NodesToDelete().Count(), 1);
}

TEST_F(RefNodeTest, NodeDeletedDuringALoadIsNotTheUsersDeletion) {
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    GetCOREInterface()->DeleteNode(box_);
  }
  // A deletion during the load phase is the engine's own, so the helper records nothing.
  EXPECT_EQ(helper_->NodesToDelete().Count(), 0);
}

// The engine's unload: what the lists hold is collected, then the node
// leaves the scene (its list entries with it).
TEST_F(RefNodeTest, RenderElementListsAndLightExclusionTakeTheFreshNodeAfterAnUnload) {
  NodeListRenderElement* element = host::CreateNodeListRenderElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  GetCOREInterface()->GetCurRenderElementMgr()->AddRenderElement(element);
  // Puts the box into list 1 of the element.
  element->AddNode(1, box_);
  auto* omni = static_cast<LightObject*>(CreateInstance(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID));
  GetCOREInterface()->CreateObjectNode(omni, L"Omni01");
  omni->GetExclList()->AddNode(box_);
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    CollectLightExclusionRefs(helper_);
    CollectObjectNodeListRefs(helper_);
    record_->Collect();
    // The box is deleted while the unload phase is still set, as the engine does after collecting.
    GetCOREInterface()->DeleteNode(box_);
  }
  ASSERT_EQ(record_->GetExclListMiscObjects().Count(), 1);
  EXPECT_EQ(record_->GetExclListMiscObjects()[0], element);
  // The element and list index 1 sit at matching positions in the record's two tabs.
  EXPECT_EQ(record_->GetExclListMiscLists()[0], 1);
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_EXCL_LIST_MISC | REFNODE_OVR_EXCL_LIST));
  // The delete emptied the element's list; only the record still knows the box belonged there.
  EXPECT_EQ(element->GetNodeList(1).Count(), 0);

  INode* fresh = Named(Merge(), L"Box01");
  ASSERT_NE(fresh, nullptr);
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    record_->Update(fresh);
  }
  INodeTab list = element->GetNodeList(1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], fresh);
  // The fresh node is appended, so it is found at the last index. The loop below checks it appears
  // only once.
  EXPECT_EQ(omni->GetExclList()->FindNode(fresh), omni->GetExclList()->Count() - 1);
  int held = 0;
  for (int k = 0; k < omni->GetExclList()->Count(); ++k) held += (*omni->GetExclList())[k] == fresh ? 1 : 0;
  EXPECT_EQ(held, 1);
}

// A record whose re-application fails.
class RefusingRecord : public RefAnim {
 public:
  // Throws on every call, so any update that re-applies this record fails with cannot apply.
  void Override(Animatable*) override { throw MAXException(L"cannot apply", 0); }
};

TEST_F(RefNodeTest, FailedReapplicationReportsTheStepAndLetsGoOfTheNode) {
  auto* refusing = new RefusingRecord;
  // Marked as modified, so the update tries to re-apply it.
  refusing->SetFlags(REFANIM_MODIFIED);
  record_->AppendRefAnim(refusing);
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    record_->Collect();
  }
  INode* fresh = Named(Merge(), L"Box01");
  ASSERT_NE(fresh, nullptr);
  std::wstring text;
  try {
    // The load scope sits inside the try. When Update throws, the scope ends during unwinding, and
    // the test then expects the phase to be back at none.
    OperationPhaseScope load(VT_PHASE_LOAD);
    record_->Update(fresh);
  } catch (const MAXException& e) {
    text = e.GetMessage().data();
  }
  // The message must begin with the outer heading and the node name. It must then carry the last
  // step reached, the inner heading, the failing step and the thrown text.
  EXPECT_EQ(text.find(L"Error Updating RefNode\nNode: Box01"), 0u) << WStr(text.c_str()).ToUTF8();
  EXPECT_NE(text.find(L"\nLastOperation: Cleaned"), std::wstring::npos);
  EXPECT_NE(text.find(L"Error Overriding RefNode"), std::wstring::npos);
  EXPECT_NE(text.find(L"\nLastOperation: Override Obj Loc Dep"), std::wstring::npos);
  EXPECT_NE(text.find(L"cannot apply"), std::wstring::npos);
  // After the failure the record is unloaded, holds no node and is not busy.
  EXPECT_FALSE(record_->IsLoaded());
  EXPECT_EQ(record_->GetNode(), nullptr);
  EXPECT_FALSE(record_->IsBusy());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  // The old node stays: the failure came before it was deleted.
  EXPECT_NE(GetCOREInterface()->GetINodeByHandle(box_->GetHandle()), nullptr);
}

TEST_F(RefNodeTest, SetNameRenamesTheNodeOnlyUntilTheUserDid) {
  // Before any user rename, SetName renames the node as well.
  record_->SetName(WStr(L"Box02"));
  EXPECT_EQ(WStr(box_->GetName()), WStr(L"Box02"));
  record_->RecordRename(WStr(L"Mine"));
  box_->SetName(L"Mine");
  // After RecordRename, SetName changes only the record's name and leaves the user's Mine on the
  // node.
  record_->SetName(WStr(L"Box03"));
  EXPECT_EQ(record_->GetName(), WStr(L"Box03"));
  EXPECT_EQ(WStr(box_->GetName()), WStr(L"Mine"));
}

TEST_F(RefNodeTest, ObjectInstancedOutsideIsLocationDependentAndFollowsTheReload) {
  // A node outside the reference instances the box's object.
  Object* shared = box_->GetObjectRef();
  // A second node, outside the reference, that shares the box's object.
  INode* outside = GetCOREInterface()->CreateObjectNode(shared, L"Instance");
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    record_->Collect();
  }
  // The collect finds the outside instance, marks the object as location dependent and keeps the
  // shared object.
  EXPECT_TRUE(record_->IsOverridden(REFNODE_OVR_OBJ_LOC_DEP));
  EXPECT_EQ(record_->GetObjLocDepObject(), shared);
  // Reload without a second collect: the engine's unload collected already.
  INodeTab merged = Merge();
  INode* freshBox = Named(merged, L"Box01");
  ASSERT_NE(freshBox, nullptr);
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    record_->Update(freshBox);
  }
  // Update hands the fresh box's object to the outside node, so the two share again, and the
  // record lets go of the object it held.
  EXPECT_EQ(outside->GetObjectRef(), freshBox->GetObjectRef());
  EXPECT_EQ(record_->GetObjLocDepObject(), nullptr);

  // Once the instance is gone the next collect clears the mark.
  GetCOREInterface()->DeleteNode(outside);
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    record_->Collect();
  }
  // With no outside instance left, the comparison finds nothing and clears the mark.
  EXPECT_FALSE(record_->IsOverridden(REFNODE_OVR_OBJ_LOC_DEP));
}

TEST_F(RefNodeTest, CloneCopiesTheOverriddenGroupsAndFindsTheClonedParent) {
  box_->SetWireColor(kUserWire);
  box_->SetUserPropBuffer(MSTR(L"weight=9"));
  Relay(box_, REFMSG_VT_USER_PROPS_CHANGED);
  // The box's parent record is the base's record.
  box_->Detach(0);
  // Relinked to Base itself, not to the root, so the box's parent record becomes the base record.
  base_->AttachChild(box_, FALSE);
  Relay(box_, REFMSG_VT_NODE_LINKED);
  ASSERT_EQ(record_->GetParent(), baseRecord_);

  // One RemapDir serves both clones. After Backpatch, the box copy's parent points at the base
  // copy.
  RemapDir remap;
  // The box first: its parent record is not cloned yet when it is copied.
  auto* boxCopy = static_cast<RefNode*>(remap.CloneRef(record_));
  auto* baseCopy = static_cast<RefNode*>(remap.CloneRef(baseRecord_));
  remap.Backpatch();
  EXPECT_EQ(boxCopy->GetParent(), baseCopy);
  EXPECT_EQ(boxCopy->GetName(), WStr(L"Box01"));
  EXPECT_EQ(boxCopy->GetOverriddenFlags(), record_->GetOverriddenFlags());
  EXPECT_EQ(boxCopy->GetRecordedWireColor(), kUserWire);
  EXPECT_EQ(boxCopy->GetUserPropBuffer(), WStr(L"weight=9"));
  EXPECT_EQ(boxCopy->GetRecordedLayer(), record_->GetRecordedLayer());
  // The copy carries the overrides and recorded values, but no node.
  EXPECT_EQ(boxCopy->GetNode(), nullptr);

  // A separate RemapDir in which the base is not cloned: the copy keeps the original base record
  // as its parent.
  RemapDir alone;
  auto* lone = static_cast<RefNode*>(alone.CloneRef(record_));
  alone.Backpatch();
  EXPECT_EQ(lone->GetParent(), baseRecord_);
  // The parent copy first: the box copy holds it.
  baseCopy->DeleteMe();
  boxCopy->DeleteMe();
  lone->DeleteMe();
}

}  // namespace
