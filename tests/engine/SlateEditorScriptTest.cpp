// The node-material editor across the plug-in's operations, as a user
// meets it: a referenced material and its map shown in two views, placed
// and selected from scripts; after the operation the views show the
// reference's items of now at the same places, the user's material uses
// the map of now, and nothing the plug-in used on the way is left.
#include <gtest/gtest.h>

#include "SlateEditor.h"
#include "core/WindowUtils.h"
#include "engine/SlateEditorState.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

constexpr const MCHAR* kHolderName = L"VTSMEHolder";

class SlateEditorScriptTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    ForgetSlateEditorInterface();
  }
  void TearDown() override {
    host::CloseSlateEditor();
    ForgetSlateEditorInterface();
    enginetest::SceneScriptFixture::TearDown();
  }
  // The master: a crate whose material has a diffuse map.
  WStr MakeMaster() {
    const WStr master = FilePath("master.max");
    Run(L"wood = bitmapTexture name:\"Wood\" filename:\"wood.png\"\n"
        L"red = standardMaterial name:\"Red\" diffuseMap:wood\n"
        L"crate = box name:\"Crate\" pos:[10,0,0] material:red\n"
        L"saveMaxFile " +
        Quoted(master) + L"\nresetMaxFile #noPrompt\n");
    return master;
  }
  // The reference; the user's own material uses the referenced map; the
  // editor shows the referenced material in two views and the map in one,
  // next to the user's material, whose node the user selected.
  void ReferenceAndShow(const WStr& master) {
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\n" +
        L"mine = standardMaterial name:\"Mine\"\n"
        L"mine.diffuseMap = $Crate.material.diffuseMap\n"
        L"user = box name:\"UserBox\" pos:[-50,0,0] material:mine\n"
        L"MatEditor.Open()\n"
        L"layout = sme.CreateView \"Layout\"\n"
        L"detail = sme.CreateView \"Detail\"\n"
        L"own = layout.CreateNode mine [5, 5]\n"
        L"layout.CreateNode $Crate.material [120, -40]\n"
        L"detail.CreateNode $Crate.material [-300, 75]\n"
        L"detail.CreateNode $Crate.material.diffuseMap [40, 260]\n"
        L"own.selected = true\n");
  }
  static WStr Show(const WStr& expr) {
    FPValue v = Run(WStr(L"(") + expr + L") as string");
    return v.GetText();
  }
};

struct OperationCase {
  const char* name;
  const wchar_t* script;
  bool newItems;  // the reference's material and map are other objects afterwards
};

class SlateEditorAcrossOperations : public SlateEditorScriptTest,
                                    public ::testing::WithParamInterface<OperationCase> {};

