// The host's own objects: box, dummy, spline shape, lights with their
// exclusion lists, cameras, the look-at controller with its target node,
// the classes described by data, and all of them through a scene file.
#include <gtest/gtest.h>

#include <cmath>

#include "ConfigurableClass.h"
#include "CreateInstance.h"
#include "DependentIterator.h"
#include "HostFixture.h"
#include "HostReset.h"
#include "Interface.h"
#include "MessageListener.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "StdObjects.h"

using objtest::MessageListener;
using objtest::Undoable;

namespace {

// Creates host objects by class id. Each non-null object made through New or passed to loose is
// recorded, so that any still alive at the end of the test is freed.
class StdObjectsTest : public HostFixture {
 protected:
  template <class T = Object>
  T* New(SClass_ID sc, Class_ID cid) {
    // loose returns its argument unchanged, so New stays usable inline. A null result from
    // CreateInstance is passed through without being recorded.
    return loose(static_cast<T*>(CreateInstance(sc, cid)));
  }
  INode* NodeFor(Object* obj, const MCHAR* name) { return GetCOREInterface()->CreateObjectNode(obj, name); }
  // Saves and opens the same file. The opened objects replace the test's own, so afterwards the
  // tests look them up by name.
  std::string SaveAndOpen() {
    std::string path = host::TestTempFolder() + "/objects.max";
    host::SaveScene(WStr::FromUTF8(path));
    host::OpenScene(WStr::FromUTF8(path));
    return path;
  }
  static Object* BaseOf(const MCHAR* node) {
    INode* n = GetCOREInterface()->GetINodeByName(node);
    // Follows the node's object down to its base object. A missing node answers null.
    return n ? n->GetObjectRef()->FindBaseObject() : nullptr;
  }
  // Whether maker is among target's dependents.
  static bool Holds(ReferenceMaker* maker, ReferenceTarget* target) {
    // Walks the target's dependents and stops at the first match. Used to check whether the light
    // still references a node after undo or redo.
    DependentIterator it(target);
    while (ReferenceMaker* dep = it.Next())
      if (dep == maker) return true;
    return false;
  }
  objtest::Loose loose;
};

TEST_F(StdObjectsTest, BoxIsAGeometryObjectWithItsParameterBlock) {
  auto* box = New(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID);
  ASSERT_NE(box, nullptr);
  // With no modifiers, the box evaluates to itself.
  EXPECT_EQ(box->Eval(0).obj, box);
  ASSERT_EQ(box->NumParamBlocks(), 1);
  IParamBlock2* pb = box->GetParamBlock(0);
  EXPECT_EQ(box->SubAnim(0), pb);  // the same block through both
  EXPECT_EQ(pb->GetOwner(), box);
  // The default height is 25.
  EXPECT_EQ(pb->GetFloat(box_height), 25.0f);
  EXPECT_STREQ(pb->GetParamDef(box_width).int_name, L"width");
  EXPECT_TRUE(box->HasUVW());
  box->SetGenUVW(FALSE);
  EXPECT_FALSE(box->HasUVW());
}

TEST_F(StdObjectsTest, AShapeWithoutCurvesAnswersTheEmptyDefaults) {
  host::ConfigurableClassSpec spec;
  spec.superClassID = SHAPE_CLASS_ID;
  // A shape described only by a spec, with no curves of its own, so every answer below is the
  // empty default.
  spec.classID = Class_ID(0x0b7e57, 1);
  spec.className = L"Bare shape";
  auto* shape = loose(static_cast<ShapeObject*>(host::CreateConfigurable(spec)));
  EXPECT_EQ(shape->NumberOfCurves(0), 0);
  // The empty defaults, in order: the origin for a point, +x for a tangent, and 0 for a length.
  EXPECT_EQ(shape->InterpCurve3D(0, 0, 0.5f), Point3(0, 0, 0));
  EXPECT_EQ(shape->TangentPiece3D(0, 0, 0, 0.5f), Point3(1, 0, 0));
  EXPECT_EQ(shape->LengthOfCurve(0, 0), 0.0f);
  BezierShape bez;
  EXPECT_EQ(shape->MakeBezier(0, bez), 0);
  ShapeHierarchy& h = shape->OrganizeCurves(0);
  EXPECT_EQ(h.hierarchy.Entries(), 0);
  // Index -1 counts children at the top level, which is none here.
  EXPECT_EQ(h.hierarchy.NumberOfChildren(-1), 0);
  EXPECT_TRUE(h.reverse.IsEmpty());

  MessageListener listener;
  listener.Watch(shape);
  shape->SetUsePhysicalScaleUVs(TRUE);
  // Exactly one message must arrive, carrying the physical-scale-UVs part.
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0].part, PART_SHAPE_PHYSICAL_SCALE_UVS);
  shape->SetGenUVW(TRUE);
  EXPECT_TRUE(shape->HasUVW());
}

