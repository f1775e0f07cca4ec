// The host's Euler XYZ, constraint, link and reaction controllers as other
// code sees them: their values, the messages each edit sends, undo and
// redo, clones and the scene-file round trip.
#include <gtest/gtest.h>

#include <cmath>

#include "../objects/MessageListener.h"
#include "CaseNames.h"
#include "ConstraintControl.h"
#include "CreateInstance.h"
#include "EulerXYZControl.h"
#include "Hold.h"
#include "HostFixture.h"
#include "Interface.h"
#include "LinkControl.h"
#include "ParamBlock2.h"
#include "ReactionControl.h"
#include "RemapDir.h"
#include "RotationValue.h"
#include "SceneFile.h"
#include "StdObjects.h"

namespace {

using objtest::MessageListener;

class TransformControllersTest : public HostFixture {
 protected:
  // Two quaternions count as the same rotation when the absolute value of their 4D dot product is
  // within 1e-4 of 1, so q and -q match. This only holds if both are unit quaternions. For
  // example, q = (0, 0, 0.7071, 0.7071) against -q gives a dot product of -1, whose absolute value
  // is 1.
  static bool Near(const Quat& a, const Quat& b) {
    // q and -q are the same rotation.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return std::fabs(d - 1.0f) < 1e-4f;
  }
  // Makes a standalone float controller from its superclass and class ids. The cast is not checked
  // for null.
  static Control* NewFloat() {
    return static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  }
  // Makes a dummy helper node and places it at `at` by setting its position controller's value at
  // time 0. The constraint tests rely on these positions to compute their expected places.
  static INode* NewNode(const MCHAR* name, Point3 at) {
    INode* node = GetCOREInterface()->CreateObjectNode(
        static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)), name);
    node->GetTMController()->GetPositionController()->SetValue(0, &at);
    return node;
  }
  objtest::Loose loose;
};

class EulerOrderTest : public TransformControllersTest, public ::testing::WithParamInterface<int> {};

// The middle angle -0.7 is well away from ±pi/2, so the decomposition for each order is unique.
// That is what lets the angles be compared component by component as well as through the rebuilt
// quaternion.
TEST_P(EulerOrderTest, AnglesOfARotationGiveItBackInEveryOrder) {
  const int order = GetParam();
  const Point3 angles(0.3f, -0.7f, 1.1f);
  Quat q = RotationValue(angles, static_cast<short>(order)).ToQuat();
  Point3 back = host::EulerAnglesOf(q, order);
  EXPECT_TRUE(Near(RotationValue(back, static_cast<short>(order)).ToQuat(), q)) << order;
  EXPECT_NEAR(back.x, angles.x, 1e-4f);
  EXPECT_NEAR(back.y, angles.y, 1e-4f);
  EXPECT_NEAR(back.z, angles.z, 1e-4f);

  // The order is set before the value, so the controller splits q into angles in that order.
  // Reading the value back must then give the same rotation.
  auto* euler = loose(new EulerXYZControl(false));
  euler->SetOrder(order);
  euler->SetValue(0, &q);
  Quat got;
  Interval valid = FOREVER;
  euler->GetValue(0, &got, valid);
  EXPECT_TRUE(Near(got, q));
}

// Runs the round trip once for each of the six axis orders.
INSTANTIATE_TEST_SUITE_P(Orders, EulerOrderTest,
                         ::testing::Values(RotationValue::kXYZ, RotationValue::kXZY, RotationValue::kYZX,
                                           RotationValue::kYXZ, RotationValue::kZXY, RotationValue::kZYX),
                         testsupport::CaseNames());

// The order change is made inside a hold, so a single Undo reverts it to the default kXYZ. It is
// expected to send a structure-changed message first and then a change message.
TEST_F(TransformControllersTest, EulerOrderChangeIsAStructureChangeAndUndoable) {
  auto* euler = loose(new EulerXYZControl(false));
  MessageListener listener;
  listener.Watch(euler);
  theHold.Begin();
  euler->SetOrder(RotationValue::kZYX);
  theHold.Accept(L"Order");
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
  EXPECT_EQ(static_cast<IEulerControl*>(euler->GetInterface(I_EULERCTRL))->GetOrder(), RotationValue::kZYX);
  // Orders outside the six are refused; a track's value is a change only.
  euler->SetOrder(RotationValue::kZYX + 1);
  euler->SetOrder(-1);
  EXPECT_EQ(euler->GetOrder(), RotationValue::kZYX);
  listener.Clear();
  float a = 0.5f;
  // This track edit happens outside any hold. The Undo that follows therefore reverts only the
  // order change, and the edit sends only REFMSG_CHANGE, not a structure change.
  euler->GetTrack(1)->SetValue(0, &a);
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_CHANGE}));
  theHold.Undo();
  EXPECT_EQ(euler->GetOrder(), RotationValue::kXYZ);
  theHold.Redo();
  EXPECT_EQ(euler->GetOrder(), RotationValue::kZYX);
  // Sub-anim 2 is still named after the Z axis after the order becomes ZYX, so track names follow
  // the axis, not its position in the order.
  EXPECT_EQ(euler->SubAnimName(2), WStr(L"Z Rotation"));
}

