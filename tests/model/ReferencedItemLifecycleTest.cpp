// The whole life of a referenced node's records as the user meets it: a
// source file is merged, the node and its material get their records, the
// user moves the node and gives it a controller of its own, saves and opens
// the scene, the source file changes, the node is re-applied to a freshly
// merged copy, and edits are undone and redone. After every step all
// records of the reference are walked: exactly the user's changes carry a
// mark, and nothing else does.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CaseNames.h"
#include "DerivedObject.h"
#include "Hold.h"
#include "ModelTestScene.h"
#include "ParamBlock2.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
#include "model/RefMaterial.h"

namespace {

// Every record of a reference by its place ("Box01:TM/Position",
// "Mtl:..."), with its flag byte. A second record at the same place shows
// up as an entry of its own ("...#2"), so a duplicate never hides.
using FlagMap = std::map<std::string, int>;

constexpr float kFileHeight = 25.0f;
constexpr float kChangedFileHeight = 40.0f;
constexpr float kFileAngle = 30.0f;

// What the user does, each as one undoable step.
void UserMove(INode* node, Point3 to) {
  theHold.Begin();
  node->GetTMController()->GetPositionController()->SetValue(0, &to);
  theHold.Accept(L"Move");
}
Control* UserReplaceScale(INode* node) {
  auto* scale = static_cast<Control*>(CreateInstance(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID));
  theHold.Begin();
  EXPECT_TRUE(node->GetTMController()->SetScaleController(scale));
  theHold.Accept(L"Assign Controller");
  return scale;
}

class ReferencedItemLifecycleTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    source_ = FilePath("source.max");
    WriteSource(kFileHeight);
    helper_ = MakeHelper(L"Ref");
    node_ = MergeSource();
    helper_->CreateRefNode(node_);
    helper_->CreateRefMaterial(node_->GetMtl());
    baseline_ = Flags(helper_);
  }

  // The source file: a box node with an animated height, a bend with an
  // animated angle and a material. The node is only in the scene while the
  // file is written.
  void WriteSource(float height) {
    INode* node = MakeBoxNode();
    IParamBlock2* box = BaseObjectOf(node)->GetParamBlock(0);
    box->SetController(box_height, 0, NewFloat());
    box->SetValue(box_height, 0, height);
    IParamBlock2* bend = BendOf(node)->GetParamBlock(0);
    bend->SetController(bend_angle, 0, NewFloat());
    bend->SetValue(bend_angle, 0, kFileAngle);
    Point3 place(1, 2, 3);
    PositionOf(node)->SetValue(0, &place);
    INodeTab nodes;
    nodes.Append(node);
    host::SaveNodes(nodes, source_);
    GetCOREInterface()->DeleteNode(node);
  }
  INode* MergeSource() {
    INodeTab merged;
    host::MergeScene(source_, host::MergeOptions(), &merged);
    EXPECT_EQ(merged.Count(), 1);
    return merged.Count() > 0 ? merged[0] : nullptr;
  }

  void SaveAndOpen(const char* name) {
    WStr path = FilePath(name);
    host::SaveScene(path);
    host::OpenScene(path);
    helper_ = FindHelper(L"Ref");
    ASSERT_NE(helper_, nullptr);
    ASSERT_EQ(helper_->NumRefNodes(), 1);
    node_ = helper_->GetRefNode(0)->GetNode();
    ASSERT_NE(node_, nullptr);
  }
  static VantorelHelper* FindHelper(const MCHAR* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
  }

  // A freshly merged copy of the source takes the node's place, as a
  // reload does: the records move to it and re-apply themselves, the old
  // node goes.
  void Reload() {
    RefNode* record = helper_->GetRefNode(0);
    INode* fresh = MergeSource();
    ASSERT_NE(fresh, nullptr);
    {
      OperationPhaseScope load(VT_PHASE_LOAD);
      // The record deletes the old node once it stands on the fresh one.
      record->Update(fresh);
    }
    BroadcastNotification(NOTIFY_VT_OPERATION_END);
    node_ = fresh;
  }

  static FlagMap Flags(VantorelHelper* helper) {
    FlagMap flags;
    auto add = [&flags](const std::string& owner, RefBase* base) {
      if (!base) return;
      for (RefAnim* record : base->GetRefAnims()) {
        if (!record) continue;
        std::string key = owner + ":";
        for (int i = 0; i < record->GetPathSize(); ++i) {
          if (i) key.push_back('/');
          key.append(record->GetPathItem(i).ToUTF8());
        }
        std::string unique = key;
        for (int n = 2; flags.count(unique); ++n) unique = key + "#" + std::to_string(n);
        flags[unique] = record->GetFlags();
      }
    };
    for (int i = 0; i < helper->NumRefNodes(); ++i)
      if (RefNode* node = helper->GetRefNode(i)) add(node->GetName().ToUTF8(), node);
    for (int i = 0; i < helper->NumRefMaterials(); ++i) add("Mtl", helper->GetRefMaterial(i));
    return flags;
  }
  FlagMap BaselineWith(std::initializer_list<std::pair<const std::string, int>> marks) const {
    FlagMap expected = baseline_;
    for (const auto& mark : marks) expected[mark.first] = mark.second;
    return expected;
  }

  RefAnim* RecordAt(std::initializer_list<int> numbers) const {
    return SceneFixture::RecordAt(helper_->GetRefNode(0), numbers);
  }
  static Control* NewFloat() {
    return static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  }
  static Modifier* BendOf(INode* node) {
    auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
    return derived && derived->NumModifiers() > 0 ? derived->GetModifier(0) : nullptr;
  }
  static IParamBlock2* BoxParams(INode* node) { return BaseObjectOf(node)->GetParamBlock(0); }
  static float Height(INode* node) {
    float v = 0;
    Interval valid = FOREVER;
    BoxParams(node)->GetValue(box_height, 0, v, valid);
    return v;
  }
  static Point3 Position(INode* node) {
    Point3 p;
    Interval valid = FOREVER;
    PositionOf(node)->GetValue(0, &p, valid);
    return p;
  }
  static Control* ScaleOf(INode* node) { return node->GetTMController()->GetScaleController(); }
  static Control* RotationOf(INode* node) { return node->GetTMController()->GetRotationController(); }

  static inline const std::string kTransform = "Box01:TM";
  static inline const std::string kPosition = "Box01:TM/Position";
  static inline const std::string kRotation = "Box01:TM/Rotation";
  static inline const std::string kScale = "Box01:TM/Scale";

  WStr source_;
  VantorelHelper* helper_ = nullptr;
  INode* node_ = nullptr;
  FlagMap baseline_;
};