TEST_F(StdObjectsTest, SplineCurvesInterpolateAndNest) {
  auto* s = New<SplineShape>(SHAPE_CLASS_ID, SPLINESHAPE_CLASS_ID);
  // Worked values: the square has 4 pieces of length 10, so its length is 40. Parameter 0.125 is 5
  // units along, giving (5,0,0). At 0.3 the point is 12 units along, on the edge running +y. The
  // square, triangle and open line have 4 + 3 + 2 = 9 vertices.
  s->AddCurve({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(0, 10, 0)}, true);  // outer square
  s->AddCurve({Point3(2, 2, 0), Point3(4, 2, 0), Point3(4, 4, 0)}, true);                       // inside it
  s->AddCurve({Point3(0, 0, 0), Point3(0, 0, 3)}, false);
  EXPECT_EQ(s->NumberOfCurves(0), 3);
  EXPECT_EQ(s->NumberOfPieces(0, 0), 4);
  EXPECT_EQ(s->NumberOfPieces(0, 2), 1);
  EXPECT_EQ(s->NumberOfVertices(0), 9);
  EXPECT_FLOAT_EQ(s->LengthOfCurve(0, 0), 40.0f);
  EXPECT_EQ(s->InterpCurve3D(0, 0, 0.125f), Point3(5, 0, 0));
  // A normalized 0.5 is halfway up the open line from (0,0,0) to (0,0,3), which is (0,0,1.5).
  EXPECT_EQ(s->InterpCurve3D(0, 2, 0.5f, PARAM_NORMALIZED), Point3(0, 0, 1.5f));
  EXPECT_EQ(s->TangentCurve3D(0, 0, 0.3f), Point3(0, 1, 0));
  ShapeHierarchy h;
  s->OrganizeCurves(0, &h);
  // The square is a root (-1) and the triangle is nested in it (parent 0). The open curve gets -2.
  EXPECT_EQ(h.hierarchy.GetParent(0), -1);
  EXPECT_EQ(h.hierarchy.GetParent(1), 0);
  EXPECT_EQ(h.hierarchy.GetParent(2), -2);  // open curves take no part

  // The added curve is one undo entry, so one Undo removes only that curve.
  Undoable([&] { s->AddCurve({Point3(1, 1, 1)}, false); });
  EXPECT_EQ(s->NumberOfCurves(0), 4);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(s->NumberOfCurves(0), 3);
}

TEST_F(StdObjectsTest, StandardLightSettingsAnnounceThemselvesAndUndo) {
  auto* light = New<GenLight>(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID);
  EXPECT_EQ(light->Type(), OMNI_LIGHT);
  MessageListener listener;
  listener.Watch(light);
  Undoable([&] {
    light->SetShadow(TRUE);
    light->SetUseGlobal(FALSE);
    light->SetType(FSPOT_LIGHT);
  });
  // Three setters send three messages. Only the parts of the first two are pinned.
  ASSERT_EQ(listener.heard.size(), 3u);
  EXPECT_EQ(listener.heard[0].part, PART_LIGHT_SETTINGS);
  EXPECT_EQ(listener.heard[1].part, PART_ALL);
  // Setting the type swaps the light's class id, and Undo restores the omni class along with the
  // shadow and global settings.
  EXPECT_EQ(light->ClassID(), FSPOT_LIGHT_CLASS_ID);  // the type is the class
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(light->GetShadow());
  EXPECT_TRUE(light->GetUseGlobal());
  EXPECT_EQ(light->ClassID(), OMNI_LIGHT_CLASS_ID);
}

