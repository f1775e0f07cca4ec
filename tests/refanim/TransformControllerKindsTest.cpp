// Records of the transform controllers: an Euler rotation, the position/
// rotation/scale controller, a link constraint, the constraints and the
// reactions. Each watches only what makes the controller the user's own
// (axis order, inheritance, link parameters, targets, reactions); its edit
// marks that one record, survives undo/redo, a scene save and open, and a
// reload from a file that changed elsewhere.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ConstraintControl.h"
#include "DependentIterator.h"
#include "EulerXYZControl.h"
#include "Hold.h"
#include "LinkControl.h"
#include "ParamBlock2.h"
#include "ReactionControl.h"
#include "core/EmptyController.h"
#include "refanim/RefAnimConstraint.h"
#include "refanim/RefAnimEuler.h"
#include "refanim/RefAnimLinkCtrl.h"
#include "refanim/RefAnimLinkTM.h"
#include "refanim/RefAnimPRS.h"
#include "refanim/RefAnimReaction.h"
#include "tests/refanim/ControllerKindCases.h"
#include "tests/refanim_kinds/KindsTestScene.h"

namespace {

using kindstest::KindsScene;

constexpr float kFileLength = 25.0f;
constexpr float kChangedFileLength = 60.0f;

using controllercases::BoxParams;
using controllercases::ControllerCase;
using controllercases::kCases;
using controllercases::NewFloat;

class TransformControllerKindTest : public KindsScene, public ::testing::WithParamInterface<ControllerCase> {
 protected:
  // The item with the case's controller and the given box length, saved as
  // file; the node stays in the scene.
  INode* Build(const char* file, float length, WStr* path) {
    INode* node = MakeItem({});
    BoxParams(node)->SetValue(box_length, 0, length);
    GetParam().install(node);
    *path = SaveItem(node, file);
    return node;
  }
  static std::map<RefAnim*, int> FlagsOf(RefBase* owner) {
    std::map<RefAnim*, int> flags;
    for (RefAnim* record : owner->GetRefAnims())
      if (record) flags[record] = record->GetFlags();
    return flags;
  }
  static float Length(INode* node) {
    float v = 0;
    Interval valid = FOREVER;
    BoxParams(node)->GetValue(box_length, 0, v, valid);
    return v;
  }
};

TEST_P(TransformControllerKindTest, UserEditMarksOnlyItsRecordAndComesBackAfterUndoSaveAndReload) {
  const ControllerCase& c = GetParam();
  // The file as it changes later: another box length, the controller as
  // the file had it.
  WStr changedPath;
  GetCOREInterface()->DeleteNode(Build("changed.max", kChangedFileLength, &changedPath));
  WStr path;
  INode* node = Build("item.max", kFileLength, &path);
  INode* target = GetCOREInterface()->CreateObjectNode(
      static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)), L"Target01");
  RefNode* owner = Reference(node);
  Control* ctrl = c.find(node);
  RefAnim* record = RecordOf(owner, ctrl);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ClassID(), c.recordClass);
  std::map<RefAnim*, int> before = FlagsOf(owner);
  for (const auto& [r, flags] : before) EXPECT_EQ(flags, 0) << WStr(r->GetTypeName()).ToUTF8();

  theHold.Begin();
  c.edit(ctrl, target);
  theHold.Accept(L"Edit");
  ASSERT_TRUE(c.edited(ctrl));
  std::map<RefAnim*, int> expected = before;
  expected[record] = REFANIM_MODIFIED;
  EXPECT_EQ(FlagsOf(owner), expected);

  theHold.Undo();
  EXPECT_FALSE(c.edited(ctrl));
  EXPECT_EQ(FlagsOf(owner), before);
  theHold.Redo();
  EXPECT_TRUE(c.edited(ctrl));
  EXPECT_EQ(FlagsOf(owner), expected);

  // A reload from the changed file: the user's controller (with the edit)
  // stands in the fresh item, the length follows the file.
  INode* fresh = Reload(owner, changedPath);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(c.edited(c.find(fresh)));
  EXPECT_FLOAT_EQ(Length(fresh), kChangedFileLength);
  EXPECT_EQ(record->GetAnim(), c.find(fresh));
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);

  // Save and open keep the edit and the mark.
  const WStr freshName = fresh->GetName();
  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);
  INode* opened = GetCOREInterface()->GetINodeByName(freshName.data());
  ASSERT_NE(opened, nullptr);
  Control* openedCtrl = c.find(opened);
  EXPECT_TRUE(c.edited(openedCtrl));
  RefAnim* kept = nullptr;
  DependentIterator it(openedCtrl);
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnim*>(maker); r && r->ClassID() == c.recordClass && r->GetAnim() == openedCtrl)
      kept = r;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetFlags(), REFANIM_MODIFIED);
}

