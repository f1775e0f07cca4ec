// A reload as a user sees it: a referenced node gets its record tree, the
// user edits a controller and replaces another, the file is merged again
// and the records re-apply themselves to the fresh copy. The user's value
// and the user's controller come back; what the user left alone follows
// the file.
#include "INodeTab.h"
#include "RefAnimTestSupport.h"
#include "SceneFile.h"
#include "model/RefBase.h"

namespace {

using refanimtest::Numbers;
using refanimtest::RefAnimFixture;

class ReloadOverrideTest : public RefAnimFixture {
 protected:
  static RefAnim* RecordAt(RefBase* owner, std::vector<int> numbers) {
    Tab<RefAnim*> records = owner->GetRefAnims();
    for (RefAnim* r : records)
      if (r && Numbers(r->GetPathByNumber()) == numbers) return r;
    return nullptr;
  }
  static Point3 PositionOf(Control* position) {
    Point3 p;
    Interval valid = FOREVER;
    position->GetValue(0, &p, valid);
    return p;
  }
};

TEST_F(ReloadOverrideTest, UserEditsComeBackOnTheMergedCopyAndTheRestFollowsTheFile) {
  INode* node = NewBoxNode(L"Box01");
  Control* prs = node->GetTMController();
  Point3 filePosition(1, 2, 3);
  prs->GetPositionController()->SetValue(0, &filePosition);
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/source.max");
  INodeTab nodes;
  nodes.Append(node);
  host::SaveNodes(nodes, path);

  RefBase* owner = Keep(new RefBase(FALSE));
  owner->ReplaceReference(0, node);
  owner->CreateRefAnims();
  RefAnim* position = RecordAt(owner, {3, 1});
  RefAnim* rotation = RecordAt(owner, {3, 2});
  RefAnim* scale = RecordAt(owner, {3, 3});
  ASSERT_NE(position, nullptr);
  ASSERT_NE(rotation, nullptr);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(position->GetPathItem(0), L"TM");

  // The user moves the node and gives it a scale controller of its own.
  Point3 userPosition(10, 20, 30);
  prs->GetPositionController()->SetValue(0, &userPosition);
  Control* userPositionCtrl = prs->GetPositionController();
  auto* userScale = static_cast<Control*>(CreateInstance(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID));
  prs->SetScaleController(userScale);
  EXPECT_EQ(position->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(rotation->GetFlags(), 0);
  RefAnim* replacedScale = RecordAt(owner, {3, 3});
  ASSERT_NE(replacedScale, nullptr);
  EXPECT_EQ(replacedScale->GetAnim(), userScale);
  EXPECT_TRUE(replacedScale->TestFlag(REFANIM_REPLACED));

  INodeTab merged;
  host::MergeScene(path, host::MergeOptions(), &merged);
  ASSERT_EQ(merged.Count(), 1);
  INode* fresh = merged[0];
  Control* freshPrs = fresh->GetTMController();
  Control* fileRotation = freshPrs->GetRotationController();
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    owner->Update(fresh);
  }

  EXPECT_EQ(freshPrs->GetPositionController(), userPositionCtrl);
  Point3 p = PositionOf(freshPrs->GetPositionController());
  EXPECT_FLOAT_EQ(p.x, 10.0f);
  EXPECT_FLOAT_EQ(p.z, 30.0f);
  EXPECT_EQ(freshPrs->GetScaleController(), userScale);
  EXPECT_EQ(freshPrs->GetRotationController(), fileRotation);
  RefAnim* followed = RecordAt(owner, {3, 2});
  ASSERT_NE(followed, nullptr);
  EXPECT_EQ(followed->GetAnim(), fileRotation);
  EXPECT_EQ(RecordAt(owner, {3, 1})->GetFlags(), REFANIM_MODIFIED);
}

}  // namespace
