// The node-material editor: views, nodes at positions that keep their
// items alive, selection and removal, and its core interface while open;
// the same from scripts, as a user reaches it.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "CreateInstance.h"
#include "HostFixture.h"
#include "MaxScript.h"
#include "ScriptFixture.h"
#include "Mtl.h"
#include "ReferenceContainer.h"
#include "SlateEditor.h"
#include "../files/SceneFileBytes.h"
#include "SuperClassIds.h"

namespace {

// Closing the editor after each test means every test starts with it closed, which the first test
// relies on.
class SlateEditorTest : public HostFixture {
 protected:
  void TearDown() override { host::CloseSlateEditor(); }
  // A standard material made through the class registry, used as the item a node shows.
  static Mtl* NewMaterial() { return static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID)); }
};

TEST_F(SlateEditorTest, IsACoreInterfaceOnlyWhileOpenAndAlwaysTheSameObject) {
  // Before the editor opens, no core interface is registered under its ID.
  EXPECT_EQ(GetCOREInterface(SLATE_EDITOR_FP_INTERFACE_ID), nullptr);
  SlateEditor* editor = host::OpenSlateEditor();
  EXPECT_EQ(GetCOREInterface(SLATE_EDITOR_FP_INTERFACE_ID), editor);
  // Opening an editor that is already open returns the same object.
  EXPECT_EQ(host::OpenSlateEditor(), editor);
  editor->CreateView(WStr(L"View1"));
  // Closing unregisters the interface. Reopening gives back the same object but with the view made
  // above gone.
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
  // Creating a node makes the item gain one dependent, which keeps it alive while shown.
  EXPECT_EQ(a->NumDependents(), 1);
  EXPECT_EQ(view->FindNode(b)->GetPosition(), Point2(3, 4));
  // Everything is deselected first, so DeleteSelection removes only na.
  view->SelectNone();
  na->SetSelected(true);
  view->DeleteSelection();
  EXPECT_EQ(view->NumNodes(), 1);
  EXPECT_EQ(view->FindNode(a), nullptr);
  // The remaining node moves to index 0, and indices 1 and -1 give null.
  EXPECT_EQ(view->GetNode(0)->GetTarget(), b);
  EXPECT_EQ(view->GetNode(1), nullptr);
  EXPECT_EQ(view->GetNode(-1), nullptr);
}

TEST_F(SlateEditorTest, PublishedFunctionsAnswerWithTheirTypes) {
  SlateEditor* editor = host::OpenSlateEditor();
  Mtl* item = NewMaterial();
  FPValue result;
  // Published functions are called by ID with typed parameters. Each result comes back in an
  // FPValue tagged with its type.
  FPParams name(1, TYPE_STRING, L"Made");
  ASSERT_EQ(editor->Invoke(SlateEditorFn::CreateView, result, &name), FPS_OK);
  ASSERT_EQ(result.type, TYPE_INTERFACE);
  FPInterface* view = result.fpi;
  EXPECT_EQ(view->GetID(), SLATE_VIEW_FP_INTERFACE_ID);
  Point2 at(7, 8);
  // The position goes in by reference (TYPE_POINT2 | TYPE_BY_REF), while GetPosition answers by
  // value as TYPE_POINT2_BV.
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
  // Index 1 is past the only view, at index 0. The call still reports FPS_OK, but the answer is a
  // null interface.
  FPParams outside(1, TYPE_INDEX, 1);
  ASSERT_EQ(editor->Invoke(SlateEditorFn::GetView, result, &outside), FPS_OK);
  EXPECT_EQ(result.fpi, nullptr);
  // The same count read through the sme script global must agree with the direct call.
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
  // Appending null still takes the next index. GetReference past the end answers null.
  EXPECT_EQ(container->AppendRef(nullptr), 1);
  EXPECT_EQ(container->NumRefs(), 2);
  EXPECT_EQ(container->GetReference(0), a);
  EXPECT_EQ(container->GetReference(1), nullptr);
  EXPECT_EQ(container->GetReference(2), nullptr);
  // The material gains exactly one dependent from the container.
  EXPECT_EQ(a->NumDependents(), 1);
  container->RemoveAllRefs();
  EXPECT_EQ(container->NumRefs(), 0);
  container->DeleteMe();
}