// A at x=0 has weight 50 and B at x=30 has weight 100. The weighted place is (0·50 + 30·100) / 150
// = 20. Appending the same node again, or a null node, returns false. Each successful append sends
// one structure-changed message.
TEST_F(TransformControllersTest, ConstraintTargetsWithWeightsDecideThePlaceAndUndo) {
  auto* constraint = loose(new ConstraintControl(POSITION_CONSTRAINT_CLASS_ID));
  EXPECT_EQ(constraint->SuperClassID(), CTRL_POSITION_CLASS_ID);
  auto* targets = dynamic_cast<IConstraintTargets*>(constraint->GetInterface(IID_POSITION_CONSTRAINT));
  ASSERT_NE(targets, nullptr);
  EXPECT_EQ(constraint->GetInterface(IID_LOOKAT_CONSTRAINT), nullptr);
  INode* a = NewNode(L"A", Point3(0, 0, 0));
  INode* b = NewNode(L"B", Point3(30, 0, 0));
  MessageListener listener;
  listener.Watch(constraint);
  theHold.Begin();
  EXPECT_TRUE(targets->AppendTarget(a, 50));
  EXPECT_TRUE(targets->AppendTarget(b, 100));
  theHold.Accept(L"Targets");
  EXPECT_FALSE(targets->AppendTarget(a, 10));
  EXPECT_FALSE(targets->AppendTarget(nullptr, 10));
  EXPECT_EQ(listener.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 2);
  Point3 place;
  Interval valid = FOREVER;
  constraint->GetValue(0, &place, valid);
  EXPECT_FLOAT_EQ(place.x, 20.0f);

  // Deleting index 0 shifts B down to index 0 and keeps its weight of 100.
  theHold.Begin();
  EXPECT_TRUE(targets->DeleteTarget(0));
  theHold.Accept(L"Delete target");
  EXPECT_EQ(targets->GetNumTargets(), 1);
  EXPECT_EQ(targets->GetNode(0), b);
  EXPECT_FLOAT_EQ(targets->GetWeight(0), 100.0f);
  // The first Undo restores the deleted target in its old slot. The second undoes both appends
  // together, because they were accepted as one hold.
  theHold.Undo();
  ASSERT_EQ(targets->GetNumTargets(), 2);
  EXPECT_EQ(targets->GetNode(0), a);
  EXPECT_EQ(targets->GetNode(1), b);
  EXPECT_FLOAT_EQ(targets->GetWeight(0), 50.0f);
  theHold.Undo();
  EXPECT_EQ(targets->GetNumTargets(), 0);
  theHold.Redo();
  EXPECT_EQ(targets->GetNumTargets(), 2);
  // Index 2 is one past the end and -1 is negative. Both must fail without changing the two
  // targets.
  EXPECT_FALSE(targets->DeleteTarget(2));
  EXPECT_FALSE(targets->DeleteTarget(-1));

  // Through the published interface (indices 0-based in C++).
  FPParams args(1, TYPE_INDEX, 1);
  FPValue weight;
  EXPECT_EQ(targets->Invoke(ConstraintFn::GetWeight, 0, weight, &args), FPS_OK);
  EXPECT_FLOAT_EQ(weight.f, 100.0f);
}