TEST_F(ReferencedItemLifecycleTest, FreshReferenceHasItsRecordsAndNoMarks) {
  // The transform controllers, the animated box height and bend angle are
  // recorded.
  for (const std::string& place : {kPosition, kRotation, kScale, std::string("Box01:BO/BoxParameters/height"),
                                   std::string("Box01:Mods/Bend/BendParameters/angle")})
    EXPECT_EQ(baseline_.count(place), 1u) << place;
  for (const auto& [place, flags] : baseline_) EXPECT_EQ(flags, 0) << place;
  EXPECT_FALSE(helper_->GetRefNode(0)->HasOverrides());
  EXPECT_EQ(RecordAt({4, 2, 3})->GetAnim(), BoxParams(node_)->GetController(box_height));
}

TEST_F(ReferencedItemLifecycleTest, UserEditsAreMarkedExactlyAndComeBackFromTheSavedScene) {
  UserMove(node_, Point3(10, 20, 30));
  Control* userScale = UserReplaceScale(node_);
  const FlagMap expected = BaselineWith({{kPosition, REFANIM_MODIFIED}, {kScale, REFANIM_REPLACED}});
  EXPECT_EQ(Flags(helper_), expected);
  EXPECT_EQ(RecordAt({3, 3})->GetAnim(), userScale);

  SaveAndOpen("scene.max");

  EXPECT_EQ(Flags(helper_), expected);
  RefNode* record = helper_->GetRefNode(0);
  EXPECT_TRUE(record->HasOverrides());
  EXPECT_EQ(GetRefNodeFromAnim(node_), record);
  EXPECT_EQ(RecordAt({3, 1})->GetAnim(), PositionOf(node_));
  EXPECT_EQ(RecordAt({3, 3})->GetAnim(), ScaleOf(node_));
  EXPECT_EQ(RecordAt({4, 2, 3})->GetAnim(), BoxParams(node_)->GetController(box_height));
  ASSERT_NE(record->GetRecordedTree(), nullptr);
  EXPECT_EQ(record->GetRecordedTree()->Anim, node_);
  EXPECT_FLOAT_EQ(Position(node_).y, 20.0f);
}