class SlateEditorScript : public ScriptFixture {
 protected:
  void TearDown() override { host::CloseSlateEditor(); }
  // Runs text expecting it to fail and returns the error message, which callers search for a
  // phrase.
  static WStr Error(const WStr& text) {
    auto o = scripttest::Exec(text);
    EXPECT_FALSE(o.ok) << text.ToUTF8();
    return o.error;
  }
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  // Wraps the path in a verbatim script string, so backslashes in it are not read as escapes.
  static WStr Quoted(const WStr& path) { return WStr(L"@\"") + path + L"\""; }
  // The editor opened by the user, a view with the node of a box's
  // material.
  static void OpenWithANode() {
    // Leaves the script globals v, m, b and n that the tests below use by name.
    Run(L"MatEditor.Open()\n"
        L"v = sme.CreateView \"Materials\"\n"
        L"m = standardMaterial name:\"Red\"\n"
        L"b = box name:\"Holder\" material:m\n"
        L"n = v.CreateNode m [120, -40]\n");
  }
};

TEST_F(SlateEditorScript, UserOpensTheEditorAndPlacesMovesSelectsAndReadsNodes) {
  EXPECT_EQ(Show(L"MatEditor.isOpen()"), WStr(L"false"));
  // The sme global exists only while the editor is open.
  EXPECT_EQ(Show(L"sme"), WStr(L"undefined"));
  OpenWithANode();
  EXPECT_EQ(Show(L"MatEditor.isOpen()"), WStr(L"true"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"1"));
  // Script indices are 1-based: GetView 1 is the view that C++ reads as index 0.
  EXPECT_EQ(Show(L"(sme.GetView 1).name"), WStr(L"Materials"));
  EXPECT_EQ(Show(L"sme.GetView 1 == v"), WStr(L"true"));
  EXPECT_EQ(Show(L"v.GetNumNodes()"), WStr(L"1"));
  EXPECT_EQ(Show(L"n.position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"n.reference == m"), WStr(L"true"));
  EXPECT_EQ(Show(L"(v.GetNode 1) == n and (v.GetNodeByRef m) == n"), WStr(L"true"));
  Run(L"n.position = [5, 6.5]\nn.selected = true");
  // Script changes reach the same C++ node at view 0, node 0.
  SlateNode* node = host::OpenSlateEditor()->GetView(0)->GetNode(0);
  EXPECT_EQ(node->GetPosition(), Point2(5, 6.5f));
  EXPECT_TRUE(node->IsSelected());
  EXPECT_EQ(Show(L"n.GetPosition()"), WStr(L"[5,6.5]"));
  Run(L"n.SetPosition [7, 8]\nv.SelectNone()");
  // SetPosition [7, 8] gives 7 + 8 = 15.0.
  EXPECT_EQ(Show(L"n.position.x + n.position.y"), WStr(L"15.0"));
  EXPECT_EQ(Show(L"n.selected"), WStr(L"false"));
  // What the editor shows stays alive with it.
  EXPECT_EQ(Show(L"(v.CreateNode (standardMaterial name:\"Kept\") [0, 0]).reference.name"), WStr(L"Kept"));
  EXPECT_EQ(Show(L"v.GetNumNodes()"), WStr(L"2"));
  // Outside the views and nodes there is nothing.
  EXPECT_EQ(Show(L"sme.GetView 2"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"v.GetNode 3"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"v.GetNodeByRef (standardMaterial())"), WStr(L"undefined"));
}

// A script's view or node outlives what it stands for: once the node, its
// view or the whole editor is gone, the value says so instead of reaching
// freed memory.
struct GoneCase {
  // Script run first to remove the node, its view or the editor.
  const wchar_t* removal;
  // Script that must then fail with the deleted-object error.
  const wchar_t* use;
};

class SlateEditorScriptGone : public SlateEditorScript, public ::testing::WithParamInterface<GoneCase> {};

// Whatever was removed, the material m it showed survives and keeps its name.
TEST_P(SlateEditorScriptGone, UsingARemovedViewOrNodeIsAScriptError) {
  const GoneCase& c = GetParam();
  OpenWithANode();
  Run(c.removal);
  EXPECT_NE(Error(c.use).str().find(L"Attempt to access deleted scene object"), std::wstring::npos) << c.use;
  EXPECT_EQ(Show(L"m.name"), WStr(L"Red"));
}

// Covers removing the node by deleting the selection, deleting its view, and closing the editor.
// It also covers a function value f taken from the view and an alias e of sme, both used after the
// removal. Each case is named from its two scripts.
INSTANTIATE_TEST_SUITE_P(
    Removals, SlateEditorScriptGone,
    ::testing::Values(GoneCase{L"n.selected = true\nv.DeleteSelection()", L"n.position"},
                      GoneCase{L"n.selected = true\nv.DeleteSelection()", L"n.position = [1, 1]"},
                      GoneCase{L"sme.DeleteView 1", L"n.reference"}, GoneCase{L"sme.DeleteView 1", L"v.GetNumNodes()"},
                      GoneCase{L"f = v.CreateNode\nsme.DeleteView 1", L"f m [0, 0]"},
                      GoneCase{L"MatEditor.Close()", L"v.name"}, GoneCase{L"MatEditor.Close()", L"n.selected"},
                      GoneCase{L"e = sme\nMatEditor.Close()", L"e.GetNumViews()"}),
    testsupport::CaseNamesBy([](const GoneCase& c) { return testsupport::CaseName(c.removal, c.use); }));

TEST_F(SlateEditorScript, RemovedNodesAndViewsPrintAsDeletedAndTheOthersStay) {
  OpenWithANode();
  // Deleting n's selection in view v leaves k, in view w, untouched.
  Run(L"w = sme.CreateView \"Maps\"\nk = w.CreateNode m [1, 2]\nn.selected = true\nv.DeleteSelection()");
  EXPECT_EQ(Show(L"n"), WStr(L"<Deleted interface:SlateNode>"));
  EXPECT_EQ(Show(L"k.position"), WStr(L"[1,2]"));
  Run(L"sme.DeleteView 1");
  EXPECT_EQ(Show(L"v"), WStr(L"<Deleted interface:SlateView>"));
  // With view 1 deleted, w moves up to index 1.
  EXPECT_EQ(Show(L"(sme.GetView 1) == w and w.name == \"Maps\""), WStr(L"true"));
  // Closed and opened again, the editor starts without views.
  Run(L"MatEditor.Close()\nMatEditor.Open()");
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"0"));
  EXPECT_EQ(Show(L"k"), WStr(L"<Deleted interface:SlateNode>"));
}

