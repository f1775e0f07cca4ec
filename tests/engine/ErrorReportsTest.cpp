// The reference error report and the duplicated-names warning and listing,
// as a user sees them (recorded dialogs and boxes).
#include <gtest/gtest.h>

#include "MaxScript.h"
#include "UIRecorder.h"
#include "core/OperationState.h"
#include "core/Settings.h"
#include "engine/DuplicatedNames.h"
#include "engine/ErrorReports.h"
#include "engine/OperationBracket.h"
#include "resources/DuplicatedNamesDialog.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Each test builds its helpers and box nodes on the shared model scene and checks the user-facing
// output through the recorded dialogs and boxes.
class ErrorReportsTest : public modeltest::SceneFixture {
 protected:
  // A helper named Ref01 with the given table sizes (records of box nodes,
  // layers without a layer, deleted names, renames).
  VantorelHelper* MakeSizedHelper(int nodes, int layers, int deleted, int renamed) {
    // The name Ref01 is what the report's summary line shows as its Name.
    VantorelHelper* helper = MakeHelper(L"Ref01");
    // Node records are named Box0, Box1 and so on, one box node per record.
    for (int i = 0; i < nodes; ++i) {
      WStr name;
      name.printf(L"Box%d", i);
      helper->CreateRefNode(MakeBoxNode(name.data()));
    }
    for (int i = 0; i < layers; ++i) helper->RefLayers().Append(new RefLayer);
    for (int i = 0; i < deleted; ++i) helper->NodesToDelete().Append(new WStr(L"Gone"));
    for (int i = 0; i < renamed; ++i) helper->RenamedLayers().Append(new RenamedLayer);
    return helper;
  }
  // The scan runs from the newest event backwards, so when a dialog id was shown twice the latest
  // one is returned; nullptr means none was recorded.
  static const host::UIEvent* LastDialog(int id) {
    const auto& events = host::RecordedUIEvents();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == host::UIEventKind::Dialog && it->id == id) return &*it;
    return nullptr;
  }
};

TEST_F(ErrorReportsTest, ReportShowsMessageSummaryStepAndException) {
  // Sizes 2, 1, 0, 1 show up in the expected text as RefNodes: 2, RefLayers: 1, NodesToDelete: 0
  // and RenamedLayers: 1; RefMaterials stays 0.
  VantorelHelper* helper = MakeSizedHelper(2, 1, 0, 1);
  SetOperationPhase(VT_PHASE_LOAD);
  MAXException cause(WStr(L"The file is damaged."), 0);
  host::ClearUIRecorder();
  // The report ends the operation phase, so the load phase set above is back to none afterwards.
  ReportReferenceError(helper, L"Error Loading Reference", FALSE, FALSE, 82, &cause);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  const host::UIEvent* dialog = LastDialog(132);
  ASSERT_NE(dialog, nullptr);
  // In the dialog the summary lines are joined with \r\n and a blank line separates them from the
  // cause's message, while the plain summary uses \n.
  EXPECT_EQ(dialog->text,
            WStr(L"Error Loading Reference\r\nName: Ref01\r\nRefNodes: 2, RefMaterials: 0, RefLayers: 1\r\n"
                 L"NodesToDelete: 0, RenamedLayers: 1\r\nLastOperation: Merged\r\n\r\nThe file is damaged."));
}

// Even when nothing is shown, the report still unloads the helper and closes the open operation
// bracket.
TEST_F(ErrorReportsTest, QuietReportShowsNothingButStillUnloadsAndClosesTheBracket) {
  VantorelHelper* helper = MakeSizedHelper(0, 0, 3, 0);
  helper->SetLoaded(TRUE);
  PreProcess();
  ASSERT_TRUE(IsInOperation());
  GetCOREInterface()->SetQuietMode(TRUE);
  host::ClearUIRecorder();
  ReportReferenceError(helper, L"Error Unloading Reference", TRUE, TRUE, -1, nullptr);
  EXPECT_TRUE(host::RecordedUIEvents().empty());
  EXPECT_FALSE(helper->IsLoaded());
  EXPECT_FALSE(IsInOperation());
}

TEST_F(ErrorReportsTest, SummaryOfAHelperWithoutNodeHasAnEmptyName) {
  // This helper is made outside the fixture and has no scene node, so its name is empty and the
  // test frees it with DeleteMe.
  auto* helper = new VantorelHelper(FALSE);
  EXPECT_EQ(GetHelperSummary(helper),
            WStr(L"Name: \nRefNodes: 0, RefMaterials: 0, RefLayers: 0\nNodesToDelete: 0, RenamedLayers: 0"));
  helper->DeleteMe();
}