TEST_P(SlateEditorAcrossOperations, ViewsShowTheItemsOfNowAtTheirPlacesAndTheWiringHolds) {
  const WStr master = MakeMaster();
  ReferenceAndShow(master);
  Run(L"saved = " + Quoted(FilePath("scene.max")) + L"\nred = $Crate.material\nwood = red.diffuseMap");
  Run(GetParam().script);
  // Looked up again, as an opened scene has views and materials of its
  // own.
  Run(L"layout = sme.GetView 1\ndetail = sme.GetView 2\nmine = $UserBox.material\n"
      L"own = layout.GetNodeByRef mine");

  EXPECT_EQ(Show(L"$Crate.material.name"), WStr(L"Red"));
  EXPECT_EQ(Show(L"red == $Crate.material or wood == $Crate.material.diffuseMap"),
            WStr(GetParam().newItems ? L"false" : L"true"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef $Crate.material).position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).position"), WStr(L"[40,260]"));
  // The user's node and selection stay; the nodes put back are not
  // selected, as they were not.
  EXPECT_EQ(Show(L"own.position == [5,5] and own.selected and own.reference == mine"), WStr(L"true"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef $Crate.material).selected"), WStr(L"false"));
  // The user's material uses the map the reference has now.
  EXPECT_EQ(Show(L"mine.diffuseMap == $Crate.material.diffuseMap"), WStr(L"true"));
  EXPECT_EQ(Count(kHolderName), 0);
  EXPECT_EQ(GetSlateHolderNode(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SlateEditorAcrossOperations,
    ::testing::Values(
        OperationCase{"Reload", L"ref.Reload()", true},
        OperationCase{"ReloadVantorel", L"Vantorel.ReloadVantorel #(1)", true},
        OperationCase{"UnloadThenReload", L"ref.Unload()\nref.Reload()", true},
        // A save keeps the content as it is (the views are left alone).
        OperationCase{"Save", L"saveMaxFile saved", false},
        OperationCase{"SaveThenReload", L"saveMaxFile saved\nref.Reload()", true},
        // The file holds the reference's content and the views.
        OperationCase{"SaveAndReopen", L"ref.PersistRef = true\nsaveMaxFile saved\nloadMaxFile saved", true},
        OperationCase{"SaveReopenAndReload",
                      L"ref.PersistRef = true\nsaveMaxFile saved\nloadMaxFile saved\n(Vantorel.GetVantorel 1).Reload()",
                      true}),
    [](const ::testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

// The holder node's creation tells the user's callbacks; one that deletes
// a view there leaves the record to the views as they are after it.
TEST_F(SlateEditorScriptTest, CallbackDeletingAViewAsTheOperationBeginsLeavesTheOtherViewWhole) {
  ReferenceAndShow(MakeMaster());
  Run(L"callbacks.addScript #sceneNodeAdded \"if gone == undefined do (gone = true; sme.DeleteView 1)\" id:#slate\n"
      L"ref.Reload()\n"
      L"callbacks.removeScripts id:#slate\n");
  EXPECT_EQ(Show(L"gone"), WStr(L"true"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"1"));
  EXPECT_EQ(Show(L"layout"), WStr(L"<Deleted interface:SlateView>"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).position"), WStr(L"[40,260]"));
  EXPECT_EQ(Show(L"mine.diffuseMap == $Crate.material.diffuseMap"), WStr(L"true"));
  EXPECT_EQ(Count(kHolderName), 0);
}

// A callback that deletes the holder node as it is made leaves nothing to
// keep the items in: the views are left as they are.
TEST_F(SlateEditorScriptTest, CallbackDeletingTheHolderNodeLeavesTheViewsAlone) {
  ReferenceAndShow(MakeMaster());
  Run(L"callbacks.addScript #sceneNodeAdded "
      L"\"n = callbacks.notificationParam()\nif n.name == \\\"VTSMEHolder\\\" do (delete n; holderDeleted = true)\" "
      L"id:#slate\n"
      L"ref.Reload()\n"
      L"callbacks.removeScripts id:#slate\n");
  EXPECT_EQ(Show(L"holderDeleted"), WStr(L"true"));
  EXPECT_EQ(Count(kHolderName), 0);
  EXPECT_EQ(GetSlateHolderNode(), nullptr);
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"own.selected"), WStr(L"true"));
  EXPECT_EQ(Show(L"$Crate.material.name"), WStr(L"Red"));
}

// A callback run by the reload's merge deletes the first of the two views:
// the later view moves up a place, and its nodes still come back in it,
// at their own places; the deleted view's node is not put anywhere.
TEST_F(SlateEditorScriptTest, CallbackDeletingTheFirstViewDuringTheReloadLeavesTheOtherViewsNodesInIt) {
  ReferenceAndShow(MakeMaster());
  Run(L"callbacks.addScript #filePostMerge \"if gone == undefined do (gone = true; sme.DeleteView 1)\" id:#slate\n"
      L"ref.Reload()\n"
      L"callbacks.removeScripts id:#slate\n");
  EXPECT_EQ(Show(L"gone"), WStr(L"true"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"1"));
  EXPECT_EQ(Show(L"(sme.GetView 1).name"), WStr(L"Detail"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).position"), WStr(L"[40,260]"));
  EXPECT_EQ(Show(L"mine.diffuseMap == $Crate.material.diffuseMap"), WStr(L"true"));
  EXPECT_EQ(Count(kHolderName), 0);
  EXPECT_EQ(GetSlateHolderNode(), nullptr);
}

// The second view is deleted and a new one made in its place while the
// reload runs: the new view is another view, so the deleted one's nodes do
// not land in it; the first view gets its own node back.
TEST_F(SlateEditorScriptTest, ViewMadeInTheDeletedViewsPlaceDuringTheReloadGetsNoneOfItsNodes) {
  ReferenceAndShow(MakeMaster());
  Run(L"callbacks.addScript #filePostMerge "
      L"\"if gone == undefined do (gone = true; sme.DeleteView 2; sme.CreateView \\\"Fresh\\\")\" id:#slate\n"
      L"ref.Reload()\n"
      L"callbacks.removeScripts id:#slate\n");
  EXPECT_EQ(Show(L"gone"), WStr(L"true"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(sme.GetView 2).name"), WStr(L"Fresh"));
  EXPECT_EQ(Show(L"(sme.GetView 2).GetNumNodes()"), WStr(L"0"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef $Crate.material).position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"own.selected and own.position == [5,5]"), WStr(L"true"));
  EXPECT_EQ(Count(kHolderName), 0);
}

// The referenced position controller, which the user's box uses too, is
// shown in a view a callback deletes during the reload: the box still
// ends up with the reference's controller of now, not the stand-in it had
// while the reload ran.
TEST_F(SlateEditorScriptTest, UsersControllerComesBackWhenTheViewShowingItIsDeletedDuringTheReload) {
  const WStr master = MakeMaster();
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\n" +
      L"mine = box name:\"Mine\" pos:[-50,0,0]\n"
      L"mine.controller.position = $Crate.controller.position\n"
      L"MatEditor.Open()\n"
      L"ctl = sme.CreateView \"Controllers\"\n"
      L"ctl.CreateNode $Crate.controller.position [10, 20]\n"
      L"callbacks.addScript #filePostMerge \"if gone == undefined do (gone = true; sme.DeleteView 1)\" id:#slate\n"
      L"ref.Reload()\n"
      L"callbacks.removeScripts id:#slate\n");
  EXPECT_EQ(Show(L"gone"), WStr(L"true"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"0"));
  EXPECT_EQ(Show(L"mine.controller.position == $Crate.controller.position"), WStr(L"true"));
  EXPECT_EQ(Count(kHolderName), 0);
}

// The reference is not persisted: its content stays out of the file, and
// so do the views' nodes of its items, which would otherwise be written as
// copies that an opened file shows in place of the reference's items. In
// the session the views are as they were.
TEST_F(SlateEditorScriptTest, SavingANonPersistedReferenceWritesNoCopiesOfItsItemsForTheViews) {
  ReferenceAndShow(MakeMaster());
  Run(L"saved = " + Quoted(FilePath("scene.max")) +
      L"\nred = $Crate.material\nwood = red.diffuseMap\n"
      L"(detail.GetNodeByRef red).selected = true\n"
      L"saveMaxFile saved\n");
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"2"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"red == $Crate.material and wood == $Crate.material.diffuseMap"), WStr(L"true"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef red).position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef red).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef wood).position"), WStr(L"[40,260]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef red).selected"), WStr(L"true"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef red).selected or (detail.GetNodeByRef wood).selected"), WStr(L"false"));
  EXPECT_EQ(Show(L"own.selected and own.position == [5,5]"), WStr(L"true"));

  // The opened file's views show the user's material and, for the
  // reference, only the items it loaded again: nothing that passes for
  // them.
  Run(L"loadMaxFile saved\n"
      L"shown = 0\nmineShown = 0\nrefShown = 0\n"
      L"for v = 1 to sme.GetNumViews() do (vw = sme.GetView v; for n = 1 to vw.GetNumNodes() do "
      L"(shown = shown + 1; r = (vw.GetNode n).reference; if r == $UserBox.material do mineShown = mineShown + 1; "
      L"if r == $Crate.material or r == $Crate.material.diffuseMap do refShown = refShown + 1))\n");
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"2"));
  EXPECT_EQ(Show(L"$Crate.material.name"), WStr(L"Red"));
  EXPECT_EQ(Show(L"shown"), WStr(L"4"));
  EXPECT_EQ(Show(L"mineShown"), WStr(L"1"));
  EXPECT_EQ(Show(L"refShown"), WStr(L"3"));
  EXPECT_EQ(Show(L"((sme.GetView 1).GetNode 1).position"), WStr(L"[5,5]"));
}