TEST_F(SlateEditorScript, WrongArgumentsAreScriptErrors) {
  OpenWithANode();
  // A three-component point cannot convert to Point2, so the call is refused.
  EXPECT_NE(Error(L"v.CreateNode m [1, 2, 3]").str().find(L"to type: Point2"), std::wstring::npos);
  EXPECT_NE(Error(L"n.position = 3").str().find(L"to type: Point2"), std::wstring::npos);
  EXPECT_NE(Error(L"n.reference = m").str().find(L"read-only property: reference"), std::wstring::npos);
  EXPECT_NE(Error(L"v.name = \"Other\"").str().find(L"read-only property: name"), std::wstring::npos);
  EXPECT_NE(Error(L"MatEditor.Open 1").str().find(L"Argument count error"), std::wstring::npos);
  // The refused calls leave the single node in place.
  EXPECT_EQ(Show(L"v.GetNumNodes()"), WStr(L"1"));
}

// The views belong to the scene: a save writes them with what they show,
// an open brings the file's views in place of the editor's, a reset clears
// them, a merge leaves them.
TEST_F(SlateEditorScript, ViewsAreSavedWithTheSceneAndComeBackWithTheFile) {
  OpenWithANode();
  Run(L"n.selected = true\n"
      L"w = sme.CreateView \"Maps\"\n"
      L"w.CreateNode (standardMaterial name:\"OnlyShown\") [-7, 3.5]\n"
      L"saveMaxFile " + Quoted(FilePath("views.max")) + L"\n"
      L"resetMaxFile #noPrompt\n");
  // The reset clears all views and turns v into a deleted value.
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"0"));
  EXPECT_EQ(Show(L"v"), WStr(L"<Deleted interface:SlateView>"));
  // The Scratch view made before loading is replaced, so the two views now present are the file's.
  Run(L"sme.CreateView \"Scratch\"\nloadMaxFile " + Quoted(FilePath("views.max")));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"2"));
  Run(L"v = sme.GetView 1\nw = sme.GetView 2\nn = v.GetNode 1");
  EXPECT_EQ(Show(L"v.name + \" \" + w.name"), WStr(L"Materials Maps"));
  EXPECT_EQ(Show(L"n.position"), WStr(L"[120,-40]"));
  // The saved selection and the link to the box's material both come back.
  EXPECT_EQ(Show(L"n.selected and n.reference == $Holder.material"), WStr(L"true"));
  // An item only the editor shows is kept by the file too.
  EXPECT_EQ(Show(L"(w.GetNode 1).reference.name"), WStr(L"OnlyShown"));
  EXPECT_EQ(Show(L"(w.GetNode 1).position"), WStr(L"[-7,3.5]"));
  EXPECT_EQ(Show(L"(w.GetNode 1).selected"), WStr(L"false"));
  // A merge brings nodes, not views.
  Run(L"mergeMaxFile " + Quoted(FilePath("views.max")));
  // A merge adds no views, so the count stays at 2.
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"2"));
  // Opened while the editor is closed, the file's views are not kept.
  Run(L"MatEditor.Close()\nloadMaxFile " + Quoted(FilePath("views.max")) + L"\nMatEditor.Open()");
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"0"));
}