// In the list A, B, C, B, A, A, D, B first repeats at index 3 and A at index 4, giving
// "B\r\nA\r\n". A's third copy adds nothing, and a list with no repeats gives empty text.
TEST_F(ErrorReportsTest, DuplicatedNamesComeOnceInTheOrderTheyFirstRepeat) {
  INodeTab nodes;
  for (const MCHAR* name : {L"A", L"B", L"C", L"B", L"A", L"A", L"D"}) nodes.Append(MakeBoxNode(name));
  EXPECT_EQ(GetDuplicatedNamesText(nodes), WStr(L"B\r\nA\r\n"));
  INodeTab unique;
  unique.Append(nodes[0]);
  unique.Append(nodes[1]);
  EXPECT_EQ(GetDuplicatedNamesText(unique), WStr());
}

TEST_F(ErrorReportsTest, WarningAfterALoadOffersTheCheckBoxAndATickStopsLaterWarnings) {
  VantorelHelper* helper = MakeHelper(L"House");
  INodeTab nodes;
  for (const MCHAR* name : {L"Wall", L"Wall"}) nodes.Append(MakeBoxNode(name));
  ASSERT_TRUE(GetShowDuplicatedNamesWarning());

  host::ClearUIRecorder();
  // The first warning leaves the setting on; the beep is the first recorded event, before the
  // dialog.
  WarnDuplicatedNames(helper, nodes);
  const host::UIEvent* dialog = LastDialog(IDD_DUPLICATED_NAMES);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title, WStr(L"Duplicated Names Warning - House"));
  EXPECT_NE(dialog->text.str().find(L"[ ] Dont show this message again."), std::wstring::npos);
  EXPECT_NE(dialog->text.str().find(L"Wall\r\n"), std::wstring::npos);
  EXPECT_EQ(host::RecordedUIEvents().front().kind, host::UIEventKind::Beep);
  EXPECT_TRUE(GetShowDuplicatedNamesWarning());

  // The queued tick applies to the next dialog, so this second warning turns the setting off.
  host::QueueDialogCheck(IDC_DUPLICATED_NAMES_DONT_SHOW);
  WarnDuplicatedNames(helper, nodes);
  EXPECT_FALSE(GetShowDuplicatedNamesWarning());
}

// The listing on demand, from a script through the helper's interface.
TEST_F(ErrorReportsTest, ListingOnDemandHidesTheCheckBoxOrSaysThereAreNone) {
  VantorelHelper* helper = MakeHelper(L"House");
  helper->CreateRefNode(MakeBoxNode(L"Wall"));
  helper->CreateRefNode(MakeBoxNode(L"Door"));
  host::ClearUIRecorder();
  ASSERT_TRUE(ExecuteMAXScriptScript(L"$House.VantorelHelper.ShowDupNames()", MAXScript::ScriptSource::NonEmbedded,
                                     FALSE, nullptr, FALSE))
      << host::ListenerText().ToUTF8();
  // With no duplicates, the only recorded event is a single message box, not the listing dialog.
  ASSERT_EQ(host::RecordedUIEvents().size(), 1u);
  EXPECT_EQ(host::RecordedUIEvents()[0].kind, host::UIEventKind::MessageBox);
  EXPECT_EQ(host::RecordedUIEvents()[0].text, WStr(L"There are no duplicated names in this reference."));
  EXPECT_EQ(host::RecordedUIEvents()[0].title, WStr(L"Duplicated Names"));

  // A second Wall record makes one duplicated name.
  helper->CreateRefNode(MakeBoxNode(L"Wall"));
  host::ClearUIRecorder();
  // Even in quiet mode, and a click on the hidden box changes nothing.
  GetCOREInterface()->SetQuietMode(TRUE);
  // The listing hides the check box, so this queued tick leaves the warning setting on.
  host::QueueDialogCheck(IDC_DUPLICATED_NAMES_DONT_SHOW);
  ASSERT_TRUE(ExecuteMAXScriptScript(L"$House.VantorelHelper.ShowDupNames()", MAXScript::ScriptSource::NonEmbedded,
                                     FALSE, nullptr, FALSE));
  const host::UIEvent* dialog = LastDialog(IDD_DUPLICATED_NAMES);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->text.str().find(L"Dont show"), std::wstring::npos);
  EXPECT_NE(dialog->text.str().find(L"Wall\r\n"), std::wstring::npos);
  EXPECT_TRUE(GetShowDuplicatedNamesWarning());
}

}  // namespace