// This test builds a position constraint on Holder targeting A with weight 70. It also sets a
// reaction controller on the box's height with entries mapping driver 0 to 12 and driver 5 to 20.
// After a save and reopen, it checks that both come back with their settings and still compute
// values.
TEST_F(TransformControllersTest, ConstraintAndReactionComeBackFromTheSceneFile) {
  INode* a = NewNode(L"A", Point3(4, 0, 0));
  INode* holder = NewNode(L"Holder", Point3());
  // The constraint and the reaction are not wrapped in loose; they are handed to the holder's
  // transform controller and to the box's parameter block instead.
  auto* constraint = new ConstraintControl(POSITION_CONSTRAINT_CLASS_ID);
  constraint->AppendTarget(a, 70);
  holder->GetTMController()->SetPositionController(constraint);
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
  INode* boxNode = GetCOREInterface()->CreateObjectNode(box, L"Box01");
  auto* reaction = new ReactionControl(FLOAT_REACTION_CLASS_ID, false);
  reaction->SetDriver(NewFloat());
  reaction->GetReactions()->SetTypeCode(ReactionSet::kMultipleReactions);
  reaction->GetReactions()->AddEntry(0, 0.0f, Point3(12, 0, 0));
  reaction->GetReactions()->AddEntry(0, 5.0f, Point3(20, 0, 0));
  box->GetParamBlock(0)->SetController(box_height, 0, reaction, FALSE);
  (void)boxNode;

  // Opening the saved file replaces the scene, so every object after this point is looked up again
  // by node name. The pointers made earlier are not reused.
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/controllers.max");
  host::SaveScene(path);
  host::OpenScene(path);

  INode* openedHolder = GetCOREInterface()->GetINodeByName(L"Holder");
  ASSERT_NE(openedHolder, nullptr);
  auto* openedConstraint = dynamic_cast<ConstraintControl*>(openedHolder->GetTMController()->GetPositionController());
  ASSERT_NE(openedConstraint, nullptr);
  ASSERT_EQ(openedConstraint->GetNumTargets(), 1);
  EXPECT_EQ(openedConstraint->GetNode(0), GetCOREInterface()->GetINodeByName(L"A"));
  EXPECT_FLOAT_EQ(openedConstraint->GetWeight(0), 70.0f);

  INode* openedBox = GetCOREInterface()->GetINodeByName(L"Box01");
  auto* openedReaction = dynamic_cast<ReactionControl*>(
      openedBox->GetObjectRef()->FindBaseObject()->GetParamBlock(0)->GetController(box_height));
  ASSERT_NE(openedReaction, nullptr);
  EXPECT_EQ(openedReaction->GetReactions()->GetTypeCode(), ReactionSet::kMultipleReactions);
  EXPECT_EQ(openedReaction->GetReactions()->FirstItemEntryCount(), 2);
  ASSERT_NE(openedReaction->GetDriverLink()->GetDriver(), nullptr);
  // With the reopened driver set to 4, the reaction's height must come out as 20. This shows the
  // driver link survived the file.
  float drive = 4.0f;
  openedReaction->GetDriverLink()->GetDriver()->SetValue(0, &drive);
  float height = 0;
  Interval valid = FOREVER;
  openedReaction->GetValue(0, &height, valid);
  EXPECT_FLOAT_EQ(height, 20.0f);
}

// The path constraint follows its paths' places like the position
// constraint; the look-at constraint turns the node's X axis towards its
// targets. Both publish their target lists under their own ids, keep
// them through a scene file and are made by the script constructors.
TEST_F(TransformControllersTest, PathAndLookAtConstraintsFollowTheirTargets) {
  // Path and Goal sit at the same point (0, 10, 0). Holder, which follows Path, should land there,
  // and Watcher at the origin should look along +Y.
  INode* path = NewNode(L"Path", Point3(0, 10, 0));
  INode* goal = NewNode(L"Goal", Point3(0, 10, 0));
  auto* follow = new ConstraintControl(PATH_CONSTRAINT_CLASS_ID);
  auto* aim = new ConstraintControl(LOOKAT_CONSTRAINT_CLASS_ID);
  EXPECT_EQ(follow->SuperClassID(), CTRL_POSITION_CLASS_ID);
  EXPECT_EQ(aim->SuperClassID(), CTRL_ROTATION_CLASS_ID);
  auto* pathTargets = dynamic_cast<IConstraintTargets*>(follow->GetInterface(IID_PATH_CONSTRAINT));
  auto* aimTargets = dynamic_cast<IConstraintTargets*>(aim->GetInterface(IID_LOOKAT_CONSTRAINT));
  ASSERT_NE(pathTargets, nullptr);
  ASSERT_NE(aimTargets, nullptr);
  // The path constraint shares the position superclass but must not publish the position
  // constraint's interface.
  EXPECT_EQ(follow->GetInterface(IID_POSITION_CONSTRAINT), nullptr);
  EXPECT_TRUE(pathTargets->AppendTarget(path, 50));
  EXPECT_TRUE(aimTargets->AppendTarget(goal, 50));

  INode* holder = NewNode(L"Holder", Point3());
  holder->GetTMController()->SetPositionController(follow);
  INode* watcher = NewNode(L"Watcher", Point3());
  watcher->GetTMController()->SetRotationController(aim);
  EXPECT_EQ(holder->GetNodeTM(0).GetTrans(), Point3(0, 10, 0));
  // Looking from the origin along +Y: the X axis points there.
  Point3 x = watcher->GetNodeTM(0).GetRow(0);
  EXPECT_NEAR(x.x, 0.0f, 1e-5f);
  EXPECT_NEAR(x.y, 1.0f, 1e-5f);
  EXPECT_NEAR(x.z, 0.0f, 1e-5f);
  Quat q;
  Interval valid = FOREVER;
  aim->GetValue(0, &q, valid);
  EXPECT_TRUE(Near(q, Quat{0, 0, 0.70710677f, 0.70710677f}) || Near(q, Quat{0, 0, -0.70710677f, 0.70710677f}));

  WStr file = WStr::FromUTF8(host::TestTempFolder() + "/path_lookat.max");
  host::SaveScene(file);
  host::OpenScene(file);
  INode* openedHolder = GetCOREInterface()->GetINodeByName(L"Holder");
  INode* openedWatcher = GetCOREInterface()->GetINodeByName(L"Watcher");
  ASSERT_NE(openedHolder, nullptr);
  ASSERT_NE(openedWatcher, nullptr);
  auto* openedFollow = dynamic_cast<ConstraintControl*>(openedHolder->GetTMController()->GetPositionController());
  auto* openedAim = dynamic_cast<ConstraintControl*>(openedWatcher->GetTMController()->GetRotationController());
  ASSERT_NE(openedFollow, nullptr);
  ASSERT_NE(openedAim, nullptr);
  EXPECT_EQ(openedFollow->ClassID(), PATH_CONSTRAINT_CLASS_ID);
  EXPECT_EQ(openedAim->ClassID(), LOOKAT_CONSTRAINT_CLASS_ID);
  ASSERT_EQ(openedAim->GetNumTargets(), 1);
  EXPECT_EQ(openedAim->GetNode(0), GetCOREInterface()->GetINodeByName(L"Goal"));
  EXPECT_FLOAT_EQ(openedFollow->GetWeight(0), 50.0f);

  // Each constraint class is also created by its ids alone. The superclass is picked per class id:
  // position for the path constraint, rotation for the look-at constraint. Each instance is
  // released with DeleteThis.
  for (const Class_ID& cid : {PATH_CONSTRAINT_CLASS_ID, LOOKAT_CONSTRAINT_CLASS_ID}) {
    auto* made = static_cast<Control*>(
        CreateInstance(cid == PATH_CONSTRAINT_CLASS_ID ? CTRL_POSITION_CLASS_ID : CTRL_ROTATION_CLASS_ID, cid));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassID(), cid);
    made->DeleteThis();
  }
}

