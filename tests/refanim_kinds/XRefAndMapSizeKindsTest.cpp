// Records that compare values instead of keeping the user's animatable
// from the start: an XRef object, whose seven settings are compared at
// every collect (a retargeted XRef is the user's and comes back whole
// after a reload), and the real-world map size switch of a shape, whose
// recorded value is written into the freshly merged shape.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DependentIterator.h"
#include "Hold.h"
#include "KindsTestScene.h"
#include "MaxScript.h"
#include "StdObjects.h"
#include "XRefObject.h"
#include "refanim_kinds/RefAnimRWMS.h"
#include "refanim_kinds/RefAnimXRef.h"

namespace {

using kindstest::KindsScene;

class XRefKindTest : public KindsScene {
 protected:
  // Builds an XRef object whose source and proxy names are set and whose display proxy is on,
  // while render proxy and use local keep their defaults, which the next test reads as 0. It saves
  // the node to xref.max, keeping the path for Reload, and returns the record of the object, or
  // null if that record is not a RefAnimXRef.
  RefAnimXRef* ReferenceXRef() {
    xref_ = new XRefObject;
    xref_->SetSrcFileName(L"/scenes/city.max");
    xref_->SetSrcItemName(L"Tower");
    xref_->SetProxyFileName(L"/scenes/city_proxy.max");
    xref_->SetProxyItemName(L"TowerBox");
    xref_->SetDisplayProxy(TRUE);
    node_ = GetCOREInterface()->CreateObjectNode(xref_, L"XRef01");
    path_ = SaveItem(node_, "xref.max");
    owner_ = Reference(node_);
    return dynamic_cast<RefAnimXRef*>(RecordOf(owner_, xref_));
  }
  // Null when the node's object is not an XRefObject, for example after a reload that brought back
  // a different kind of object.
  static XRefObject* XRefOf(INode* node) { return dynamic_cast<XRefObject*>(node->GetObjectRef()); }

  // Set by ReferenceXRef; each test must call it before touching these fields.
  XRefObject* xref_ = nullptr;
  INode* node_ = nullptr;
  RefNode* owner_ = nullptr;
  WStr path_;
};

TEST_F(XRefKindTest, RecordReadsTheSevenSettings) {
  RefAnimXRef* record = ReferenceXRef();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetFile(), WStr(L"/scenes/city.max"));
  EXPECT_EQ(record->GetItem(), WStr(L"Tower"));
  EXPECT_EQ(record->GetProxyFile(), WStr(L"/scenes/city_proxy.max"));
  EXPECT_EQ(record->GetProxyItem(), WStr(L"TowerBox"));
  EXPECT_EQ(record->GetDisplayProxy(), 1);
  EXPECT_EQ(record->GetRenderProxy(), 0);
  EXPECT_EQ(record->GetUseLocal(), 0);
  // The description ends with the seven lines; printing shows them twice.
  std::wstring text = record->GetDataString().data();
  // The order of the lines is fixed: the four names first, then the three switches as 0 or 1.
  const std::wstring tail =
      L"FileName: /scenes/city.max\nItemName: Tower\nProxyFileName: /scenes/city_proxy.max\n"
      L"ProxyItemName: TowerBox\nDisplayProxy: 1\nRenderProxy: 0\nUseLocal: 0";
  // Without this guard, a shorter description would make the subtraction below wrap around, and
  // substr would throw instead of the test failing.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  host::ClearListener();
  record->PrintData();
  std::wstring printed = host::ListenerText().data();
  // Searching again from one past the first match finds a second "FileName: " only if the seven
  // lines were printed twice.
  size_t first = printed.find(L"FileName: ");
  ASSERT_NE(first, std::wstring::npos);
  EXPECT_NE(printed.find(L"FileName: ", first + 1), std::wstring::npos);
}

// `what` names the case in the test list through the name lambda of the instantiation, so the
// names must differ from case to case.
struct XRefEdit {
  const char* what;
  std::function<void(XRefObject*)> edit;
};

class XRefEditTest : public XRefKindTest, public ::testing::WithParamInterface<XRefEdit> {};

