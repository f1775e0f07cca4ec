// The Forest and RailClone records as a user meets them: a new Forest
// style, or a RailClone style edited in its "Style Editor", makes the
// whole object the user's, kept through reloads, saves and opens; changes
// that do not count leave the object following the file. After each save
// the RailClone's style state is touched.
#include <gtest/gtest.h>

#include "ForestObject.h"
#include "Notify.h"
#include "ParamBlock2.h"
#include "RailCloneObject.h"
#include "WindowRegistry.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "refanim_kinds/RefAnimForest.h"
#include "refanim_kinds/RefAnimRailClone.h"
#include "tests/refanim_kinds/RecordScriptScene.h"

namespace {

using kindstest::RecordScriptScene;
using kindstest::ReloadScriptScene;

const wchar_t* const kMaster =
    L"area = box name:\"Area\"\n"
    L"forest name:\"Trees\" style:\"Pines\" area:area\n"
    L"rail = splineShape name:\"Path\"\n"
    L"railClone name:\"Fence\" style:\"Wood\" rail:rail\n";

// The master's author picks other styles and adds a node.
const wchar_t* const kNextMaster =
    L"area = box name:\"Area\"\n"
    L"f = forest name:\"Trees\" style:\"Birches\" area:area\n"
    L"f.viewportMode = 3\n"
    L"rail = splineShape name:\"Path\"\n"
    L"r = railClone name:\"Fence\" style:\"Iron\" rail:rail\n"
    L"shelf = box name:\"Shelf\"\n"
    L"next = #(area, f, rail, r, shelf)\n";

struct StyleEdit {
  const char* label;
  const wchar_t* edit;
  const wchar_t* forestStyle;  // after the reload
  const wchar_t* fenceStyle;
};

const StyleEdit kEdits[] = {
    // A new style regenerates the trees: the user's object.
    {"ForestStyle", L"$Trees.style = \"Oaks\"", L"Oaks", L"Iron"},
    // Only the display changed: the object follows the file.
    {"ForestViewportMode", L"$Trees.viewportMode = 2", L"Birches", L"Iron"},
    // Edited in the Style Editor: the user's object.
    {"RailCloneInStyleEditor", L"openStyleEditor()\n$Fence.style = \"Stone\"\ncloseStyleEditor()", L"Birches",
     L"Stone"},
    // Edited from anywhere else: follows the file.
    {"RailCloneElsewhere", L"$Fence.style = \"Stone\"", L"Birches", L"Iron"},
};

class StyleEditTest : public ReloadScriptScene, public ::testing::WithParamInterface<StyleEdit> {};

TEST_P(StyleEditTest, CountedEditsSurviveReloadAndOpen) {
  const StyleEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(c.edit);
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"$Trees.style"), WStr(c.forestStyle));
  EXPECT_EQ(Show(L"$Fence.style"), WStr(c.fenceStyle));
  EXPECT_EQ(Show(L"$Shelf.name"), WStr(L"Shelf"));
  SaveAndOpen();
  EXPECT_EQ(Show(L"$Trees.style"), WStr(c.forestStyle));
  EXPECT_EQ(Show(L"$Fence.style"), WStr(c.fenceStyle));
  Reload();
  EXPECT_EQ(Show(L"$Trees.style"), WStr(c.forestStyle));
  EXPECT_EQ(Show(L"$Fence.style"), WStr(c.fenceStyle));
}

INSTANTIATE_TEST_SUITE_P(Edits, StyleEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<StyleEdit>& info) { return info.param.label; });

// After a save the style state reads 1 when it was not 0, and stays 0.
// The scene's pre-save collect is what arms the touch; it runs here as the
// engine's pre-save and post-save run it, over the referenced node's
// records.
TEST_F(ReloadScriptScene, SaveTouchesTheRailCloneStyleState) {
  MakeMaster(kMaster);
  Reference();
  INode* fence = Run(L"$Fence").n;
  ASSERT_NE(fence, nullptr);
  RefNode* record = GetRefNodeFromAnim(fence);
  ASSERT_NE(record, nullptr);
  for (int before : {0, 2, 1}) {
    Run(WStr(L"$Fence.styleState = ") + std::to_wstring(before).c_str());
    // The engine collects the record before the write and restores it after.
    Run(WStr(L"saveMaxFile \"") + scene_ + L"\"");
    EXPECT_EQ(Show(L"$Fence.styleState"), WStr(before == 0 ? L"0" : L"1")) << before;
  }
}

// The touch after a save is the plug-in's own step, not the user's edit:
// saved twice (the second save writes the touched value), the scene opens
// with the master's new style state; a state the user set is still kept.
struct StyleStateCase {
  const char* label;
  const wchar_t* edit;
  const wchar_t* afterOpen;
};

const StyleStateCase kStyleStates[] = {
    {"Untouched", L"", L"7"},
    {"SetByUser", L"$Fence.styleState = 3", L"3"},
};

class StyleStateAfterSaveTest : public ReloadScriptScene, public ::testing::WithParamInterface<StyleStateCase> {};

