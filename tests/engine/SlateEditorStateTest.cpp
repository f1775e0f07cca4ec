// The Slate material editor's views across the plug-in's operations: nodes
// of referenced items come back at their places, showing the reloaded
// items, and no holder is left in the scene.
#include "SlateEditor.h"
#include "core/WindowUtils.h"
#include "engine/SlateEditorState.h"
#include "refanim/SubAnimPaths.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

// Each test starts with the Slate editor open. The interface is forgotten before the editor opens
// and after it closes, so every lookup in a test finds that test's editor;
// WithoutTheEditorNothingHappens repeats the close-and-forget pair to run with no editor.
class SlateEditorStateTest : public opstest::OperationsFixture {
 protected:
  void SetUp() override {
    opstest::OperationsFixture::SetUp();
    ForgetSlateEditorInterface();
    editor_ = host::OpenSlateEditor();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the editor is closed before the interface is forgotten and
    // before the base fixture tears down the scene.
    host::CloseSlateEditor();
    ForgetSlateEditorInterface();
    opstest::OperationsFixture::TearDown();
  }
  // The referenced item the views show: the crate's position controller,
  // which carries records of the reference.
  static ReferenceTarget* Item() {
    // Answers null when there is no "Crate" node or no transform controller; each caller asserts
    // the result before using it.
    INode* n = GetCOREInterface()->GetINodeByName(L"Crate");
    Control* tm = n ? n->GetTMController() : nullptr;
    return tm ? tm->GetPositionController() : nullptr;
  }
  // Holders are counted by node name; zero after a restore or reload means the record left nothing
  // in the scene.
  static int CountHolders() { return Count(L"VTSMEHolder"); }
  SlateEditor* editor_ = nullptr;
};

// The own material has no reference records, so it is the control: it must stay at (5, 5). The
// referenced item sits in two views at different places.
TEST_F(SlateEditorStateTest, ReferencedMaterialInTwoViewsComesBackAtItsPlacesAfterAReload) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  ReferenceTarget* red = Item();
  ASSERT_NE(red, nullptr);
  ASSERT_TRUE(HasRefAnims(red));
  SlateView* first = editor_->CreateView(WStr(L"View1"));
  SlateView* second = editor_->CreateView(WStr(L"View2"));
  auto* own = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  first->CreateNode(own, Point2(5, 5));
  first->CreateNode(red, Point2(120, -40));
  second->CreateNode(red, Point2(-300, 75));

  // Run answers 1 when the reload succeeds.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ReferenceTarget* reloaded = Item();
  ASSERT_NE(reloaded, nullptr);
  // The reload brings in a new controller object, so views must be searched by the new pointer,
  // not the old one.
  EXPECT_NE(reloaded, red);
  SlateNode* shownFirst = first->FindNode(reloaded);
  SlateNode* shownSecond = second->FindNode(reloaded);
  ASSERT_NE(shownFirst, nullptr);
  ASSERT_NE(shownSecond, nullptr);
  EXPECT_EQ(shownFirst->GetPosition(), Point2(120, -40));
  EXPECT_EQ(shownSecond->GetPosition(), Point2(-300, 75));
  // Two nodes in the first view (own plus reloaded) and one in the second show that no node was
  // duplicated and none was left behind.
  EXPECT_EQ(first->NumNodes(), 2);
  EXPECT_EQ(second->NumNodes(), 1);
  ASSERT_NE(first->FindNode(own), nullptr);
  EXPECT_EQ(first->FindNode(own)->GetPosition(), Point2(5, 5));
  EXPECT_EQ(CountHolders(), 0);
  EXPECT_EQ(GetSlateHolderNode(), nullptr);
}

// A scene controller of the user's that uses the shown item is given a
// stand-in while the operation runs and the new item after it; the
// stand-in is gone afterwards.
TEST_F(SlateEditorStateTest, UsersControllerWiredToTheItemIsRewiredToTheReloadedItem) {
  Reference(SaveMaster());
  ReferenceTarget* item = Item();
  ASSERT_NE(item, nullptr);
  INode* user = GetCOREInterface()->CreateObjectNode(
      static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), L"UserBox");
  Control* userTM = user->GetTMController();
  ASSERT_TRUE(userTM->SetPositionController(static_cast<Control*>(item)));
  SlateView* view = editor_->CreateView(WStr(L"View1"));
  view->CreateNode(item, Point2(50, 60));

  RecordSlateEditorState();
  ReferenceTarget* standIn = userTM->GetPositionController();
  EXPECT_NE(standIn, item);
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(view->NumNodes(), 0);
  RestoreSlateEditorState();
  EXPECT_EQ(userTM->GetPositionController(), item);
  ASSERT_NE(view->FindNode(item), nullptr);
  EXPECT_EQ(view->FindNode(item)->GetPosition(), Point2(50, 60));

  // Shared with the user's node, the controller may stay through the
  // reload; either way both nodes use the crate's controller of now.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ReferenceTarget* reloaded = Item();
  // Compared with Item() read after the reload, not with item, so the check holds whether or not
  // the controller was replaced.
  EXPECT_EQ(userTM->GetPositionController(), reloaded);
  ASSERT_NE(view->FindNode(reloaded), nullptr);
  EXPECT_EQ(view->NumNodes(), 1);
  EXPECT_EQ(CountHolders(), 0);
}