TEST_P(XRefEditTest, RetargetedXRefIsFoundAtCollectAndComesBackAfterReload) {
  RefAnimXRef* record = ReferenceXRef();
  ASSERT_NE(record, nullptr);
  // The edit runs inside a held operation, so it is undoable like a user's change.
  theHold.Begin();
  GetParam().edit(xref_);
  theHold.Accept(L"Retarget");
  // Messages mark nothing; the next collect compares.
  EXPECT_EQ(record->GetFlags(), 0);
  owner_->Collect();
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  // Only the XRef record is marked; null entries are skipped and every other record of the owner
  // stays at 0.
  for (RefAnim* other : owner_->GetRefAnims())
    if (other && other != record) {
      EXPECT_EQ(other->GetFlags(), 0);
    }

  // The count before the reload lets the test check that PostOverride causes exactly one more
  // update.
  const int updates = IXRefManager::GetInstance()->UpdateCount();
  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  // The reloaded node holds the user's retargeted object, not one merged from the file.
  EXPECT_EQ(XRefOf(fresh), xref_);
  EXPECT_EQ(record->GetAnim(), xref_);
  record->PostOverride();
  EXPECT_EQ(IXRefManager::GetInstance()->UpdateCount(), updates + 1);

  // Save and open keep the mark; a Modified record reads nothing.
  const WStr freshName = fresh->GetName();
  host::SaveScene(FilePath("scene.max"));
  host::OpenScene(FilePath("scene.max"));
  INode* opened = GetCOREInterface()->GetINodeByName(freshName.data());
  ASSERT_NE(opened, nullptr);
  // The record is found again through the dependents of the opened object; if several match, the
  // last one wins.
  RefAnimXRef* kept = nullptr;
  DependentIterator it(opened->GetObjectRef());
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnimXRef*>(maker)) kept = r;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(kept->GetFile(), WStr());
}

// Each case moves exactly one setting away from ReferenceXRef's values. For example, DisplayProxy
// goes from TRUE to FALSE, while RenderProxy and UseLocal go from 0 to TRUE.
INSTANTIATE_TEST_SUITE_P(
    Settings, XRefEditTest,
    ::testing::Values(XRefEdit{"SourceFile", [](XRefObject* x) { x->SetSrcFileName(L"/scenes/town.max"); }},
                      XRefEdit{"SourceItem", [](XRefObject* x) { x->SetSrcItemName(L"Bridge"); }},
                      XRefEdit{"ProxyFile", [](XRefObject* x) { x->SetProxyFileName(L"/scenes/other.max"); }},
                      XRefEdit{"ProxyItem", [](XRefObject* x) { x->SetProxyItemName(L"Low"); }},
                      XRefEdit{"DisplayProxy", [](XRefObject* x) { x->SetDisplayProxy(FALSE); }},
                      XRefEdit{"RenderProxy", [](XRefObject* x) { x->SetRenderProxy(TRUE); }},
                      XRefEdit{"UseLocal", [](XRefObject* x) { x->SetUseLocal(TRUE); }}),
    [](const ::testing::TestParamInfo<XRefEdit>& info) { return std::string(info.param.what); });

TEST_F(XRefKindTest, UndoneRetargetingIsNoChangeAndTheFileIsFollowed) {
  RefAnimXRef* record = ReferenceXRef();
  ASSERT_NE(record, nullptr);
  theHold.Begin();
  xref_->SetSrcItemName(L"Bridge");
  theHold.Accept(L"Retarget");
  // Undo restores "Tower", so the collect below finds every setting equal to the record's and
  // marks nothing.
  theHold.Undo();
  owner_->Collect();
  EXPECT_EQ(record->GetFlags(), 0);
  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  // An unmarked record does not keep the user's object, so the reload brings in the file's XRef.
  EXPECT_NE(XRefOf(fresh), xref_);
  // An unchanged record is not kept over a reload: the merged XRef has a
  // fresh one.
  auto* now = dynamic_cast<RefAnimXRef*>(RecordOf(owner_, XRefOf(fresh)));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetItem(), WStr(L"Tower"));
  EXPECT_EQ(now->GetFlags(), 0);
}

class MapSizeKindTest : public KindsScene {
 protected:
  // Builds a shape with one open curve from (0,0,0) to (10,0,0), with the map size switch set to
  // `on`. It saves it to shape.max and returns its RefAnimRWMS record, or null if the record is of
  // another kind.
  RefAnimRWMS* ReferenceShape(BOOL on) {
    shape_ = new SplineShape;
    shape_->AddCurve({Point3(0, 0, 0), Point3(10, 0, 0)}, false);
    shape_->SetUsePhysicalScaleUVs(on);
    node_ = GetCOREInterface()->CreateObjectNode(shape_, L"Line01");
    path_ = SaveItem(node_, "shape.max");
    owner_ = Reference(node_);
    return dynamic_cast<RefAnimRWMS*>(RecordOf(owner_, shape_));
  }
  static ShapeObject* ShapeOf(INode* node) { return dynamic_cast<ShapeObject*>(node->GetObjectRef()); }