TEST_P(StyleStateAfterSaveTest, PostSaveTouchIsNotTheUsersEdit) {
  const StyleStateCase& c = GetParam();
  MakeMaster(WStr(kMaster) + L"$Fence.styleState = 5\n");
  Reference();
  Run(c.edit);
  Run(WStr(L"saveMaxFile \"") + scene_ + L"\"\nsaveMaxFile \"" + scene_ + L"\"\n");
  RewriteMaster(WStr(kNextMaster) + L"r.styleState = 7\n");
  Run(WStr(L"resetMaxFile #noPrompt\nloadMaxFile \"") + scene_ + L"\"\n");
  EXPECT_EQ(Show(L"$Fence.styleState"), WStr(c.afterOpen));
  Reload();
  EXPECT_EQ(Show(L"$Fence.styleState"), WStr(c.afterOpen));
}

INSTANTIATE_TEST_SUITE_P(States, StyleStateAfterSaveTest, ::testing::ValuesIn(kStyleStates),
                         [](const ::testing::TestParamInfo<StyleStateCase>& info) { return info.param.label; });

// ---- the records on their own ----

class ScatterRecordTest : public RecordScriptScene {
 protected:
  template <class R>
  R* RecordFor(ReferenceTarget* obj) {
    auto* record = Keep(dynamic_cast<R*>(CreateRefAnimOfKind(GetRefAnimKind(obj, nullptr))));
    EXPECT_NE(record, nullptr);
    if (record) record->SetAnim(obj);
    return record;
  }
};

TEST_F(ScatterRecordTest, OnlyTheScatterPartCountsForForest) {
  auto* forest = Keep(new ForestObject);
  auto* record = RecordFor<RefAnimForest>(forest);
  ASSERT_NE(record, nullptr);
  for (PartID part : {PartID(1), PartID(4), PartID(8), PART_ALL}) {
    forest->NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED)) << part;
  }
  SetIgnoringAnimChanges(TRUE);
  forest->SetStyle(L"Oaks");
  SetIgnoringAnimChanges(FALSE);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  forest->SetStyle(L"Palms");
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_FALSE(record->IsGenericKind());
}

// Only the active window titled exactly "Style Editor" counts.
TEST_F(ScatterRecordTest, StyleEditorTitleMustMatchExactly) {
  struct Case {
    const wchar_t* title;
    bool counts;
  };
  for (const Case& c : {Case{L"Style Editor 2", false}, Case{L"style editor", false}, Case{L"Style", false},
                        Case{L"Style Editor", true}}) {
    auto* rail = Keep(new RailCloneObject);
    auto* record = RecordFor<RefAnimRailClone>(rail);
    ASSERT_NE(record, nullptr);
    HWND w = host::OpenWindow(c.title);
    rail->SetStyle(WStr(L"Style of ") + c.title);
    DestroyWindow(w);
    EXPECT_EQ(record->TestFlag(REFANIM_MODIFIED) != FALSE, c.counts) << WStr(c.title).ToUTF8();
  }
}

// Pre-saves that never reach their post-save arm the record once; a record
// freed while armed leaves nothing behind for the next save.
TEST_F(ScatterRecordTest, PostSaveTouchIsArmedOnceAndDisarmedWithTheRecord) {
  auto* rail = Keep(new RailCloneObject);
  auto* record = RecordFor<RefAnimRailClone>(rail);
  ASSERT_NE(record, nullptr);
  IParamBlock2* style = rail->GetParamBlock(3);
  style->SetValue(kRailCloneBlockParam, 0, 5);
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record->Collect(nullptr);
    record->Collect(nullptr);
  }
  EXPECT_TRUE(record->IsPostSaveArmed());
  BroadcastNotification(NOTIFY_FILE_POST_SAVE);
  EXPECT_FALSE(record->IsPostSaveArmed());
  EXPECT_EQ(style->GetInt(kRailCloneBlockParam), 1);
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record->Collect(nullptr);
  }
  ASSERT_TRUE(record->IsPostSaveArmed());
  style->SetValue(kRailCloneBlockParam, 0, 7);
  record->DeleteMe();
  BroadcastNotification(NOTIFY_FILE_POST_SAVE);
  EXPECT_EQ(style->GetInt(kRailCloneBlockParam), 7);
}

// ---- the nodes a kept object scatters over or follows ----

// A Forest or RailClone object the user made their own still scatters over
// (or follows) the reference's node of the same name after each reload.
// Where the master no longer has that node (renamed or removed), the node
// it used stays in the scene as for any node the user's content uses: the
// object points at that scene node, never at a deleted one, and the
// user's style stays.
struct KeptNodeCase {
  const char* label;
  const wchar_t* edit;      // the user's edit, making the object theirs
  const wchar_t* object;    // the kept object's node
  const wchar_t* property;  // its reference to the other node
  const wchar_t* first;     // the style after a reload of the same master
  const wchar_t* style;     // the style after the next master's reload
  const wchar_t* next;      // the master's next version (nodes in `next`)
  const wchar_t* pointsAt;  // the node's name after the reload
};
void PrintTo(const KeptNodeCase& c, std::ostream* os) { *os << c.label; }