TEST_F(StdObjectsTest, CameraSwitchesAndTheEnvironmentRangeNotifyArgument) {
  auto* cam = New<GenCamera>(CAMERA_CLASS_ID, SIMPLE_CAM_CLASS_ID);
  MessageListener listener;
  listener.Watch(cam);
  cam->SetOrtho(TRUE);
  cam->SetEnvDisplay(TRUE, FALSE);
  cam->SetManualClip(TRUE);
  EXPECT_TRUE(cam->IsOrtho());
  EXPECT_TRUE(cam->GetEnvDisplay());
  // Three setters must produce exactly two change messages; the test pins that count.
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 2);
  cam->SetType(TARGETED_CAMERA);
  // Setting the targeted type turns the camera into the look-at class.
  EXPECT_EQ(cam->ClassID(), LOOKAT_CAM_CLASS_ID);
}

TEST_F(StdObjectsTest, ExclusionListHoldsNodesAndKeepsAnEmptyEntryForADeletedOne) {
  Interface* ip = GetCOREInterface();
  auto* light = New<LightObject>(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID);
  NodeFor(light, L"Light");
  INode* a = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"A");
  INode* b = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"B");
  ExclList* excl = light->GetExclList();
  ASSERT_NE(excl, nullptr);
  MessageListener listener;
  listener.Watch(light);
  // The two additions and the flag change are one undo entry, and each sends its own change
  // message, three in all.
  Undoable([&] {
    excl->AddNode(a);
    excl->AddNode(b);
    excl->SetFlag(NT_INCLUDE);
  });
  EXPECT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[1], b);
  // The light holds its list entries as references starting at slot 2: entry 0 is slot 2, and
  // entry 1 is slot 3.
  EXPECT_EQ(light->GetReference(2), a);
  EXPECT_TRUE(excl->TestFlag(NT_INCLUDE));
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 3);

  listener.Clear();
  Matrix3 moved;
  moved.SetTrans(Point3(3, 0, 0));
  b->SetNodeTM(0, moved);
  EXPECT_TRUE(listener.heard.empty());  // a listed node's move is not the light's change

  // Deleting a leaves a null entry at index 0 and the count at 2. Removing that entry moves b to
  // 0, so index 1 is now outside the list and throws.
  ip->DeleteNode(a);
  ASSERT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[0], nullptr);
  excl->RemoveNode(0);
  EXPECT_EQ(excl->Count(), 1);
  EXPECT_EQ((*excl)[0], b);
  EXPECT_THROW((*excl)[1], MAXException);

  // Assignment copies the flags and the nodes.
  auto* other = New<LightObject>(LIGHT_CLASS_ID, SPOT_LIGHT_CLASS_ID);
  NodeFor(other, L"Other");
  *other->GetExclList() = *excl;
  EXPECT_EQ(other->GetExclList()->Count(), 1);
  EXPECT_EQ((*other->GetExclList())[0], b);
  EXPECT_TRUE(other->GetExclList()->TestFlag(NT_INCLUDE));
  // After the assignment, other's slot 2 references b, so the assignment builds references and
  // does not only copy pointers.
  EXPECT_EQ(other->GetReference(2), b);
}

TEST_F(StdObjectsTest, UndoOfExclusionEditsPutsEntriesBack) {
  auto* light = New<LightObject>(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID);
  NodeFor(light, L"Light");
  INode* a = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"A");
  ExclList* excl = light->GetExclList();
  excl->AddNode(a);
  // Only the removal is recorded. Undo puts a back at 0, and redo takes it out again.
  Undoable([&] { excl->RemoveNode(0); });
  EXPECT_EQ(excl->Count(), 0);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(excl->Count(), 1);
  EXPECT_EQ((*excl)[0], a);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(excl->Count(), 0);
}

// A deleted node's empty entry taken out while nothing holds (no undo
// record) moves the entries behind it up one slot: the undo and redo of the
// deletion find another node in the slot they recorded and leave it there.
TEST_F(StdObjectsTest, EntryTakenOutUnrecordedLeavesTheNextNodeToUndoOfTheDeletion) {
  Interface* ip = GetCOREInterface();
  auto* light = New<LightObject>(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID);
  INode* lightNode = NodeFor(light, L"Light");
  INode* a = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"A");
  INode* b = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"B");
  ExclList* excl = light->GetExclList();
  excl->AddNode(a);
  excl->AddNode(b);
  // Only the deletion is recorded. The empty entry is then removed with nothing recorded, which
  // moves b into slot 0.
  Undoable([&] { ip->DeleteNode(a); });
  ASSERT_EQ((*excl)[0], nullptr);
  excl->RemoveNode(0);
  ASSERT_EQ(excl->Count(), 1);

  // Undo brings node A back, but finds b in the recorded slot and leaves it, so the light does not
  // hold a. Redo deletes A again and keeps b held.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ip->GetINodeByName(L"A"), a);
  ASSERT_EQ(excl->Count(), 1);
  EXPECT_EQ((*excl)[0], b);
  EXPECT_FALSE(Holds(light, a));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(ip->GetINodeByName(L"A"), nullptr);
  ASSERT_EQ(excl->Count(), 1);
  EXPECT_EQ((*excl)[0], b);
  EXPECT_TRUE(Holds(light, b));
  EXPECT_EQ(lightNode->GetObjectRef(), light);
}