TEST_F(ReferencedItemLifecycleTest, ReloadKeepsTheUsersChangesAndTakesTheRestFromTheFile) {
  UserMove(node_, Point3(10, 20, 30));
  UserReplaceScale(node_);
  SaveAndOpen("scene.max");
  Control* userPosition = PositionOf(node_);
  Control* userScale = ScaleOf(node_);
  // The source changes after the user's scene was saved: the height, which
  // the user never touched, is now another.
  WriteSource(kChangedFileHeight);

  Reload();

  EXPECT_EQ(helper_->GetRefNode(0)->GetNode(), node_);
  EXPECT_EQ(PositionOf(node_), userPosition);
  EXPECT_FLOAT_EQ(Position(node_).x, 10.0f);
  EXPECT_FLOAT_EQ(Position(node_).z, 30.0f);
  EXPECT_EQ(ScaleOf(node_), userScale);
  EXPECT_FLOAT_EQ(Height(node_), kChangedFileHeight);
  EXPECT_EQ(RecordAt({4, 2, 3})->GetAnim(), BoxParams(node_)->GetController(box_height));
  EXPECT_EQ(RecordAt({3, 2})->GetAnim(), RotationOf(node_));
  EXPECT_EQ(Flags(helper_), BaselineWith({{kPosition, REFANIM_MODIFIED}, {kScale, REFANIM_REPLACED}}));

  // The records go on watching the new copy: an edit of what followed the
  // file is the user's again, and the next reload keeps both.
  theHold.Begin();
  BoxParams(node_)->SetValue(box_height, 0, 5.0f);
  theHold.Accept(L"Height");
  const FlagMap edited = BaselineWith(
      {{kPosition, REFANIM_MODIFIED}, {kScale, REFANIM_REPLACED}, {"Box01:BO/BoxParameters/height", REFANIM_MODIFIED}});
  EXPECT_EQ(Flags(helper_), edited);
  Reload();
  EXPECT_FLOAT_EQ(Height(node_), 5.0f);
  EXPECT_FLOAT_EQ(Position(node_).y, 20.0f);
  EXPECT_EQ(ScaleOf(node_), userScale);
  EXPECT_EQ(Flags(helper_), edited);

  // The tree recorded after the reload shows the copy as it now is: a new
  // controller of the user's is the only thing Replaced.
  auto* rotation = static_cast<Control*>(CreateInstance(CTRL_ROTATION_CLASS_ID, ROTATION_CONTROL_CLASS_ID));
  ASSERT_TRUE(node_->GetTMController()->SetRotationController(rotation));
  FlagMap replaced = edited;
  replaced[kRotation] = REFANIM_REPLACED;
  EXPECT_EQ(Flags(helper_), replaced);
  EXPECT_EQ(RecordAt({3, 2})->GetAnim(), rotation);
}

