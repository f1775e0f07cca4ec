// What each node edit tells: the reference message its dependents hear
// (with the part id) and the notifications broadcast (with their call
// parameter), for every edit the plug-in's records listen to.
#include <cstring>
#include <functional>
#include <new>

#include "Control.h"
#include "Hold.h"
#include "Mtl.h"
#include "RemapDir.h"
#include "SceneTestUtil.h"

using namespace scenetest;

// Clone makes a new TestObject and adds the pair to the remap directory before BaseClone runs, so
// anything that looks this object up in remap while the base data is copied finds the copy.
RefTargetHandle scenetest::TestObject::Clone(RemapDir& remap) {
  auto* o = new TestObject();
  remap.AddEntry(this, o);
  BaseClone(this, o, remap);
  return o;
}

namespace {

// Used in EditCase::message to mean that the node's dependents must hear no reference message at
// all from the edit.
constexpr RefMessage kNone = 0;
// With every bit set, this value in EditCase::part makes the test skip the part-id check and
// compare only the message.
constexpr PartID kAnyPart = ~static_cast<PartID>(0);

// One row of the parameterized table: an edit applied to a fresh node, the single reference
// message and part id its dependents should hear, and the single node notification expected. kNone
// and 0 mean nothing is expected.
struct EditCase {
  const char* name;
  std::function<void(INode*)> edit;
  RefMessage message;  // kNone: the dependents hear nothing
  PartID part;
  int notification;  // 0: none of the node notifications
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The node notifications the recorder listens to. Heard codes are compared with a one-element
// list, so an edit that broadcasts any further code from this set fails.
const int kNodeCodes[] = {NOTIFY_NODE_LINKED, NOTIFY_NODE_UNFREEZE, NOTIFY_NODE_BONE_PROPERTIES_CHANGED,
                          NOTIFY_NODE_USER_PROPERTIES_CHANGED, NOTIFY_NODE_RENDER_PROPERTIES_CHANGED,
                          NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, NOTIFY_NODE_LAYER_CHANGED, NOTIFY_NODE_NAME_SET};

class NodeEditTest : public HostFixture, public ::testing::WithParamInterface<EditCase> {};

// The recorders are made after MakeNode, so only the edit's own traffic is counted. When a message
// is expected, exactly one must arrive.
TEST_P(NodeEditTest, SendsItsMessageAndNotification) {
  const EditCase& c = GetParam();
  INode* node = MakeNode(L"Subject");
  MsgRecorder dep(node);
  NotifyRecorder heard(std::vector<int>(std::begin(kNodeCodes), std::end(kNodeCodes)));

  c.edit(node);

  if (c.message == kNone) {
    EXPECT_TRUE(dep.messages.empty());
  } else {
    ASSERT_EQ(dep.messages.size(), 1u);
    EXPECT_EQ(dep.messages[0].first, c.message);
    if (c.part != kAnyPart) {
      EXPECT_EQ(dep.messages[0].second, c.part);
    }
  }
  if (c.notification == 0) {
    EXPECT_TRUE(heard.heard.empty());
  } else {
    ASSERT_EQ(heard.Codes(), std::vector<int>{c.notification});
    const Heard& h = heard.heard[0];
    // A Heard entry carries either a single node or a list of nodes. Either form is accepted, but
    // a list must hold exactly this node.
    if (h.nodes.empty())
      EXPECT_EQ(h.node, node);
    else
      EXPECT_EQ(h.nodes, std::vector<INode*>{node});
  }
}

// Each instance is named from EditCase::name, so every name must be unique and usable as a gtest
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Edits, NodeEditTest,
    ::testing::Values(
        EditCase{"WireColor", [](INode* n) { n->SetWireColor(0x0000FF); }, REFMSG_NODE_WIRECOLOR_CHANGED, PART_ALL, 0},
        EditCase{"Hide", [](INode* n) { n->Hide(TRUE); }, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_HIDE,
                 NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
        EditCase{"Freeze", [](INode* n) { n->Freeze(TRUE); }, REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_FREEZE,
                 NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
        EditCase{"DisplaySwitch", [](INode* n) { n->SetDisplaySwitch(NODE_DISP_SEE_THROUGH, TRUE); },
                 REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_OTHER, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
        EditCase{"DisplayValue", [](INode* n) { n->SetDisplayValue(NODE_DISP_VERTEX_COLOR_CHANNEL, 3); },
                 REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_OTHER, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
        EditCase{"ShowLinksInterface",
                 [](INode* n) {
                   // Setting show-links through the display-properties interface must tell the
                   // same as SetDisplaySwitch does: a display message with PART_DISP_OTHER and the
                   // display notification.
                   static_cast<INodeDisplayProperties*>(n->GetInterface(NODEDISPLAYPROPERTIES_INTERFACE))
                       ->SetShowLinks(TRUE);
                 },
                 REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISP_OTHER, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
        EditCase{"DisplayByLayer",
                 [](INode* n) {
                   // Display-by-layer is expected to change the node's sub-anim structure rather
                   // than its display properties, so no node notification is broadcast and any
                   // part id is accepted.
                   static_cast<INodeLayerProperties*>(n->GetInterface(NODELAYERPROPERTIES_INTERFACE))
                       ->SetDisplayByLayer(TRUE);
                 },
                 REFMSG_SUBANIM_STRUCTURE_CHANGED, kAnyPart, 0},
        EditCase{"RenderSwitch", [](INode* n) { n->SetRenderSwitch(NODE_RND_CAST_SHADOWS, FALSE); },
                 REFMSG_NODE_RENDERING_PROP_CHANGED, kAnyPart, NOTIFY_NODE_RENDER_PROPERTIES_CHANGED},
        EditCase{"RenderInt", [](INode* n) { n->SetRenderInt(NODE_RND_GBUFFER_ID, 7); },
                 REFMSG_NODE_RENDERING_PROP_CHANGED, kAnyPart, NOTIFY_NODE_RENDER_PROPERTIES_CHANGED},
        EditCase{"Visibility", [](INode* n) { n->SetVisibility(0, 0.5f); }, REFMSG_NODE_RENDERING_PROP_CHANGED,
                 kAnyPart, NOTIFY_NODE_RENDER_PROPERTIES_CHANGED},
        EditCase{"GISwitch",
                 [](INode* n) {
                   // The GI switch sends its own reference message, but the broadcast is the
                   // render-properties notification.
                   static_cast<INodeGIProperties*>(n->GetInterface(NODEGIPROPERTIES_INTERFACE))
                       ->SetGISwitch(NODE_GI_EXCLUDED, TRUE);
                 },
                 REFMSG_NODE_GI_PROP_CHANGED, kAnyPart, NOTIFY_NODE_RENDER_PROPERTIES_CHANGED},
        EditCase{"UserProps", [](INode* n) { n->SetUserPropBuffer(L"weight = 3"); }, kNone, 0,
                 NOTIFY_NODE_USER_PROPERTIES_CHANGED},
        EditCase{"BoneOn", [](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); }, kNone, 0,
                 NOTIFY_NODE_BONE_PROPERTIES_CHANGED},
        EditCase{"BoneAxis", [](INode* n) { n->SetBoneAxis(2); }, kNone, 0, NOTIFY_NODE_BONE_PROPERTIES_CHANGED},
        EditCase{"Material", [](INode* n) { n->SetMtl(NewDefaultStdMat(L"Red")); }, REFMSG_NODE_MATERIAL_CHANGED,
                 PART_ALL, 0},
        EditCase{"ObjectOffset", [](INode* n) { n->SetObjOffsetPos(Point3(1, 2, 3)); }, REFMSG_CHANGE, PART_ALL, 0},
        EditCase{"TransformLock", [](INode* n) { n->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Z, TRUE); }, kNone,
                 0, 0},
        EditCase{"Group", [](INode* n) { n->SetGroupHead(TRUE); }, kNone, 0, 0},
        EditCase{"LayerMove",
                 [](INode* n) { GetCOREInterface()->GetLayerManager()->CreateLayer(L"Walls")->AddToLayer(n); }, kNone,
                 0, NOTIFY_NODE_LAYER_CHANGED},
        EditCase{"SameValueAgain", [](INode* n) { n->SetWireColor(n->GetWireColor()); }, kNone, 0, 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

using NodeEdits = HostFixture;

// Renaming broadcasts one name-set notification carrying both names and the node, and sends
// dependents one name-change message.
TEST_F(NodeEdits, RenameTellsOldAndNewName) {
  INode* node = MakeNode(L"Old");
  MsgRecorder dep(node);
  NotifyRecorder heard({NOTIFY_NODE_NAME_SET});
  node->SetName(L"New");
  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0].oldName, L"Old");
  EXPECT_EQ(heard.heard[0].newName, L"New");
  EXPECT_EQ(heard.heard[0].node, node);
  ASSERT_EQ(dep.messages.size(), 1u);
  EXPECT_EQ(dep.messages[0].first, REFMSG_NODE_NAMECHANGE);
}

// Unfreezing broadcasts the display-properties notification first, then NOTIFY_NODE_UNFREEZE.
// Codes() keeps the order, so a swap fails.
TEST_F(NodeEdits, UnfreezeAlsoBroadcastsUnfreeze) {
  INode* node = MakeNode(L"Ice");
  node->Freeze(TRUE);
  NotifyRecorder heard({NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, NOTIFY_NODE_UNFREEZE});
  node->Freeze(FALSE);
  EXPECT_EQ(heard.Codes(), (std::vector<int>{NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, NOTIFY_NODE_UNFREEZE}));
}

// The dependent is attached after display-by-layer is turned on, so that switch's own message is
// not counted. While it is on, the display write is dropped silently: the getter stays false and
// nothing is sent.
TEST_F(NodeEdits, DisplayByLayerMakesDisplayWritesIneffective) {
  INode* node = MakeNode(L"A");
  auto* byLayer = static_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE));
  byLayer->SetDisplayByLayer(TRUE);
  MsgRecorder dep(node);
  node->SetDisplaySwitch(NODE_DISP_BOX_MODE, TRUE);
  EXPECT_FALSE(node->GetDisplaySwitch(NODE_DISP_BOX_MODE));
  EXPECT_TRUE(dep.messages.empty());
  byLayer->SetDisplayByLayer(FALSE);
  node->SetDisplaySwitch(NODE_DISP_BOX_MODE, TRUE);
  EXPECT_TRUE(node->GetDisplaySwitch(NODE_DISP_BOX_MODE));
}

// The same skin-pose rotation set again is no edit, whatever the bytes
// between the value's members hold (the value is built over a filled
// buffer each time, as a caller's stack may leave them).
TEST_F(NodeEdits, SameSkinRotationAgainTellsNothing) {
  INode* node = MakeNode(L"A");
  auto* skin = static_cast<INodeSkinPose*>(node->GetInterface(SKINPOSE_INTERFACE));
  ASSERT_NE(skin, nullptr);
  // Constructs the RotationValue with placement new over a buffer filled with one byte, so two
  // calls with different fills leave different bytes between the value's members.
  auto setOver = [skin](unsigned char fill) {
    alignas(RotationValue) unsigned char bytes[sizeof(RotationValue)];
    std::memset(bytes, fill, sizeof bytes);
    const RotationValue* value = new (bytes) RotationValue(Point3(0.5f, 0, 0), RotationValue::kXYZ);
    skin->SetSkinRotValue(*value);
  };
  // Sets the rotation once before the recorders exist, so only the repeated set with other filler
  // bytes is observed.
  setOver(0x11);
  MsgRecorder dep(node);
  NotifyRecorder heard(std::vector<int>(std::begin(kNodeCodes), std::end(kNodeCodes)));
  theHold.Begin();
  setOver(0xEE);
  theHold.Accept(L"Same");
  EXPECT_TRUE(dep.messages.empty());
  EXPECT_TRUE(heard.heard.empty());
  // Undo returning false shows the accepted entry held nothing, so the repeated value left no
  // record in the hold.
  EXPECT_FALSE(theHold.Undo());
}

TEST_F(NodeEdits, UndoAndRedoOfPropertyEditsSendTheMessagesAgain) {
  INode* node = MakeNode(L"A");
  theHold.Begin();
  node->Hide(TRUE);
  node->SetUserPropBuffer(L"x");
  theHold.Accept(L"Edit");
  // The recorders are made after Accept, so only the messages and notifications sent by the undo
  // are counted.
  MsgRecorder dep(node);
  NotifyRecorder heard({NOTIFY_NODE_USER_PROPERTIES_CHANGED, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED});
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(node->IsHidden());
  MSTR buf;
  node->GetUserPropBuffer(buf);
  EXPECT_EQ(buf, L"");
  // Reverse order: the user properties first, then the hide.
  EXPECT_EQ(heard.Codes(),
            (std::vector<int>{NOTIFY_NODE_USER_PROPERTIES_CHANGED, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED}));
  // The user-property restore sends dependents no reference message, as in the UserProps row, so
  // the hide's PART_DISP_HIDE is the only message.
  ASSERT_EQ(dep.messages.size(), 1u);
  EXPECT_EQ(dep.messages[0].second, PART_DISP_HIDE);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(node->IsHidden());
}

// The undo must bring back the old name and the redo the new one, both read through NodeName.
TEST_F(NodeEdits, RenameIsUndoable) {
  INode* node = MakeNode(L"Before");
  theHold.Begin();
  node->SetName(L"After");
  theHold.Accept(L"Rename");
  theHold.Undo();
  EXPECT_EQ(node->NodeName(), L"Before");
  theHold.Redo();
  EXPECT_EQ(node->NodeName(), L"After");
}

TEST_F(NodeEdits, NodeLinesUpItsSlotsAndSubAnims) {
  INode* node = MakeNode(L"A");
  Mtl* mtl = NewDefaultStdMat(L"M");
  node->SetMtl(mtl);
  // Seven reference slots are expected. Sub-anims may outnumber them, hence the at-least check.
  EXPECT_EQ(node->NumRefs(), 7);
  EXPECT_GE(node->NumSubs(), 7);
  EXPECT_EQ(node->GetReference(NODE_REF_TM), static_cast<ReferenceTarget*>(node->GetTMController()));
  EXPECT_EQ(node->GetReference(NODE_REF_OBJECT), static_cast<ReferenceTarget*>(node->GetObjectRef()));
  EXPECT_EQ(node->GetReference(NODE_REF_MATERIAL), static_cast<ReferenceTarget*>(mtl));
  // A fresh node sits in layer 0, so its layer slot holds that layer.
  EXPECT_EQ(node->GetReference(NODE_REF_LAYER), static_cast<ReferenceTarget*>(GetCOREInterface()->GetLayerManager()->GetLayer(0)));
  EXPECT_EQ(node->SubAnim(NODE_SUB_TM), static_cast<Animatable*>(node->GetTMController()));
  EXPECT_EQ(node->SubAnim(NODE_SUB_OBJECT), static_cast<Animatable*>(node->GetObjectRef()));
  // The TM sub-anim index maps onto the TM reference index, and NODE_SUB_NONE yields no sub-anim.
  EXPECT_EQ(node->SubNumToRefNum(NODE_SUB_TM), NODE_REF_TM);
  EXPECT_EQ(node->SubAnim(NODE_SUB_NONE), nullptr);
}

}  // namespace