  SplineShape* shape_ = nullptr;
  INode* node_ = nullptr;
  RefNode* owner_ = nullptr;
  WStr path_;
};

TEST_F(MapSizeKindTest, SwitchToggledByTheUserIsWrittenIntoTheMergedShape) {
  RefAnimRWMS* record = ReferenceShape(FALSE);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetIsShape(), 1);
  EXPECT_EQ(record->GetValue(), 0);
  theHold.Begin();
  shape_->SetUsePhysicalScaleUVs(TRUE);
  theHold.Accept(L"Real-World Map Size");
  // Unlike the XRef record, this one is marked at the change itself, with no collect, and it
  // records the new value. Undo clears both, and Redo sets them again.
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(record->GetValue(), 1);
  for (RefAnim* other : owner_->GetRefAnims())
    if (other && other != record) {
      EXPECT_EQ(other->GetFlags(), 0);
    }
  theHold.Undo();
  EXPECT_EQ(record->GetFlags(), 0);
  EXPECT_EQ(record->GetValue(), 0);
  theHold.Redo();
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(record->GetValue(), 1);

  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  ShapeObject* merged = ShapeOf(fresh);
  ASSERT_NE(merged, nullptr);
  // The merged shape is the file's (its curve), with the user's switch.
  EXPECT_NE(merged, shape_);
  EXPECT_TRUE(merged->GetUsePhysicalScaleUVs());
  EXPECT_EQ(record->GetAnim(), merged);
  // The reload gave the record the merged shape, which it reports as its last operation.
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_SET_ANIM);

  const WStr freshName = fresh->GetName();
  host::SaveScene(FilePath("scene.max"));
  host::OpenScene(FilePath("scene.max"));
  INode* opened = GetCOREInterface()->GetINodeByName(freshName.data());
  ASSERT_NE(opened, nullptr);
  // The record holds the shape only weakly, so it comes back through its
  // owner with its value and without the shape.
  INode* helperNode = GetCOREInterface()->GetINodeByName(L"Ref");
  ASSERT_NE(helperNode, nullptr);
  auto* helper = dynamic_cast<VantorelHelper*>(helperNode->GetObjectRef());
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->NumRefNodes(), 1);
  RefAnimRWMS* kept = nullptr;
  for (RefAnim* r : helper->GetRefNode(0)->GetRefAnims())
    if (auto* rwms = dynamic_cast<RefAnimRWMS*>(r)) kept = rwms;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(kept->GetValue(), 1);
  EXPECT_EQ(kept->GetIsShape(), 1);
}

// When the switch is untouched, the file's value of 1 comes through, and the merged shape gets an
// unmarked record holding that value.
TEST_F(MapSizeKindTest, UntouchedSwitchFollowsTheFile) {
  RefAnimRWMS* record = ReferenceShape(TRUE);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetValue(), 1);
  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(ShapeOf(fresh)->GetUsePhysicalScaleUVs());
  auto* now = dynamic_cast<RefAnimRWMS*>(RecordOf(owner_, ShapeOf(fresh)));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetValue(), 1);
  EXPECT_EQ(now->GetFlags(), 0);
}

TEST_F(MapSizeKindTest, OnlyASwitchMessageOutsideOperationsMarks) {
  RefAnimRWMS* record = ReferenceShape(FALSE);
  ASSERT_NE(record, nullptr);
  // Another change of the shape (another part id) marks nothing.
  shape_->SetGenUVs(TRUE);
  PartID other = PART_ALL;
  record->NotifyRefChanged(FOREVER, shape_, other, REFMSG_CHANGE, TRUE);
  EXPECT_EQ(record->GetFlags(), 0);
  {
    // The load phase lasts only until the closing brace, so the switch change inside it happens
    // during a load and must not mark the record.
    OperationPhaseScope load(VT_PHASE_LOAD);
    shape_->SetUsePhysicalScaleUVs(TRUE);
  }
  EXPECT_EQ(record->GetFlags(), 0);
}

}  // namespace