// A file whose view shows an object the file does not hold is refused
// before anything changes.
TEST_F(SlateEditorScript, ViewShowingAnObjectOutsideTheFileIsRefused) {
  OpenWithANode();
  const WStr path = FilePath("views.max");
  Run(L"saveMaxFile " + Quoted(path));
  const std::vector<std::uint8_t> good = filetest::ReadBytes(path.ToUTF8());
  // FindChunk returns the offset of the view chunk, with 0 meaning not found. The first word of
  // the chunk is expected to be 1.
  const std::size_t view = filetest::FindChunk(good, host::kChunkSlateView);
  ASSERT_NE(view, 0u);
  ASSERT_EQ(host::GetU32(good.data() + view), 1u);
  // The word after it is overwritten with object numbers the file cannot hold: one far past its
  // end, a negative one and INT32_MIN.
  for (std::int32_t object : {99999, -5, INT32_MIN}) {
    std::vector<std::uint8_t> bad = good;
    filetest::PutU32At(bad, view + 4, static_cast<std::uint32_t>(object));
    const WStr badPath = FilePath("bad.max");
    filetest::WriteBytes(badPath.ToUTF8(), bad);
    // Each load answers false and prints the view message, and the open scene's node is unchanged.
    EXPECT_EQ(Show(L"loadMaxFile " + Quoted(badPath)), WStr(L"false")) << object;
    EXPECT_TRUE(scripttest::ListenerHas(L"a material editor view shows object")) << object;
    EXPECT_EQ(Show(L"v.GetNumNodes() == 1 and n.position == [120,-40]"), WStr(L"true")) << object;
  }
}

}  // namespace