// With only an own material shown, recording makes no holder and takes no node out.
TEST_F(SlateEditorStateTest, NothingReferencedShownMeansNoRecordAndNoHolder) {
  auto* own = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  editor_->CreateView(WStr(L"View1"))->CreateNode(own, Point2(1, 2));
  RecordSlateEditorState();
  EXPECT_EQ(GetSlateHolderNode(), nullptr);
  EXPECT_EQ(CountHolders(), 0);
  EXPECT_EQ(editor_->GetView(0)->NumNodes(), 1);
  RestoreSlateEditorState();
  EXPECT_EQ(editor_->GetView(0)->NumNodes(), 1);
}

TEST_F(SlateEditorStateTest, RecordTakesTheNodesOutAndASecondRecordLeavesNoStaleHolder) {
  Reference(SaveMaster());
  ReferenceTarget* red = Item();
  SlateView* view = editor_->CreateView(WStr(L"View1"));
  view->CreateNode(red, Point2(10, 20));
  RecordSlateEditorState();
  EXPECT_EQ(view->NumNodes(), 0);
  EXPECT_EQ(CountHolders(), 1);
  // Recorded again without a restore (an operation that failed midway).
  view->CreateNode(red, Point2(30, 40));
  // A second record without a restore replaces the holder rather than adding one. The restore then
  // uses the later position (30, 40), not (10, 20).
  RecordSlateEditorState();
  EXPECT_EQ(CountHolders(), 1);
  RestoreSlateEditorState();
  EXPECT_EQ(CountHolders(), 0);
  ASSERT_NE(view->FindNode(red), nullptr);
  EXPECT_EQ(view->FindNode(red)->GetPosition(), Point2(30, 40));
}

// Nodes beyond 1e6 on either axis are moved. (2e6, 0) comes back at (0, 0) and (0, -1.5e6) at
// (100, 100). (1e6, -1e6) sits exactly at the limit on both axes and keeps its place.
TEST_F(SlateEditorStateTest, FarOffNodesAreLinedUpNearTheOrigin) {
  Reference(SaveMaster());
  ReferenceTarget* red = Item();
  SlateView* first = editor_->CreateView(WStr(L"View1"));
  SlateView* second = editor_->CreateView(WStr(L"View2"));
  first->CreateNode(red, Point2(2e6f, 0));
  second->CreateNode(red, Point2(0, -1.5e6f));
  // Exactly at the limit stays.
  auto* within = editor_->CreateView(WStr(L"View3"))->CreateNode(red, Point2(1e6f, -1e6f));
  (void)within;
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ReferenceTarget* reloaded = Item();
  ASSERT_NE(first->FindNode(reloaded), nullptr);
  EXPECT_EQ(first->FindNode(reloaded)->GetPosition(), Point2(0, 0));
  EXPECT_EQ(second->FindNode(reloaded)->GetPosition(), Point2(100, 100));
  EXPECT_EQ(editor_->GetView(2)->FindNode(reloaded)->GetPosition(), Point2(1e6f, -1e6f));
}

// With the editor closed and its interface forgotten, recording makes no holder and the reload
// still succeeds.
TEST_F(SlateEditorStateTest, WithoutTheEditorNothingHappens) {
  Reference(SaveMaster());
  host::CloseSlateEditor();
  ForgetSlateEditorInterface();
  RecordSlateEditorState();
  EXPECT_EQ(GetSlateHolderNode(), nullptr);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(CountHolders(), 0);
}

// The editor reached as scripts reach it: the core interface "sme".
TEST_F(SlateEditorStateTest, AccessorsAnswerThroughThePublishedFunctions) {
  // The editor object is itself the published interface, so both pointers must be equal.
  FPInterface* fpi = GetSlateEditorInterface();
  ASSERT_EQ(fpi, static_cast<FPInterface*>(editor_));
  auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  editor_->CreateView(WStr(L"A"));
  editor_->CreateView(WStr(L"B"))->CreateNode(mtl, Point2(3, 4));
  EXPECT_EQ(GetSlateViewCount(fpi), 2);
  FPInterface* view = GetSlateView(fpi, 1);
  ASSERT_EQ(view, static_cast<FPInterface*>(editor_->GetView(1)));
  // There are two views, so index 2 is out of range and answers null.
  EXPECT_EQ(GetSlateView(fpi, 2), nullptr);
  EXPECT_EQ(GetSlateViewNodeCount(view), 1);
  FPInterface* node = GetSlateViewNode(view, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(GetSlateNodeReference(view, 1, node), mtl);
  EXPECT_EQ(FindSlateViewNodeByRef(view, mtl), node);
  // A null reference matches no node.
  EXPECT_EQ(FindSlateViewNodeByRef(view, nullptr), nullptr);
  EXPECT_EQ(GetSlateNodePosition(node), Point2(3, 4));
  SetSlateNodePosition(node, Point2(-7, 8));
  EXPECT_EQ(editor_->GetView(1)->GetNode(0)->GetPosition(), Point2(-7, 8));
  SelectSlateNode(node);
  EXPECT_TRUE(editor_->GetView(1)->GetNode(0)->IsSelected());
  // The script-side view count agrees with the C++ accessor.
  EXPECT_EQ(Run(L"sme.GetNumViews()").i, 2);
}

}  // namespace
