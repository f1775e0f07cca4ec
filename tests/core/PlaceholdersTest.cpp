#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CaseNames.h"
#include "ChunkStream.h"
#include "CoreTestObjects.h"
#include "CreateInstance.h"
#include "Interface.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/ClassDescriptors.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/EmptyShape.h"
#include "core/PlaceholderMakers.h"

namespace {

using coretest::TestObject;

class PlaceholdersTest : public coretest::CoreFixture {
 protected:
  // Files go in the host's test temporary folder, and the path is converted from UTF-8.
  WStr PathOf(const std::string& name) const { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  void SaveAndOpen(const std::string& name) {
    WStr path = PathOf(name);
    host::SaveScene(path);
    host::OpenScene(path);
  }
};

// The rotation is identity, so each result can be read from GetTrans alone.
Matrix3 Translation(float x, float y, float z) {
  Matrix3 tm;
  tm.IdentityMatrix();
  tm.SetTrans(Point3(x, y, z));
  return tm;
}

// In absolute mode the stored matrix replaces the incoming one, so 10,0,0 wins over 0,5,0. In
// relative mode the stored matrix is applied under the incoming one, so the translations add to
// 10,5,0. The validity interval is left at 0 to 100.
TEST_F(PlaceholdersTest, EmptyControllerGivesItsMatrixAbsoluteOrUnderTheIncomingOne) {
  EmptyController* ctrl = Keep(new EmptyController(Translation(10, 0, 0)));
  Interval valid(0, 100);
  Matrix3 absolute = Translation(0, 5, 0);
  ctrl->GetValue(0, &absolute, valid, CTRL_ABSOLUTE);
  EXPECT_EQ(absolute.GetTrans(), Point3(10, 0, 0));
  Matrix3 relative = Translation(0, 5, 0);
  ctrl->GetValue(0, &relative, valid, CTRL_RELATIVE);
  EXPECT_EQ(relative.GetTrans(), Point3(10, 5, 0));
  EXPECT_EQ(valid, Interval(0, 100));

  // A rotated parent turns the stored offset with it.
  Matrix3 parent(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(0, 0, 0));
  // This parent turns a quarter turn about Z, carrying the stored x offset of 10 onto y, so the
  // result is translated to 0,10.
  ctrl->GetValue(0, &parent, valid, CTRL_RELATIVE);
  EXPECT_TRUE(parent.GetTrans().x == 0 && parent.GetTrans().y == 10);
}

// SetValue and Copy leave the matrix as it was. The controller has no subanims or references,
// cannot be keyed or copied, and ChangeParents answers true.
TEST_F(PlaceholdersTest, EmptyControllerCannotBeChanged) {
  EmptyController* ctrl = Keep(new EmptyController(Translation(1, 2, 3)));
  Matrix3 other = Translation(7, 7, 7);
  ctrl->SetValue(0, &other);
  ctrl->Copy(nullptr);
  EXPECT_EQ(ctrl->GetMatrix().GetTrans(), Point3(1, 2, 3));
  EXPECT_EQ(ctrl->NumSubs(), 0);
  EXPECT_EQ(ctrl->NumRefs(), 0);
  EXPECT_FALSE(ctrl->IsKeyable());
  EXPECT_FALSE(ctrl->CanCopyAnim());
  EXPECT_TRUE(ctrl->ChangeParents(0, Matrix3(), Matrix3(), Matrix3()));
}

// The data is the twelve row floats followed by the identity flags, 48 plus 4 bytes, written raw
// so that a negative zero and arbitrary flag bits load back exactly.
TEST_F(PlaceholdersTest, EmptyControllerChunkIsTheMatrixBitForBit) {
  Matrix3 tm(Point3(1.5f, -0.0f, 3), Point3(4, 5, 6), Point3(7, 8, 9), Point3(10, 11, 12));
  tm.SetIdentFlags(0xA5A5F00F);
  EmptyController* ctrl = Keep(new EmptyController(tm));

  host::ChunkWriter out;
  out.BeginChunk(0x4242);  // the host's wrapper around the object's data
  ASSERT_EQ(ctrl->Save(&out), IO_OK);
  out.EndChunk();
  ASSERT_FALSE(out.Failed());
  const auto& bytes = out.Bytes();
  // Wrapper header, chunk 0x0000 header, then 52 bytes.
  ASSERT_EQ(bytes.size(), 6u + 6u + 52u);
  EXPECT_EQ(host::GetU16(bytes.data() + 6), 0x0000);
  float first = 0;
  std::memcpy(&first, bytes.data() + 12, 4);
  EXPECT_EQ(first, 1.5f);
  DWORD flags = 0;
  std::memcpy(&flags, bytes.data() + 12 + 48, 4);
  EXPECT_EQ(flags, 0xA5A5F00Fu);

  // A controller created by its class descriptor for loading holds the identity matrix before
  // Load.
  auto* loaded = static_cast<EmptyController*>(static_cast<Animatable*>(GetEmptyControllerDesc()->Create(TRUE)));
  Keep(loaded);
  EXPECT_TRUE(loaded->GetMatrix() == Matrix3());  // identity until loaded
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  ASSERT_EQ(in.OpenChunk(), IO_OK);
  EXPECT_EQ(loaded->Load(&in), IO_OK);
  in.CloseChunk();
  EXPECT_TRUE(loaded->GetMatrix() == tm);
  // Only a raw copy keeps the sign of -0.0f, and the matrix equality above cannot tell it from 0.
  EXPECT_TRUE(std::signbit(loaded->GetMatrix()[0][1]));
}

// A data chunk holding 12 of the 52 bytes makes Load answer IO_ERROR, and the matrix stays
// identity rather than partly filled.
TEST_F(PlaceholdersTest, EmptyControllerLoadOfShortChunkFailsAndKeepsIdentity) {
  host::ChunkWriter out;
  out.BeginChunk(0x4242);
  out.BeginChunk(0x0000);
  float few[3] = {1, 2, 3};
  out.Write(few, sizeof few, nullptr);
  out.EndChunk();
  out.EndChunk();
  auto* loaded = static_cast<EmptyController*>(static_cast<Animatable*>(GetEmptyControllerDesc()->Create(TRUE)));
  Keep(loaded);
  host::ChunkReader in(out.Bytes().data(), 0, out.Bytes().size());
  ASSERT_EQ(in.OpenChunk(), IO_OK);
  EXPECT_EQ(loaded->Load(&in), IO_ERROR);
  EXPECT_TRUE(loaded->GetMatrix() == Matrix3());
}

TEST_F(PlaceholdersTest, PlaceholdersSaveAndOpenWithTheScene) {
  Interface* ip = GetCOREInterface();
  Matrix3 tm = Translation(10, 20, 30);
  tm.SetIdentFlags(0);
  INode* geom = ip->CreateObjectNode(new EmptyBaseObject, L"GeomStandIn");
  geom->SetTMController(new EmptyController(tm));
  auto* shape = new EmptyShape;
  // Both SetGenUVs here and SetGenUVW below make HasUVW answer true.
  shape->SetGenUVs(TRUE);
  ip->CreateObjectNode(shape, L"ShapeStandIn");

  SaveAndOpen("placeholders.max");

  INode* geomAgain = ip->GetINodeByName(L"GeomStandIn");
  INode* shapeAgain = ip->GetINodeByName(L"ShapeStandIn");
  ASSERT_NE(geomAgain, nullptr);
  ASSERT_NE(shapeAgain, nullptr);
  EXPECT_NE(geomAgain, geom);
  ASSERT_NE(geomAgain->GetObjectRef(), nullptr);
  EXPECT_EQ(geomAgain->GetObjectRef()->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
  auto* ctrl = dynamic_cast<EmptyController*>(geomAgain->GetTMController());
  ASSERT_NE(ctrl, nullptr);
  EXPECT_TRUE(ctrl->GetMatrix() == tm);
  EXPECT_EQ(geomAgain->GetNodeTM(0).GetTrans(), Point3(10, 20, 30));
  auto* shapeObj = dynamic_cast<EmptyShape*>(shapeAgain->GetObjectRef());
  ASSERT_NE(shapeObj, nullptr);
  EXPECT_TRUE(shapeObj->HasUVW());
}

TEST_F(PlaceholdersTest, PlaceholderAnswersToTheHost) {
  EmptyBaseObject* geom = Keep(new EmptyBaseObject);
  EXPECT_EQ(geom->SuperClassID(), GEOMOBJECT_CLASS_ID);
  EXPECT_FALSE(geom->CanCopyAnim());
  EXPECT_TRUE(geom->HasUVW());
  EXPECT_FALSE(geom->IsRenderable());
  EXPECT_EQ(geom->Eval(0).obj, geom);
  EXPECT_EQ(geom->GetCreateMouseCallBack(), nullptr);
  WStr name;
  geom->InitNodeName(name);
  EXPECT_EQ(name, L"Object");
  geom->GetClassName(name);
  EXPECT_EQ(name, L"EmptyBaseObject");

  EmptyShape* shape = Keep(new EmptyShape);
  EXPECT_EQ(shape->NumberOfCurves(0), 0);
  EXPECT_EQ(shape->InterpCurve3D(0, 0, 0.5f), Point3(0, 0, 0));
  EXPECT_EQ(shape->TangentPiece3D(0, 0, 0, 0.5f), Point3(1, 0, 0));
  EXPECT_EQ(shape->LengthOfCurve(0, 0), 0.0f);
  BezierShape bez;
  EXPECT_EQ(shape->MakeBezier(0, bez), 0);
  ShapeHierarchy& hier = shape->OrganizeCurves(0);
  EXPECT_EQ(hier.hierarchy.Entries(), 0);
  EXPECT_EQ(hier.hierarchy.NumberOfChildren(-1), 0);
  shape->InitNodeName(name);
  EXPECT_EQ(name, L"Shape");
  EXPECT_FALSE(shape->HasUVW());
  shape->SetGenUVW(TRUE);
  EXPECT_TRUE(shape->HasUVW());

  // A clone made through the remap directory carries the stored matrix. The directory is released
  // with DeleteThis afterwards.
  RemapDir& remap = NewRemapDir();
  auto* copy = Keep(static_cast<EmptyController*>(Keep(new EmptyController(Translation(3, 4, 5)))->Clone(remap)));
  EXPECT_EQ(copy->GetMatrix().GetTrans(), Point3(3, 4, 5));
  remap.DeleteThis();
}

// Only tag differs between two properties of one ID, so the test can tell which of them the shape
// kept.
class TestProperty : public AnimProperty {
 public:
  TestProperty(DWORD id, int t) : tag(t), id_(id) {}
  DWORD ID() override { return id_; }
  int tag;

 private:
  DWORD id_;
};

// SetProperty answers 1 every time, but only the first property stored under an ID stays. Passing
// the already stored pointer again adds no entry.
TEST_F(PlaceholdersTest, EmptyShapeKeepsTheFirstPropertyOfAnId) {
  EmptyShape* shape = Keep(new EmptyShape);
  EXPECT_EQ(shape->SetProperty(7, new TestProperty(7, 1)), 1);
  EXPECT_EQ(shape->SetProperty(7, new TestProperty(7, 2)), 1);  // refused and freed
  EXPECT_EQ(shape->SetProperty(8, new TestProperty(8, 3)), 1);
  ASSERT_NE(shape->GetProperty(7), nullptr);
  EXPECT_EQ(static_cast<TestProperty*>(shape->GetProperty(7))->tag, 1);
  EXPECT_EQ(static_cast<TestProperty*>(shape->GetProperty(8))->tag, 3);
  EXPECT_EQ(shape->GetProperty(9), nullptr);
  EXPECT_EQ(shape->aprops.Count(), 2);
  // Setting the same property again changes nothing.
  EXPECT_EQ(shape->SetProperty(7, shape->GetProperty(7)), 1);
  EXPECT_EQ(shape->aprops.Count(), 2);
}

struct StandInCase {
  SClass_ID targetSuperClass;  // 0: no target
  Class_ID expected;
};

class StandInTest : public PlaceholdersTest, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(StandInTest, ShapesGetEmptyShapeEverythingElseEmptyBaseObject) {
  Animatable* target = nullptr;
  if (GetParam().targetSuperClass) target = Make<TestObject>(GetParam().targetSuperClass, Class_ID(1, 2));
  Object* standIn = Keep(CreateStandInObject(target));
  EXPECT_EQ(standIn->ClassID(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, StandInTest,
                         ::testing::Values(StandInCase{0, EMPTY_BASE_OBJECT_CLASS_ID},
                                           StandInCase{GEOMOBJECT_CLASS_ID, EMPTY_BASE_OBJECT_CLASS_ID},
                                           StandInCase{SHAPE_CLASS_ID, EMPTY_SHAPE_CLASS_ID},
                                           StandInCase{LIGHT_CLASS_ID, EMPTY_BASE_OBJECT_CLASS_ID},
                                           StandInCase{HELPER_CLASS_ID, EMPTY_BASE_OBJECT_CLASS_ID}),
                         testsupport::CaseNamesBy([](const StandInCase& c) {
                           // Case names show the target superclass in hex.
                           return testsupport::CaseName(testsupport::Hex(c.targetSuperClass));
                         }));

struct DefaultControllerCase {
  SClass_ID superClass;
  Class_ID asked;
  SClass_ID madeSuperClass;
  Class_ID made;
};

class DefaultControllerTest : public PlaceholdersTest, public ::testing::WithParamInterface<DefaultControllerCase> {};

// For each superclass in the fixed set, one host standard controller class is made, whatever class
// ID is asked. For a superclass outside that set the asked class ID is used instead, as the last
// case shows.
TEST_P(DefaultControllerTest, MakesTheHostsStandardControllerOfTheKind) {
  const DefaultControllerCase& c = GetParam();
  Control* ctrl = CreateDefaultController(c.superClass, c.asked);
  ASSERT_NE(ctrl, nullptr);
  Keep(ctrl);
  EXPECT_EQ(ctrl->SuperClassID(), c.madeSuperClass);
  EXPECT_EQ(ctrl->ClassID(), c.made);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DefaultControllerTest,
                         ::testing::Values(DefaultControllerCase{0x9003, Class_ID(9, 9), 0x9003, Class_ID(0x2001, 0)},
                                           DefaultControllerCase{0x9005, Class_ID(9, 9), 0x9005, Class_ID(0x442314, 0)},
                                           DefaultControllerCase{0x9008, Class_ID(9, 9), 0x9008, Class_ID(0x2005, 0)},
                                           DefaultControllerCase{0x900B, Class_ID(9, 9), 0x900B, Class_ID(0x2002, 0)},
                                           DefaultControllerCase{0x900C, Class_ID(9, 9), 0x900C, Class_ID(0x2003, 0)},
                                           DefaultControllerCase{0x900D, Class_ID(9, 9), 0x900D, Class_ID(0x2004, 0)},
                                           DefaultControllerCase{0x9012, Class_ID(9, 9), 0x9012, Class_ID(0x442316, 0)},
                                           // Any other kind: the caller's class under the point4 superclass.
                                           DefaultControllerCase{0x9007, Class_ID(0x442316, 0), 0x9012,
                                                                 Class_ID(0x442316, 0)}),
                         testsupport::CaseNamesBy([](const DefaultControllerCase& c) {
                           // Names join the superclass and both parts of the asked class ID in
                           // hex, so cases that differ only in the asked ID stay distinct.
                           return testsupport::CaseName(testsupport::Hex(c.superClass),
                                                        testsupport::Hex(c.asked.PartA()),
                                                        testsupport::Hex(c.asked.PartB()));
                         }));

// A superclass outside the fixed set, together with an asked class the host cannot create, gives
// null rather than a controller.
TEST_F(PlaceholdersTest, DefaultControllerOfAnUnknownClassIsNull) {
  EXPECT_EQ(CreateDefaultController(0x9007, Class_ID(0x1234, 0x5678)), nullptr);
}

}  // namespace