const wchar_t* const kSameNodes =
    L"area = box name:\"Area\"\n"
    L"f = forest name:\"Trees\" style:\"Birches\" area:area\n"
    L"rail = splineShape name:\"Path\"\n"
    L"r = railClone name:\"Fence\" style:\"Iron\" rail:rail\n"
    L"next = #(area, f, rail, r)\n";
const wchar_t* const kRenamedNodes =
    L"area = box name:\"Zone\"\n"
    L"f = forest name:\"Trees\" style:\"Birches\" area:area\n"
    L"rail = splineShape name:\"Track\"\n"
    L"r = railClone name:\"Fence\" style:\"Iron\" rail:rail\n"
    L"next = #(area, f, rail, r)\n";
const wchar_t* const kRemovedNodes =
    L"f = forest name:\"Trees\" style:\"Birches\"\n"
    L"r = railClone name:\"Fence\" style:\"Iron\"\n"
    L"next = #(f, r)\n";

const wchar_t* const kForestEdit = L"$Trees.style = \"Oaks\"";
const wchar_t* const kRailEdit = L"openStyleEditor()\n$Fence.style = \"Stone\"\ncloseStyleEditor()";

const KeptNodeCase kKeptNodes[] = {
    {"ForestArea", kForestEdit, L"$Trees", L"areaNode", L"Oaks", L"Oaks", kSameNodes, L"Area"},
    {"RailCloneRail", kRailEdit, L"$Fence", L"railNode", L"Stone", L"Stone", kSameNodes, L"Path"},
    {"ForestAreaRenamed", kForestEdit, L"$Trees", L"areaNode", L"Oaks", L"Oaks", kRenamedNodes, L"Area"},
    {"RailCloneRailRenamed", kRailEdit, L"$Fence", L"railNode", L"Stone", L"Stone", kRenamedNodes, L"Path"},
    {"ForestAreaRemoved", kForestEdit, L"$Trees", L"areaNode", L"Oaks", L"Oaks", kRemovedNodes, L"Area"},
    {"RailCloneRailRemoved", kRailEdit, L"$Fence", L"railNode", L"Stone", L"Stone", kRemovedNodes, L"Path"},
    // Edits that leave the object following the file keep no node: the
    // object and its node come from the master as they are there.
    {"ForestDisplayOnlyRemoved", L"$Trees.viewportMode = 2", L"$Trees", L"areaNode", L"Pines", L"Birches", kRemovedNodes,
     L"undefined"},
    {"RailCloneElsewhereRemoved", L"$Fence.style = \"Stone\"", L"$Fence", L"railNode", L"Wood", L"Iron", kRemovedNodes,
     L"undefined"},
};

class KeptNodeTest : public ReloadScriptScene, public ::testing::WithParamInterface<KeptNodeCase> {
 protected:
  // The name of the node the kept object points at ("undefined" for none).
  static WStr Target() {
    const KeptNodeCase& c = GetParam();
    return Show(WStr(L"(local t = ") + c.object + L"." + c.property + L"; if t == undefined then \"undefined\" else t.name)");
  }
  // Whether it is the scene's node of that name (not a deleted one).
  static WStr IsSceneNode() {
    const KeptNodeCase& c = GetParam();
    return Show(WStr(L"(local t = ") + c.object + L"." + c.property +
                L"; local found = (t == undefined); for x in objects do if x == t do found = true; found)");
  }
  void Expect(const char* step) {
    const KeptNodeCase& c = GetParam();
    SCOPED_TRACE(step);
    EXPECT_EQ(Show(WStr(c.object) + L".style"), WStr(c.style));
    EXPECT_EQ(Target().ToUTF8(), WStr(c.pointsAt).ToUTF8());
    EXPECT_EQ(IsSceneNode().ToUTF8(), "true");
  }
};

TEST_P(KeptNodeTest, KeptObjectPointsAtTheReloadedNode) {
  const KeptNodeCase& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(c.edit);
  Reload();
  // The same master: the node is reloaded under its own name.
  EXPECT_EQ(Show(WStr(c.object) + L".style"), WStr(c.first));
  {
    SCOPED_TRACE("reload of the same master");
    const WStr first = WStr(c.property) == WStr(L"areaNode") ? WStr(L"Area") : WStr(L"Path");
    EXPECT_EQ(Target().ToUTF8(), first.ToUTF8());
    EXPECT_EQ(IsSceneNode().ToUTF8(), "true");
  }
  RewriteMaster(c.next);
  Reload();
  Expect("reload of the next master");
  SaveAndOpen();
  Expect("open");
  Reload();
  Expect("reload after the open");
}

INSTANTIATE_TEST_SUITE_P(Nodes, KeptNodeTest, ::testing::ValuesIn(kKeptNodes),
                         [](const ::testing::TestParamInfo<KeptNodeCase>& info) { return info.param.label; });

}  // namespace