// An empty entry put back at the place one was taken out of while nothing
// held: the entries behind it move back, and the deletion's undo puts its
// node into that entry; the redo takes it out again and leaves the others.
TEST_F(StdObjectsTest, EmptyEntryInsertedAtTheDeletedNodesPlaceTakesItBackOnUndo) {
  Interface* ip = GetCOREInterface();
  auto* light = New<LightObject>(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID);
  NodeFor(light, L"Light");
  INode* a = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"A");
  INode* b = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"B");
  ExclList* excl = light->GetExclList();
  excl->AddNode(a);
  excl->AddNode(b);
  Undoable([&] { ip->DeleteNode(a); });
  excl->RemoveNode(0);
  MessageListener listener;
  listener.Watch(light);
  // One change message is sent. b moves back to index 1 (reference slot 3), and the null entry at
  // 0 is where undo puts a back.
  excl->InsertNode(0, nullptr);
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  ASSERT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[0], nullptr);
  EXPECT_EQ((*excl)[1], b);
  EXPECT_EQ(light->GetReference(3), b);

  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[0], a);
  EXPECT_EQ((*excl)[1], b);
  EXPECT_TRUE(Holds(light, a));
  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[0], nullptr);
  EXPECT_EQ((*excl)[1], b);
  EXPECT_TRUE(Holds(light, b));
}

TEST_F(StdObjectsTest, InsertedNodeIsUndoneAndAnIndexOutsideTheListThrows) {
  auto* light = New<LightObject>(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID);
  NodeFor(light, L"Light");
  INode* a = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"A");
  INode* b = NodeFor(New(HELPER_CLASS_ID, DUMMY_CLASS_ID), L"B");
  ExclList* excl = light->GetExclList();
  excl->AddNode(b);
  // Valid insert places are 0..Count. With a count of 1, both 2 and -1 throw and leave the list
  // unchanged.
  EXPECT_THROW(excl->InsertNode(2, a), MAXException);
  EXPECT_THROW(excl->InsertNode(-1, a), MAXException);
  ASSERT_EQ(excl->Count(), 1);
  Undoable([&] { excl->InsertNode(0, a); });
  ASSERT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[0], a);
  EXPECT_EQ((*excl)[1], b);
  EXPECT_EQ(light->GetReference(2), a);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(excl->Count(), 1);
  EXPECT_EQ((*excl)[0], b);
  EXPECT_FALSE(Holds(light, a));
  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(excl->Count(), 2);
  EXPECT_EQ((*excl)[0], a);
  EXPECT_EQ((*excl)[1], b);

  // A list of no light holds plain pointers.
  ExclList copy;
  copy.InsertNode(0, b);
  copy.InsertNode(0, nullptr);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[0], nullptr);
  EXPECT_EQ(copy[1], b);
}

TEST_F(StdObjectsTest, LookAtAimsTheNodeAtItsTarget) {
  auto* look = New<Control>(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID);
  INode* target = NodeFor(New(GEOMOBJECT_CLASS_ID, TARGET_CLASS_ID), L"Target");
  Matrix3 there;
  there.SetTrans(Point3(10, 0, 0));
  target->SetNodeTM(0, there);
  INode* cam = NodeFor(New(CAMERA_CLASS_ID, LOOKAT_CAM_CLASS_ID), L"Camera");
  cam->SetTMController(look);
  look->SetTarget(target);
  // The controller holds its target in reference slot 0.
  EXPECT_EQ(look->GetReference(0), target);
  EXPECT_EQ(look->GetTarget(), target);

  Matrix3 tm = cam->GetNodeTM(0);
  // The target sits at +x of the camera, so the camera's z row must be (-1,0,0). After the target
  // moves to (0,10,0), the y of that row becomes -1.
  Point3 z = tm.GetRow(2);  // the camera looks down its -z axis
  EXPECT_NEAR(z.x, -1.0f, 1e-5f);
  EXPECT_NEAR(z.y, 0.0f, 1e-5f);
  EXPECT_NEAR(z.z, 0.0f, 1e-5f);

  MessageListener listener;
  listener.Watch(look);
  there.SetTrans(Point3(0, 10, 0));
  target->SetNodeTM(0, there);
  // The controller must hear of its target's move as its own change.
  EXPECT_GE(listener.Count(REFMSG_CHANGE), 1);  // the target's move is the controller's change
  EXPECT_NEAR(cam->GetNodeTM(0).GetRow(2).y, -1.0f, 1e-5f);
}