// Saved as merged, the reference's content is written as plain content of
// the file: the views keep their nodes of its items, and the opened file
// shows them on the items it holds.
TEST_F(SlateEditorScriptTest, SavingAsMergedKeepsTheViewsNodesOfTheReferencesItemsInTheFile) {
  ReferenceAndShow(MakeMaster());
  Run(L"saved = " + Quoted(FilePath("scene.max")) +
      L"\nVantorel.SetSaveRefsAsMerged true\nsaveMaxFile saved\nVantorel.SetSaveRefsAsMerged false\n"
      L"loadMaxFile saved\nlayout = sme.GetView 1\ndetail = sme.GetView 2\n");
  EXPECT_EQ(Show(L"$Crate.material.name"), WStr(L"Red"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef $Crate.material).position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).position"), WStr(L"[40,260]"));
}

// A referenced node the user had selected is put back selected.
TEST_F(SlateEditorScriptTest, SelectedReferencedNodeComesBackSelected) {
  ReferenceAndShow(MakeMaster());
  Run(L"(detail.GetNodeByRef $Crate.material).selected = true\nref.Reload()");
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material).selected"), WStr(L"true"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).selected"), WStr(L"false"));
  EXPECT_EQ(Show(L"own.selected"), WStr(L"true"));
}

