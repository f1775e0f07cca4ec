// The host's controllers: values (absolute and relative), the transform
// controller's parts and messages, copying, undo, and the classes
// CreateInstance offers.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "../objects/MessageListener.h"
#include "CaseNames.h"
#include "Control.h"
#include "CreateInstance.h"
#include "HostFixture.h"
#include "RemapDir.h"

using objtest::MessageListener;
using objtest::Undoable;

// Pi as a float, for the rotation angles below.
constexpr float kPi = 3.14159265358979f;

namespace {

class ControlTest : public HostFixture {
 protected:
  // Creates by super class and class id. It passes the result through loose, which returns it, so
  // tests use the controller directly.
  Control* NewControl(SClass_ID sc, Class_ID cid) { return loose(static_cast<Control*>(CreateInstance(sc, cid))); }
  objtest::Loose loose;
};

// Builds a unit quaternion for a rotation of radians about z. The sine of half the angle goes in z
// and the cosine in w. For pi/2, both are about 0.7071.
Quat ZRotation(float radians) {
  Quat q;
  q.z = std::sin(radians / 2);
  q.w = std::cos(radians / 2);
  return q;
}

// Compares each component within 1e-4, which allows for the rounding from sin and cos in the
// rotations.
void ExpectNear(const Point3& a, const Point3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct DefaultClass {
  SClass_ID sc;
  Class_ID cid;
};

// gtest prints parameters in failure messages with this: the super class, then both class-id parts
// in hex.
void PrintTo(const DefaultClass& c, std::ostream* os) {
  *os << std::hex << "0x" << c.sc << "/(0x" << c.cid.PartA() << ",0x" << c.cid.PartB() << ")";
}

class DefaultControllerClasses : public ControlTest, public ::testing::WithParamInterface<DefaultClass> {};

TEST_P(DefaultControllerClasses, CreateInstanceMakesAReplaceableControllerOfThatClass) {
  Control* c = NewControl(GetParam().sc, GetParam().cid);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->SuperClassID(), GetParam().sc);
  EXPECT_EQ(c->ClassID(), GetParam().cid);
  // Asking for I_CONTROL returns the controller itself.
  EXPECT_EQ(c->GetInterface(I_CONTROL), static_cast<void*>(c));
  EXPECT_TRUE(c->IsReplaceable());
}

// The eight default classes. Look-at, like PRS, sits under the matrix super class.
INSTANTIATE_TEST_SUITE_P(Host, DefaultControllerClasses,
                         ::testing::Values(DefaultClass{CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_ROTATION_CLASS_ID, ROTATION_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_POINT4_CLASS_ID, POINT4_CONTROL_CLASS_ID},
                                           DefaultClass{CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID}),
                         testsupport::CaseNamesBy([](const DefaultClass& c) {
                           // Builds each case name from the hex ids, so every instance gets a
                           // distinct, readable name.
                           return testsupport::CaseName(testsupport::Hex(c.sc), testsupport::Hex(c.cid.PartA()),
                                                        testsupport::Hex(c.cid.PartB()));
                         }));

TEST_F(ControlTest, UnknownClassGivesNoInstance) {
  // A class id with no known class makes CreateInstance return nullptr.
  EXPECT_EQ(CreateInstance(CTRL_POINT4_CLASS_ID, Class_ID(0x1234, 0x5678)), nullptr);
}

TEST_F(ControlTest, FloatAndPointControllersAddTheirValueWhenRelative) {
  Control* f = NewControl(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID);
  float v = 2.5f;
  f->SetValue(0, &v);
  Interval valid = FOREVER;
  float out = 0;
  // Absolute: out is replaced by the stored 2.5.
  f->GetValue(10, &out, valid, CTRL_ABSOLUTE);
  EXPECT_EQ(out, 2.5f);
  out = 1.0f;
  // Relative: the stored 2.5 is added to the incoming 1.0, giving 3.5.
  f->GetValue(10, &out, valid, CTRL_RELATIVE);
  EXPECT_EQ(out, 3.5f);
  // A value set at time 0 still reads the same at time 10, and the validity stays FOREVER.
  EXPECT_EQ(valid, FOREVER);  // one value for all time

  Control* p = NewControl(CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID);
  Point3 pv(1, 2, 3);
  p->SetValue(0, &pv);
  Point3 in(10, 10, 10);
  // Relative adds component by component: (10,10,10) + (1,2,3).
  p->GetValue(0, &in, valid, CTRL_RELATIVE);
  EXPECT_EQ(in, Point3(11, 12, 13));
}

// Relative: the controller's value acts in the frame the incoming matrix
// gives (stored x incoming, row vectors).
TEST_F(ControlTest, TransformPartsMultiplyTheirValueIntoTheIncomingMatrix) {
  Interval valid = FOREVER;
  Matrix3 parent;
  // A parent that only translates by (0,5,0).
  parent.SetTrans(Point3(0, 5, 0));

  Control* pos = NewControl(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID);
  Point3 p(10, 0, 0);
  pos->SetValue(0, &p);
  Matrix3 m = parent;
  pos->GetValue(0, &m, valid, CTRL_RELATIVE);
  // The stored offset (10,0,0) adds to the parent's (0,5,0), giving (10,5,0).
  ExpectNear(m.GetTrans(), Point3(10, 5, 0));

  Control* rot = NewControl(CTRL_ROTATION_CLASS_ID, ROTATION_CONTROL_CLASS_ID);
  Quat q = ZRotation(kPi / 2);
  rot->SetValue(0, &q);
  m = parent;
  rot->GetValue(0, &m, valid, CTRL_RELATIVE);
  // Turning 90 degrees about z sends (1,0,0) to (0,1,0), and the parent then adds (0,5,0).
  ExpectNear(m.PointTransform(Point3(1, 0, 0)), Point3(0, 6, 0));

  Control* scl = NewControl(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID);
  ScaleValue sv(Point3(2, 2, 2));
  scl->SetValue(0, &sv);
  m = parent;
  scl->GetValue(0, &m, valid, CTRL_RELATIVE);
  // Scale 2 gives (2,0,0), and the parent then adds (0,5,0).
  ExpectNear(m.PointTransform(Point3(1, 0, 0)), Point3(2, 5, 0));
}

TEST_F(ControlTest, PRSComposesScaleRotationPositionAndIsLocalUnderTheParent) {
  Control* prs = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  Point3 p(10, 0, 0);
  Quat q = ZRotation(kPi / 2);
  ScaleValue sv(Point3(2, 2, 2));
  prs->GetPositionController()->SetValue(0, &p);
  prs->GetRotationController()->SetValue(0, &q);
  prs->GetScaleController()->SetValue(0, &sv);

  Interval valid = FOREVER;
  Matrix3 local;
  prs->GetValue(0, &local, valid, CTRL_ABSOLUTE);
  // (1,0,0) is scaled to (2,0,0), rotated to (0,2,0) and moved by (10,0,0), giving (10,2,0).
  ExpectNear(local.PointTransform(Point3(1, 0, 0)), Point3(10, 2, 0));

  Matrix3 world;
  world.SetTrans(Point3(0, 5, 0));
  prs->GetValue(0, &world, valid, CTRL_RELATIVE);
  // The same local result then moves by the parent's (0,5,0), giving (10,7,0).
  ExpectNear(world.PointTransform(Point3(1, 0, 0)), Point3(10, 7, 0));
}

TEST_F(ControlTest, PRSSetValueSplitsTheMatrixIntoItsParts) {
  Control* prs = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  Matrix3 m(Point3(0, 3, 0), Point3(-3, 0, 0), Point3(0, 0, 3), Point3(1, 2, 3));  // 90 degrees about z, scale 3
  // SetValue splits m into position, rotation and scale, and each is checked through its own
  // controller.
  prs->SetValue(0, &m);
  Interval valid = FOREVER;
  Point3 pos;
  prs->GetPositionController()->GetValue(0, &pos, valid, CTRL_ABSOLUTE);
  EXPECT_EQ(pos, Point3(1, 2, 3));
  ScaleValue sv;
  prs->GetScaleController()->GetValue(0, &sv, valid, CTRL_ABSOLUTE);
  // Compared within tolerance, since the scale is computed from the matrix rather than stored as
  // given.
  ExpectNear(sv.s, Point3(3, 3, 3));
  Matrix3 back;
  prs->GetValue(0, &back, valid, CTRL_ABSOLUTE);
  // Composing the parts again reproduces m within 1e-4.
  EXPECT_TRUE(back.Equals(m, 1e-4f));
}

TEST_F(ControlTest, PRSPassesSubControllerChangesOnAndAnnouncesItsOwn) {
  Control* prs = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  MessageListener listener;
  listener.Watch(prs);

  Point3 p(1, 0, 0);
  prs->GetPositionController()->SetValue(0, &p);
  // The listener watches only the PRS, so the one message it hears is the part's change as the PRS
  // passes it on.
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0].from, prs);  // passed on by the PRS
  EXPECT_EQ(listener.heard[0].msg, REFMSG_CHANGE);
  EXPECT_EQ(listener.heard[0].part, PART_ALL);

  listener.Clear();
  Control* newPos = NewControl(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID);
  EXPECT_TRUE(prs->SetPositionController(newPos));
  EXPECT_EQ(prs->GetPositionController(), newPos);
  // The position part is reference 0.
  EXPECT_EQ(prs->GetReference(0), newPos);
  // Exchanging a part changes the sub-anim structure, and this is announced once.
  EXPECT_EQ(listener.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);

  listener.Clear();
  prs->SetInheritanceFlags(INHERIT_ROT_X, FALSE);
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0].msg, REFMSG_CHANGE);
  // Changing inheritance flags sends a change with part 0, not PART_ALL.
  EXPECT_EQ(listener.heard[0].part, 0u);

  // A part of the wrong kind is refused.
  EXPECT_FALSE(prs->SetRotationController(NewControl(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID)));
}