TEST_F(StdObjectsTest, ConfigurableClassAnswersAsDescribed) {
  // The spec gives 3 references, with slot 2 weak. Position and Swivel map to slots 0 and 1, and
  // interface id 0x1380 is answered by the object itself.
  static FPMixinInterface* const kNoInterface = nullptr;
  host::ConfigurableClassSpec spec;
  spec.superClassID = CTRL_MATRIX3_CLASS_ID;
  spec.classID = Class_ID(0x0E6F5815, 0x717F99A4);
  spec.className = L"IK Controller";
  spec.numRefs = 3;
  spec.weakRefs = {2};
  spec.subAnims = {{L"Position", 0}, {L"Swivel", 1}};
  spec.interfaceIds = {0x1380};
  spec.fpInterfaces = {{Interface_ID(0x444E7687, 0x722E6E36), kNoInterface}};
  spec.canCopyAnim = FALSE;
  spec.isReplaceable = FALSE;
  host::DefineConfigurableClass(spec);
  auto* c = loose(static_cast<Control*>(CreateInstance(spec.superClassID, spec.classID)));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassID(), spec.classID);
  EXPECT_EQ(c->NumRefs(), 3);
  EXPECT_EQ(c->NumSubs(), 2);
  EXPECT_EQ(c->SubAnimName(1), WStr(L"Swivel"));
  EXPECT_EQ(c->SubNumToRefNum(1), 1);
  // A listed id returns the object as an Animatable, while the unlisted 0x1381 returns null.
  // I_CONTROL returns the controller.
  EXPECT_EQ(c->GetInterface(0x1380), static_cast<void*>(static_cast<Animatable*>(c)));
  EXPECT_EQ(c->GetInterface(0x1381), nullptr);
  EXPECT_EQ(c->GetInterface(I_CONTROL), static_cast<void*>(c));
  EXPECT_FALSE(c->CanCopyAnim());
  EXPECT_FALSE(c->IsReplaceable());

  auto* held = New<Control>(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID);
  c->ReplaceReference(2, held);
  // Slot 2 was declared weak, so the reference it holds is not a real dependency.
  EXPECT_FALSE(c->IsRealDependency(held));
  Matrix3 m;
  m.SetTrans(Point3(1, 2, 3));
  // The controller stores the matrix it is given, so GetValue returns translation (1,2,3).
  c->SetValue(0, &m);
  Interval valid = FOREVER;
  Matrix3 out;
  c->GetValue(0, &out, valid);
  EXPECT_EQ(out.GetTrans(), Point3(1, 2, 3));
  // A second definition of the same ids changes nothing.
  host::ConfigurableClassSpec again = spec;
  again.numRefs = 9;
  // A second definition with the same ids is ignored: the registered spec keeps 3 references, not
  // 9.
  host::DefineConfigurableClass(again);
  EXPECT_EQ(host::FindConfigurableClass(spec.superClassID, spec.classID)->numRefs, 3);
}