// One undoable user step and the mark it leaves.
struct UndoCase {
  const char* what;
  void (*edit)(INode* node);
  const char* place;
  int flag;
};

class LifecycleUndoTest : public ReferencedItemLifecycleTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(LifecycleUndoTest, UndoAndRedoOnTheOpenedSceneRestoreTheMarks) {
  SaveAndOpen("scene.max");
  const FlagMap before = Flags(helper_);
  ASSERT_EQ(before, baseline_);
  RefAnim* original = RecordAt({3, 3});
  Control* originalScale = ScaleOf(node_);

  GetParam().edit(node_);
  FlagMap after = before;
  after[GetParam().place] = GetParam().flag;
  EXPECT_EQ(Flags(helper_), after);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Flags(helper_), before);
  EXPECT_EQ(ScaleOf(node_), originalScale);
  EXPECT_EQ(RecordAt({3, 3}), original);
  EXPECT_EQ(RecordAt({3, 3})->GetAnim(), originalScale);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Flags(helper_), after);
  EXPECT_EQ(RecordAt({3, 3})->GetAnim(), ScaleOf(node_));

  // A collect, as before the next save, changes nothing more.
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    helper_->GetRefNode(0)->Collect();
  }
  EXPECT_EQ(Flags(helper_), after);
}

INSTANTIATE_TEST_SUITE_P(Edits, LifecycleUndoTest,
                         ::testing::Values(UndoCase{"move", [](INode* node) { UserMove(node, Point3(4, 5, 6)); },
                                                    "Box01:TM/Position", REFANIM_MODIFIED},
                                           UndoCase{"replace_scale", [](INode* node) { UserReplaceScale(node); },
                                                    "Box01:TM/Scale", REFANIM_REPLACED}),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.what); });

class LifecyclePhaseTest : public ReferencedItemLifecycleTest, public ::testing::WithParamInterface<int> {};

TEST_P(LifecyclePhaseTest, ChangesDuringAnOperationAreNeverTakenForTheUsers) {
  {
    OperationPhaseScope phase(GetParam());
    Point3 p(7, 7, 7);
    PositionOf(node_)->SetValue(0, &p);
    BoxParams(node_)->SetValue(box_height, 0, 9.0f);
    node_->GetTMController()->SetRotationController(
        static_cast<Control*>(CreateInstance(CTRL_ROTATION_CLASS_ID, ROTATION_CONTROL_CLASS_ID)));
  }
  BroadcastNotification(NOTIFY_VT_OPERATION_END);
  // The transform controller's record is the one exception: a part
  // exchanged while an operation runs (as a reload puts the user's parts
  // back) makes it keep the controller object, so its parts' places depend
  // on it from the next collect on.
  EXPECT_EQ(Flags(helper_), BaselineWith({{kTransform, REFANIM_MODIFIED}}));

  // The user's next structure change compares against the item as the
  // operation left it: only the user's own controller is Replaced.
  UserReplaceScale(node_);
  EXPECT_EQ(Flags(helper_), BaselineWith({{kTransform, REFANIM_MODIFIED}, {kScale, REFANIM_REPLACED}}));
  {
    // As the engine collects: before a save.
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    helper_->GetRefNode(0)->Collect();
  }
  EXPECT_EQ(Flags(helper_),
            BaselineWith({{kTransform, REFANIM_MODIFIED}, {kPosition, REFANIM_LOCDEP}, {kScale, REFANIM_REPLACED}}));
}

INSTANTIATE_TEST_SUITE_P(Phases, LifecyclePhaseTest,
                         ::testing::Values(VT_PHASE_LOAD, VT_PHASE_UNLOAD, VT_PHASE_MERGE, VT_PHASE_PRESAVE,
                                           VT_PHASE_DUPLICATE, VT_PHASE_ADVANCED_RESET, VT_PHASE_RENAME),
                         testsupport::CaseNamesBy([](int phase) { return testsupport::CaseName("Phase", phase); }));

}  // namespace
