// The node-material editor: views, nodes at positions that keep their
// items alive, selection and removal, and its core interface while open.
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "HostFixture.h"
#include "MaxScript.h"
#include "Mtl.h"
#include "ReferenceContainer.h"
#include "SlateEditor.h"
#include "SuperClassIds.h"

namespace {

class SlateEditorTest : public HostFixture {
 protected:
  void TearDown() override { host::CloseSlateEditor(); }
  static Mtl* NewMaterial() { return static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID)); }
};

TEST_F(SlateEditorTest, IsACoreInterfaceOnlyWhileOpenAndAlwaysTheSameObject) {
  EXPECT_EQ(GetCOREInterface(SLATE_EDITOR_FP_INTERFACE_ID), nullptr);
  SlateEditor* editor = host::OpenSlateEditor();
  EXPECT_EQ(GetCOREInterface(SLATE_EDITOR_FP_INTERFACE_ID), editor);
  EXPECT_EQ(host::OpenSlateEditor(), editor);
  editor->CreateView(WStr(L"View1"));
  host::CloseSlateEditor();
  EXPECT_FALSE(host::IsSlateEditorOpen());
  EXPECT_EQ(GetCOREInterface(SLATE_EDITOR_FP_INTERFACE_ID), nullptr);
  EXPECT_EQ(host::OpenSlateEditor(), editor);
  EXPECT_EQ(editor->NumViews(), 0);
}

TEST_F(SlateEditorTest, NodesKeepTheirItemsAliveAndRemovingSelectedNodesReleasesThem) {
  SlateView* view = host::OpenSlateEditor()->CreateView(WStr(L"View1"));
  Mtl* a = NewMaterial();
  Mtl* b = NewMaterial();
  SlateNode* na = view->CreateNode(a, Point2(1, 2));
  view->CreateNode(b, Point2(3, 4));
  EXPECT_EQ(a->NumDependents(), 1);
  EXPECT_EQ(view->FindNode(b)->GetPosition(), Point2(3, 4));
  view->SelectNone();
  na->SetSelected(true);
  view->DeleteSelection();
  EXPECT_EQ(view->NumNodes(), 1);
  EXPECT_EQ(view->FindNode(a), nullptr);
  EXPECT_EQ(view->GetNode(0)->GetTarget(), b);
  EXPECT_EQ(view->GetNode(1), nullptr);
  EXPECT_EQ(view->GetNode(-1), nullptr);
}

TEST_F(SlateEditorTest, PublishedFunctionsAnswerWithTheirTypes) {
  SlateEditor* editor = host::OpenSlateEditor();
  Mtl* item = NewMaterial();
  FPValue result;
  FPParams name(1, TYPE_STRING, L"Made");
  ASSERT_EQ(editor->Invoke(SlateEditorFn::CreateView, result, &name), FPS_OK);
  ASSERT_EQ(result.type, TYPE_INTERFACE);
  FPInterface* view = result.fpi;
  EXPECT_EQ(view->GetID(), SLATE_VIEW_FP_INTERFACE_ID);
  Point2 at(7, 8);
  FPParams create(2, TYPE_REFTARG, item, TYPE_POINT2 | TYPE_BY_REF, &at);
  ASSERT_EQ(view->Invoke(SlateViewFn::CreateNode, result, &create), FPS_OK);
  FPInterface* node = result.fpi;
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->Invoke(SlateNodeFn::GetPosition, result), FPS_OK);
  ASSERT_EQ(result.type, TYPE_POINT2_BV);
  EXPECT_EQ(*result.p2, Point2(7, 8));
  ASSERT_EQ(node->Invoke(SlateNodeFn::GetReference, result), FPS_OK);
  EXPECT_EQ(result.type, TYPE_REFTARG);
  EXPECT_EQ(result.r, item);
  ASSERT_EQ(editor->Invoke(SlateEditorFn::NumViews, result), FPS_OK);
  EXPECT_EQ(result.i, 1);
  FPParams outside(1, TYPE_INDEX, 1);
  ASSERT_EQ(editor->Invoke(SlateEditorFn::GetView, result, &outside), FPS_OK);
  EXPECT_EQ(result.fpi, nullptr);
  FPValue scripted;
  ASSERT_TRUE(
      ExecuteMAXScriptScript(L"sme.GetNumViews()", MAXScript::ScriptSource::NonEmbedded, FALSE, &scripted, FALSE));
  EXPECT_EQ(scripted.i, 1);
}

TEST_F(SlateEditorTest, ReferenceContainerHoldsWhatIsAppendedInOrder) {
  auto* container =
      static_cast<ReferenceContainer*>(static_cast<ReferenceTarget*>(CreateInstance(REF_TARGET_CLASS_ID,
                                                                                    REFERENCE_CONTAINER_CLASS_ID)));
  ASSERT_NE(container, nullptr);
  Mtl* a = NewMaterial();
  EXPECT_EQ(container->AppendRef(a), 0);
  EXPECT_EQ(container->AppendRef(nullptr), 1);
  EXPECT_EQ(container->NumRefs(), 2);
  EXPECT_EQ(container->GetReference(0), a);
  EXPECT_EQ(container->GetReference(1), nullptr);
  EXPECT_EQ(container->GetReference(2), nullptr);
  EXPECT_EQ(a->NumDependents(), 1);
  container->RemoveAllRefs();
  EXPECT_EQ(container->NumRefs(), 0);
  container->DeleteMe();
}

}  // namespace