// Every host object comes back from a scene file with its own data and its
// references.
TEST_F(StdObjectsTest, ObjectsComeBackFromASceneFile) {
  Interface* ip = GetCOREInterface();
  Object* box = New(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID);
  box->GetParamBlock(0)->SetValue(box_length, 0, 40.0f);
  IDerivedObject* d = CreateDerivedObject(box);
  auto* bend = New<Modifier>(OSM_CLASS_ID, BENDOSM_CLASS_ID);
  bend->SetName(L"My Bend");
  bend->DisableModInRender();
  Matrix3 tm;
  tm.SetTrans(Point3(1, 2, 3));
  // The modifier's context carries translation (1,2,3) and a null box. Both must survive the file.
  ModContext mc(new Matrix3(tm), nullptr, nullptr);
  d->AddModifier(bend, &mc);
  NodeFor(d, L"Boxy");

  auto* spline = New<SplineShape>(SHAPE_CLASS_ID, SPLINESHAPE_CLASS_ID);
  spline->AddCurve({Point3(0, 0, 0), Point3(5, 0, 0)}, false);
  spline->SetUsePhysicalScaleUVs(TRUE);
  NodeFor(spline, L"Line");

  auto* dummy = New<DummyObject>(HELPER_CLASS_ID, DUMMY_CLASS_ID);
  dummy->SetBox(Box3{Point3(-1, -1, -1), Point3(1, 1, 1)});
  INode* dummyNode = NodeFor(dummy, L"Dummy");

  auto* light = New<GenLight>(LIGHT_CLASS_ID, TDIR_LIGHT_CLASS_ID);
  light->SetShadow(TRUE);
  // Both the light's exclusion list and the look-at controller point at Dummy. After loading, each
  // must point at the loaded Dummy node.
  light->GetExclList()->AddNode(dummyNode);
  NodeFor(light, L"Sun");

  auto* cam = New<GenCamera>(CAMERA_CLASS_ID, LOOKAT_CAM_CLASS_ID);
  cam->SetOrtho(TRUE);
  INode* camNode = NodeFor(cam, L"Cam");
  auto* look = New<Control>(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID);
  camNode->SetTMController(look);
  look->SetTarget(dummyNode);

  // Once loaded, every pointer held from before is outdated, which is why each object below is
  // found by name.
  SaveAndOpen();

  INode* boxy = ip->GetINodeByName(L"Boxy");
  ASSERT_NE(boxy, nullptr);
  auto* ld = static_cast<IDerivedObject*>(boxy->GetObjectRef()->GetInterface(I_DERIVEDOBJECT));
  ASSERT_NE(ld, nullptr);
  ASSERT_EQ(ld->NumModifiers(), 1);
  Modifier* lb = ld->GetModifier(0);
  EXPECT_EQ(lb->GetName(), WStr(L"My Bend"));
  EXPECT_TRUE(lb->IsEnabled());
  // Switching the modifier off for rendering leaves it on in the viewport, and both states must
  // come back.
  EXPECT_FALSE(lb->IsEnabledInRender());
  EXPECT_EQ(lb->GetParamBlock(0)->GetOwner(), lb);
  ASSERT_NE(ld->GetModContext(0)->tm, nullptr);
  EXPECT_EQ(ld->GetModContext(0)->tm->GetTrans(), Point3(1, 2, 3));
  EXPECT_EQ(ld->GetModContext(0)->box, nullptr);
  EXPECT_EQ(ld->GetObjRef()->GetParamBlock(0)->GetFloat(box_length), 40.0f);

  auto* ls = dynamic_cast<SplineShape*>(BaseOf(L"Line"));
  ASSERT_NE(ls, nullptr);
  ASSERT_EQ(ls->NumberOfCurves(0), 1);
  EXPECT_EQ(ls->GetCurves()[0].knots[1], Point3(5, 0, 0));
  EXPECT_TRUE(ls->GetUsePhysicalScaleUVs());

  auto* lDummy = dynamic_cast<DummyObject*>(BaseOf(L"Dummy"));
  ASSERT_NE(lDummy, nullptr);
  EXPECT_EQ(lDummy->GetBox().pmax, Point3(1, 1, 1));

  auto* ll = dynamic_cast<GenLight*>(BaseOf(L"Sun"));
  ASSERT_NE(ll, nullptr);
  EXPECT_EQ(ll->Type(), TDIR_LIGHT);
  EXPECT_TRUE(ll->GetShadow());
  ASSERT_EQ(ll->GetExclList()->Count(), 1);
  // The loaded list must hold the loaded Dummy node, not a dangling pointer.
  EXPECT_EQ((*ll->GetExclList())[0], ip->GetINodeByName(L"Dummy"));

  INode* lCam = ip->GetINodeByName(L"Cam");
  ASSERT_NE(lCam, nullptr);
  EXPECT_TRUE(static_cast<GenCamera*>(BaseOf(L"Cam"))->IsOrtho());
  ASSERT_EQ(lCam->GetTMController()->ClassID(), LOOKAT_CONTROL_CLASS_ID);
  // The loaded look-at controller must aim at the loaded Dummy.
  EXPECT_EQ(lCam->GetTMController()->GetTarget(), ip->GetINodeByName(L"Dummy"));
}

}  // namespace