// The reference is not persisted: its items stay out of the file, but the
// file keeps where the views showed them. The opened scene shows the items
// the reference loads again there, with the selection; they are the
// reference's own, so a later reload carries the nodes along.
TEST_F(SlateEditorScriptTest, OpenedSceneShowsTheReloadedItemsOfANonPersistedReferenceAtTheirPlaces) {
  ReferenceAndShow(MakeMaster());
  Run(L"saved = " + Quoted(FilePath("scene.max")) +
      L"\n(detail.GetNodeByRef $Crate.material).selected = true\n"
      L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved\n"
      L"layout = sme.GetView 1\ndetail = sme.GetView 2\nred = $Crate.material\n");
  EXPECT_EQ(Show(L"layout.name + \" \" + detail.name"), WStr(L"Layout Detail"));
  EXPECT_EQ(Show(L"red.name"), WStr(L"Red"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef red).position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef red).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef red.diffuseMap).position"), WStr(L"[40,260]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef red).selected"), WStr(L"true"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef red).selected or (detail.GetNodeByRef red.diffuseMap).selected"),
            WStr(L"false"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef $UserBox.material).position"), WStr(L"[5,5]"));

  Run(L"(Vantorel.GetVantorel 1).Reload()\n");
  EXPECT_EQ(Show(L"red == $Crate.material"), WStr(L"false"));
  EXPECT_EQ(Show(L"(layout.GetNodeByRef $Crate.material).position"), WStr(L"[120,-40]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).position"), WStr(L"[40,260]"));
  EXPECT_EQ(Show(L"layout.GetNumNodes() + detail.GetNumNodes()"), WStr(L"4"));
  EXPECT_EQ(Count(kHolderName), 0);
}

// The master dropped the material (and its map) after the save: the
// opened views get no nodes for them, and the open reports nothing.
TEST_F(SlateEditorScriptTest, ItemTheMasterDroppedGetsNoNodeAfterTheOpen) {
  const WStr master = MakeMaster();
  ReferenceAndShow(master);
  Run(L"saved = " + Quoted(FilePath("scene.max")) + L"\nmaster = " + Quoted(master) +
      L"\nsaveMaxFile saved\nresetMaxFile #noPrompt\n"
      L"loadMaxFile master\n$Crate.material = undefined\nsaveMaxFile master\nresetMaxFile #noPrompt\n"
      L"loadMaxFile saved\nlayout = sme.GetView 1\ndetail = sme.GetView 2\n");
  EXPECT_EQ(Show(L"$Crate.material"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"1"));
  EXPECT_EQ(Show(L"(layout.GetNode 1).reference == $UserBox.material"), WStr(L"true"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"0"));
}

// A user's code run by the open's reload deletes the first view: the
// second view's nodes still come back in it, now the first, and the
// deleted view's node is put nowhere.
TEST_F(SlateEditorScriptTest, ViewDeletedDuringTheOpensReloadGetsNoNodesBackAndTheOtherViewDoes) {
  ReferenceAndShow(MakeMaster());
  Run(L"saved = " + Quoted(FilePath("scene.max")) +
      L"\nsaveMaxFile saved\nresetMaxFile #noPrompt\n"
      L"callbacks.addScript #filePostMerge \"if gone == undefined do (gone = true; sme.DeleteView 1)\" id:#slate\n"
      L"loadMaxFile saved\n"
      L"callbacks.removeScripts id:#slate\n");
  EXPECT_EQ(Show(L"gone"), WStr(L"true"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"1"));
  Run(L"detail = sme.GetView 1\n");
  EXPECT_EQ(Show(L"detail.name"), WStr(L"Detail"));
  EXPECT_EQ(Show(L"detail.GetNumNodes()"), WStr(L"2"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material).position"), WStr(L"[-300,75]"));
  EXPECT_EQ(Show(L"(detail.GetNodeByRef $Crate.material.diffuseMap).position"), WStr(L"[40,260]"));
}

// A file saved while the views showed none of the reference's items, as
// every file of an earlier version of the plug-in: the open loads the
// reference and leaves the views as saved.
TEST_F(SlateEditorScriptTest, FileWithoutKeptNodesOpensWithTheViewsAsSaved) {
  const WStr master = MakeMaster();
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\n" +
      L"mine = standardMaterial name:\"Mine\"\nuser = box name:\"UserBox\" material:mine\n"
      L"MatEditor.Open()\nlayout = sme.CreateView \"Layout\"\n(layout.CreateNode mine [5, 5]).selected = true\n"
      L"saved = " +
      Quoted(FilePath("scene.max")) +
      L"\nsaveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved\nlayout = sme.GetView 1\n");
  EXPECT_EQ(Show(L"$Crate.material.name"), WStr(L"Red"));
  EXPECT_EQ(Show(L"sme.GetNumViews()"), WStr(L"1"));
  EXPECT_EQ(Show(L"layout.GetNumNodes()"), WStr(L"1"));
  EXPECT_EQ(Show(L"(layout.GetNode 1).reference == $UserBox.material"), WStr(L"true"));
  EXPECT_EQ(Show(L"(layout.GetNode 1).position"), WStr(L"[5,5]"));
}

}  // namespace
