// Controller and parameter edits on referenced content through the
// engine's reload, as a user makes them: reference a master, edit one
// controller or parameter of a referenced node, let the master change
// elsewhere (another box length or switch, a node added), reload. The edit
// is back, the master's change shows, nothing is doubled.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Hold.h"
#include "INodeTab.h"
#include "Interface.h"
#include "ParamSample.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/VantorelInterface.h"
#include "tests/refanim/ControllerKindCases.h"
#include "tests/refanim_kinds/KindsTestScene.h"

namespace {

using controllercases::BoxParams;
using controllercases::ControllerCase;
using namespace testsupport;

constexpr float kFileLength = 25.0f;
constexpr float kChangedFileLength = 60.0f;

class KindEditsReloadScene : public kindstest::KindsScene {
 protected:
  void SetUp() override {
    KindsScene::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // Writes the master twice: as referenced first (master.max) and as its
  // author changes it later (changed.max, with an added node); build makes
  // the scene's content for one version. The scene is emptied after.
  void WriteMasters(const std::function<void(bool changed)>& build) {
    master_ = FilePath("master.max");
    changed_ = FilePath("changed.max");
    for (bool changed : {false, true}) {
      build(changed);
      if (changed) MakeBoxNode(L"Added");
      host::SaveScene(changed ? changed_ : master_);
      host::ResetScene(false);
    }
    UnregisterEngineNotifications();
  }
  VantorelHelper* Reference() {
    INode* node = AddVantorel(master_, WStr(), TRUE, TRUE, FALSE, FALSE);
    return node ? GetHelperOfNode(node) : nullptr;
  }
  // The master's author saves the changed version over the referenced file.
  void ChangeMaster() {
    std::filesystem::copy_file(changed_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
  static INode* Named(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

  WStr master_;
  WStr changed_;
};

// --- Controller kinds ---

class ControllerEditReloadTest : public KindEditsReloadScene, public ::testing::WithParamInterface<ControllerCase> {};

TEST_P(ControllerEditReloadTest, EditSurvivesTheEnginesReloadAndTheMastersChangeShows) {
  const ControllerCase& c = GetParam();
  WriteMasters([&](bool changed) {
    INode* node = MakeItem({}, L"Item");
    BoxParams(node)->SetValue(box_length, 0, changed ? kChangedFileLength : kFileLength);
    c.install(node);
  });
  VantorelHelper* helper = Reference();
  ASSERT_NE(helper, nullptr);
  INode* item = Named(L"Item");
  ASSERT_NE(item, nullptr);
  // The user's own node, outside the reference (a constraint's target).
  INode* target = GetCOREInterface()->CreateObjectNode(
      static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)), L"Target01");
  theHold.Begin();
  c.edit(c.find(item), target);
  theHold.Accept(L"Edit");
  ASSERT_TRUE(c.edited(c.find(item)));

  ChangeMaster();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(helper->Reload(), 1) << pass;
    INode* fresh = Named(L"Item");
    ASSERT_NE(fresh, nullptr) << pass;
    EXPECT_TRUE(c.edited(c.find(fresh))) << pass;
    float length = 0;
    Interval valid = FOREVER;
    BoxParams(fresh)->GetValue(box_length, 0, length, valid);
    EXPECT_FLOAT_EQ(length, kChangedFileLength) << pass;
    EXPECT_EQ(Count(L"Item"), 1) << pass;
    EXPECT_EQ(Count(L"Added"), 1) << pass;
    EXPECT_EQ(Count(L"Target01"), 1) << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ControllerEditReloadTest, ::testing::ValuesIn(controllercases::kCases),
                         [](const ::testing::TestParamInfo<ControllerCase>& info) {
                           return std::string(info.param.what);
                         });

// --- Parameter kinds (a version-2 block of every value type) ---

struct ParamCase {
  const char* what;
  std::function<void(IParamBlock2* block)> edit;
  std::function<bool(IParamBlock2* block)> edited;
  // Whether the untouched values follow the file; a resized table makes
  // the whole object the user's, so they keep the user's values.
  bool othersFollowTheFile = true;
};

const ParamCase kParamCases[] = {
    {"Float", [](IParamBlock2* b) { b->SetValue(sp_float, 0, 7.5f); },
     [](IParamBlock2* b) { return b->GetFloat(sp_float) == 7.5f; }},
    {"Int", [](IParamBlock2* b) { b->SetValue(sp_int, 0, 9); }, [](IParamBlock2* b) { return b->GetInt(sp_int) == 9; }},
    {"Point3", [](IParamBlock2* b) { b->SetValue(sp_point3, 0, Point3(1, 2, 3)); },
     [](IParamBlock2* b) { return b->GetPoint3(sp_point3) == Point3(1, 2, 3); }},
    {"Point4", [](IParamBlock2* b) { b->SetValue(sp_point4, 0, Point4{1, 2, 3, 4}); },
     [](IParamBlock2* b) {
       Point4 p = b->GetPoint4(sp_point4);
       return p.x == 1 && p.y == 2 && p.z == 3 && p.w == 4;
     }},
    {"Point2", [](IParamBlock2* b) { b->SetValue(sp_point2, 0, Point2(5, 6)); },
     [](IParamBlock2* b) { return b->GetPoint2(sp_point2) == Point2(5, 6); }},
    {"String", [](IParamBlock2* b) { b->SetValue(sp_string, 0, L"mine"); },
     [](IParamBlock2* b) { return WStr(b->GetStr(sp_string)) == WStr(L"mine"); }},
    {"Matrix3",
     [](IParamBlock2* b) {
       Matrix3 m;
       m.SetTrans(Point3(4, 5, 6));
       b->SetValue(sp_matrix, 0, m);
     },
     [](IParamBlock2* b) { return b->GetMatrix3(sp_matrix).GetTrans() == Point3(4, 5, 6); }},
    {"TableResized", [](IParamBlock2* b) { b->SetCount(sp_floats, 3); },
     [](IParamBlock2* b) { return b->Count(sp_floats) == 3; }, false},
};

class ParamEditReloadTest : public KindEditsReloadScene, public ::testing::WithParamInterface<ParamCase> {
 protected:
  void SetUp() override {
    KindEditsReloadScene::SetUp();
    SampleObject::Register();
  }
  static IParamBlock2* Block(INode* node) { return node->GetObjectRef()->FindBaseObject()->GetParamBlock(0); }
};

TEST_P(ParamEditReloadTest, EditSurvivesTheEnginesReloadAndTheMastersChangeShows) {
  const ParamCase& c = GetParam();
  WriteMasters([](bool changed) {
    auto* object = new SampleObject(FALSE);
    // The master's author switches "smooth" on in the later version.
    object->GetParamBlock(0)->SetValue(sp_bool, 0, changed ? TRUE : FALSE);
    GetCOREInterface()->CreateObjectNode(object, L"Sample01");
  });
  VantorelHelper* helper = Reference();
  ASSERT_NE(helper, nullptr);
  INode* node = Named(L"Sample01");
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(c.edited(Block(node)));
  theHold.Begin();
  c.edit(Block(node));
  theHold.Accept(L"Edit");
  ASSERT_TRUE(c.edited(Block(node)));

  ChangeMaster();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(helper->Reload(), 1) << pass;
    INode* fresh = Named(L"Sample01");
    ASSERT_NE(fresh, nullptr) << pass;
    EXPECT_TRUE(c.edited(Block(fresh))) << pass;
    EXPECT_EQ(Block(fresh)->GetInt(sp_bool), c.othersFollowTheFile ? TRUE : FALSE) << pass;
    EXPECT_EQ(Count(L"Sample01"), 1) << pass;
    EXPECT_EQ(Count(L"Added"), 1) << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParamEditReloadTest, ::testing::ValuesIn(kParamCases),
                         [](const ::testing::TestParamInfo<ParamCase>& info) { return std::string(info.param.what); });

}  // namespace