TEST_F(ControlTest, AListenerOfPRSAndItsPartHearsThePartFirst) {
  Control* prs = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  // The listener has two slots: the PRS in 0 and its position part in 1.
  MessageListener listener(2);
  listener.Watch(prs, 0);
  listener.Watch(prs->GetPositionController(), 1);
  Point3 p(1, 0, 0);
  prs->GetPositionController()->SetValue(0, &p);
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0].from, prs->GetPositionController());
  // The part announces first, and the PRS passes the message on after it has heard it.
  EXPECT_EQ(listener.heard[1].from, prs);
}

TEST_F(ControlTest, UndoAndRedoOfAValueChange) {
  Control* f = NewControl(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID);
  MessageListener listener;
  listener.Watch(f);
  float one = 1, two = 2;
  f->SetValue(0, &one);
  // Undoable runs the change so that theHold.Undo below can take it back.
  Undoable([&] { f->SetValue(0, &two); });
  Interval valid = FOREVER;
  float v = 0;
  listener.Clear();
  ASSERT_TRUE(theHold.Undo());
  f->GetValue(0, &v, valid);
  EXPECT_EQ(v, 1.0f);
  // The undo sends exactly one change.
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  ASSERT_TRUE(theHold.Redo());
  f->GetValue(0, &v, valid);
  EXPECT_EQ(v, 2.0f);
}