TEST_P(TransformControllerKindTest, UnchangedControllerFollowsTheFile) {
  const ControllerCase& c = GetParam();
  WStr path;
  INode* node = Build("item.max", kFileLength, &path);
  RefNode* owner = Reference(node);
  RefAnim* record = RecordOf(owner, c.find(node));
  ASSERT_NE(record, nullptr);
  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);
  // An unchanged record is not kept over a reload: the merged controller
  // has a fresh one of the same kind.
  RefAnim* now = RecordOf(owner, c.find(fresh));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->ClassID(), c.recordClass);
  EXPECT_EQ(now->GetFlags(), 0);
}

TEST_P(TransformControllerKindTest, EditsDuringAnOperationMarkNothing) {
  const ControllerCase& c = GetParam();
  WStr path;
  INode* node = Build("item.max", kFileLength, &path);
  INode* target = GetCOREInterface()->CreateObjectNode(
      static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)), L"Target01");
  RefNode* owner = Reference(node);
  Control* ctrl = c.find(node);
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    c.edit(ctrl, target);
  }
  EXPECT_EQ(RecordOf(owner, ctrl)->GetFlags(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransformControllerKindTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ControllerCase>& info) {
                           return std::string(info.param.what);
                         });

class TransformControllerRecordTest : public KindsScene {};

TEST_F(TransformControllerRecordTest, EulerRecordTakesTheOrderAndIgnoresTrackValues) {
  INode* node = MakeItem({});
  auto* euler = new EulerXYZControl(false);
  euler->SetOrder(RotationValue::kYXZ);
  node->GetTMController()->SetRotationController(euler);
  RefNode* owner = Reference(node);
  auto* record = dynamic_cast<RefAnimEuler*>(RecordOf(owner, euler));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetRecordedOrder(), RotationValue::kYXZ);
  EXPECT_TRUE(record->IsGenericKind());
  float angle = 1.0f;
  euler->GetTrack(0)->SetValue(0, &angle);
  EXPECT_EQ(record->GetFlags(), 0);
  // The track's own record carries the value change.
  EXPECT_EQ(RecordOf(owner, euler->GetTrack(0))->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(TransformControllerRecordTest, PRSChangeEchoingASubControllerIsNotTheUsers) {
  INode* node = MakeItem({});
  RefNode* owner = Reference(node);
  Control* prs = node->GetTMController();
  auto* record = dynamic_cast<RefAnimPRS*>(RecordOf(owner, prs));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetReference(1), prs->GetPositionController());
  EXPECT_EQ(record->GetReference(3), prs->GetScaleController());
  EXPECT_FALSE(record->IsRealDependency(prs->GetPositionController()));
  // A sub-controller's change, then the controller's own change with part
  // id 0 as its echo: not the user's.
  PartID part = 0;
  record->NotifyRefChanged(FOREVER, prs->GetPositionController(), part, REFMSG_CHANGE, TRUE);
  record->NotifyRefChanged(FOREVER, prs, part, REFMSG_CHANGE, TRUE);
  EXPECT_EQ(record->GetFlags(), 0);
  // Exchanging a sub-controller outside an operation is left to the
  // sub-controller's record; during one it marks the record.
  auto* scale = static_cast<Control*>(CreateInstance(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID));
  prs->SetScaleController(scale);
  EXPECT_EQ(record->GetFlags(), 0);
  auto* position = static_cast<Control*>(CreateInstance(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID));
  {
    OperationPhaseScope merge(VT_PHASE_MERGE);
    prs->SetPositionController(position);
  }
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

// The record holds the controller for real only while its flags keep
// something of the user's, and never the sub-controllers it watches: they
// follow the file.
TEST_F(TransformControllerRecordTest, PRSHoldsOnlyItsOwnControllerForRealAndOnlyWhileFlagged) {
  INode* node = MakeItem({});
  RefNode* owner = Reference(node);
  Control* prs = node->GetTMController();
  auto* record = dynamic_cast<RefAnimPRS*>(RecordOf(owner, prs));
  ASSERT_NE(record, nullptr);
  struct FlagCase {
    const char* what;
    BYTE flags;
  };
  const FlagCase flagCases[] = {{"none", 0},
                                {"modified", REFANIM_MODIFIED},
                                {"replaced", REFANIM_REPLACED},
                                {"locdep", REFANIM_LOCDEP}};
  for (const FlagCase& c : flagCases) {
    SCOPED_TRACE(c.what);
    record->SetFlags(c.flags);
    EXPECT_EQ(record->IsRealDependency(prs), c.flags != 0 ? TRUE : FALSE);
    EXPECT_FALSE(record->IsRealDependency(prs->GetPositionController()));
    EXPECT_FALSE(record->IsRealDependency(prs->GetRotationController()));
    EXPECT_FALSE(record->IsRealDependency(prs->GetScaleController()));
  }
  record->SetFlags(0);
}

TEST_F(TransformControllerRecordTest, ModifiedPRSKeepsTheUsersObjectWithTheFilesSubControllers) {
  INode* node = MakeItem({});
  WStr path = SaveItem(node, "item.max");
  RefNode* owner = Reference(node);
  Control* prs = node->GetTMController();
  Control* userPosition = prs->GetPositionController();
  prs->SetInheritanceFlags(INHERIT_POS_X, FALSE);
  RefAnim* record = RecordOf(owner, prs);
  ASSERT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  INode* fresh = Reload(owner, path);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetTMController(), prs);
  EXPECT_EQ(prs->GetInheritanceFlags(), INHERIT_POS_X);
  // The file's position controller now drives the user's object.
  EXPECT_NE(prs->GetPositionController(), nullptr);
  EXPECT_NE(prs->GetPositionController(), userPosition);
}