// Each type code gets a fresh reaction with three entries at driver values 0, 1 and 2. A single
// reaction must send exactly one change message when its driver changes. A multiple reaction must
// send one change message and four reaction updates: one per entry plus one more.
TEST_F(TransformControllersTest, DriverChangeEchoesOnceOrOncePerEntryAndOneMore) {
  for (int code : {ReactionSet::kSingleReaction, ReactionSet::kMultipleReactions}) {
    auto* reaction = loose(new ReactionControl(FLOAT_REACTION_CLASS_ID, false));
    Control* driver = NewFloat();
    reaction->SetDriver(driver);
    reaction->GetReactions()->SetTypeCode(code);
    for (int i = 0; i < 3; ++i) reaction->GetReactions()->AddEntry(0, static_cast<float>(i), Point3());
    MessageListener listener;
    listener.Watch(reaction);
    float v = 1.0f;
    driver->SetValue(0, &v);
    if (code == ReactionSet::kSingleReaction) {
      EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_CHANGE}));
    } else {
      EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
      EXPECT_EQ(listener.Count(REFMSG_REACTION_UPDATE), 3 + 1);
    }
  }
}

// The link controller keeps its parameters in block 0, with key mode starting at 0. Its inner
// controller is exposed as sub-anim 0.
TEST_F(TransformControllersTest, LinkControllerKeepsItsParametersInABlockAndPassesTheirChanges) {
  auto* link = loose(new LinkControl(false));
  ASSERT_NE(link->GetParamBlock(0), nullptr);
  EXPECT_EQ(link->GetParamBlock(0)->GetInt(link_key_mode), 0);
  EXPECT_NE(link->GetInner(), nullptr);
  EXPECT_EQ(link->SubAnim(0), link->GetInner());
  MessageListener listener;
  listener.Watch(link);
  // Setting the start frame through the block must reach the link's listeners as exactly one
  // change message.
  link->GetParamBlock(0)->SetValue(link_start_frame, 0, 10);
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  listener.Clear();
  // Cloning through RemapDir must give the copy its own block, carrying the start frame of 10.
  RemapDir remap;
  auto* copy = loose(static_cast<LinkControl*>(remap.CloneRef(link)));
  ASSERT_NE(copy->GetParamBlock(0), link->GetParamBlock(0));
  EXPECT_EQ(copy->GetParamBlock(0)->GetInt(link_start_frame), 10);
  // Taking the copy's block as the link's parameters must succeed and send only a
  // structure-changed message.
  EXPECT_TRUE(link->SetLinkParams(copy->GetParamBlock(0)));
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED}));
}

}  // namespace