TEST_F(ControlTest, UndoBringsBackAnExchangedPart) {
  Control* prs = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  MessageListener listener;
  listener.Watch(prs);
  Control* oldPos = prs->GetPositionController();
  Control* newPos = NewControl(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID);
  Undoable([&] { prs->SetPositionController(newPos); });
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(prs->GetPositionController(), oldPos);
  ASSERT_TRUE(theHold.Redo());
  // Redo swaps the new part back in, with the same pointer as before.
  EXPECT_EQ(prs->GetPositionController(), newPos);
}

TEST_F(ControlTest, CopyTakesOverTheValueOfTheSameKindOnly) {
  Control* a = NewControl(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID);
  Control* b = NewControl(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID);
  Control* p = NewControl(CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID);
  float v = 7;
  a->SetValue(0, &v);
  b->Copy(a);
  Interval valid = FOREVER;
  float out = 0;
  b->GetValue(0, &out, valid);
  EXPECT_EQ(out, 7.0f);
  Point3 pv(1, 1, 1);
  p->SetValue(0, &pv);
  // A Point3 controller is not the same kind, so b keeps its 7.
  b->Copy(p);
  b->GetValue(0, &out, valid);
  EXPECT_EQ(out, 7.0f);

  Control* prs1 = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  Control* prs2 = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  Point3 pos(4, 5, 6);
  prs1->GetPositionController()->SetValue(0, &pos);
  prs2->Copy(prs1);
  Matrix3 m;
  prs2->GetValue(0, &m, valid);
  // The copy takes over the position value.
  EXPECT_EQ(m.GetTrans(), pos);
  // The copy keeps its own position part and does not share prs1's.
  EXPECT_NE(prs2->GetPositionController(), prs1->GetPositionController());
}

TEST_F(ControlTest, CloneOfPRSCopiesItsParts) {
  Control* prs = NewControl(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
  Point3 pos(4, 5, 6);
  prs->GetPositionController()->SetValue(0, &pos);
  // The clone copies the whole reference hierarchy and is passed through loose like the other
  // controllers.
  auto* copy = loose(static_cast<Control*>(CloneRefHierarchy(prs)));
  ASSERT_NE(copy, nullptr);
  // The clone has its own position part, yet gives the same translation.
  EXPECT_NE(copy->GetPositionController(), prs->GetPositionController());
  Interval valid = FOREVER;
  Matrix3 m;
  copy->GetValue(0, &m, valid);
  EXPECT_EQ(m.GetTrans(), pos);
}

}  // namespace