TEST_F(TransformControllerRecordTest, ReactionIgnoresTheEchoesOfItsDriver) {
  struct EchoCase {
    int typeCode;
    int entries;
    int ignored;  // changes of the reaction after one driver change not taken for the user's
  };
  for (const EchoCase& e :
       {EchoCase{ReactionSet::kSingleReaction, 2, 1}, EchoCase{ReactionSet::kMultipleReactions, 3, 3 + 2}}) {
    INode* node = MakeItem({});
    auto* reaction = new ReactionControl(FLOAT_REACTION_CLASS_ID, false);
    Control* driver = NewFloat();
    reaction->SetDriver(driver);
    reaction->GetReactions()->SetTypeCode(e.typeCode);
    for (int i = 0; i < e.entries; ++i) reaction->GetReactions()->AddEntry(0, static_cast<float>(i), Point3());
    BaseObjectOf(node)->GetParamBlock(0)->SetController(box_height, 0, reaction, FALSE);
    RefNode* owner = Reference(node);
    auto* record = dynamic_cast<RefAnimReaction*>(RecordOf(owner, reaction));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetReference(1), driver);
    EXPECT_EQ(record->GetMultiEcho(), e.typeCode == ReactionSet::kMultipleReactions ? 1 : 0);
    // The driver moves: its echoes on the reaction leave the record alone.
    float v = 2.0f;
    driver->SetValue(0, &v);
    EXPECT_EQ(record->GetFlags(), 0) << e.typeCode;
    // Replaying the echoes by hand shows the budget: exactly `ignored`
    // changes of the reaction pass, the next one is the user's.
    PartID part = PART_ALL;
    record->NotifyRefChanged(FOREVER, driver, part, REFMSG_CHANGE, TRUE);
    for (int i = 0; i < e.ignored; ++i) record->NotifyRefChanged(FOREVER, reaction, part, REFMSG_CHANGE, TRUE);
    EXPECT_EQ(record->GetFlags(), 0) << e.typeCode;
    PartID never = 3;
    record->NotifyRefChanged(FOREVER, reaction, never, REFMSG_CHANGE, TRUE);
    EXPECT_EQ(record->GetFlags(), 0) << e.typeCode;
    record->NotifyRefChanged(FOREVER, reaction, part, REFMSG_CHANGE, TRUE);
    EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED) << e.typeCode;
  }
}

TEST_F(TransformControllerRecordTest, UnloadTakesTheLinkTransformOffTheNode) {
  INode* node = MakeItem({});
  auto* linkTM = static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LINK_TM_CONTROL_CLASS_ID));
  node->SetTMController(linkTM);
  RefNode* owner = Reference(node);
  auto* record = dynamic_cast<RefAnimLinkTM*>(RecordOf(owner, linkTM));
  ASSERT_NE(record, nullptr);
  Matrix3 moved;
  moved.SetTrans(Point3(5, 0, 0));
  linkTM->SetValue(0, &moved);
  EXPECT_EQ(record->GetFlags(), 0);
  {
    OperationPhaseScope save(VT_PHASE_PRESAVE);
    record->Collect(node);
  }
  EXPECT_EQ(node->GetTMController(), linkTM);
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    record->Collect(node);
  }
  EXPECT_NE(dynamic_cast<EmptyController*>(node->GetTMController()), nullptr);
  EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(0, 0, 0));
}

}  // namespace
