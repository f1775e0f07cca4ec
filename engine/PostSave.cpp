#include "engine/PostSave.h"

#include <chrono>

#include "Interface.h"
#include "MaxScript.h"
#include "core/ErrorReport.h"
#include "core/KeepAlive.h"
#include "core/OperationState.h"
#include "core/Settings.h"
#include "core/WaitCursor.h"
#include "engine/HelperSnapshot.h"
#include "engine/HelperWatch.h"
#include "engine/OperationGuard.h"
#include "engine/RenderProxySwap.h"
#include "engine/SceneSaveState.h"
#include "engine/SlateEditorState.h"
#include "engine/VantorelHelper.h"
#include "engine/WrittenNames.h"
#include "refanim/RecordPostSave.h"
#include "model/RefNode.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void PrintTime(const MCHAR* format, double seconds) {
  WStr text;
  text.printf(format, seconds);
  ListenerPrint(text);
}

}  // namespace

// A record's restore may call out (a placeholder goes): a helper deleted
// meanwhile has nothing left to restore. Such a record is held while it
// restores, as a handler may drop it; one that calls nothing needs no hold,
// and the helper is looked up again only after something called out.
void RestoreAfterSave(VantorelHelper* helper) {
  if (!helper) return;
  const HelperWatch watch(helper);
  const int count = helper->RefNodes().Count();
  try {
    // One hold moves from record to record that calls out.
    KeepAlive hold;
    bool calledOut = true;
    for (int i = 0; i < count; ++i) {
      if (calledOut) watch.Check();
      RefNode* record = helper->GetRefNode(i);
      if (!record) {
        calledOut = false;
        continue;
      }
      // Holding a record lets go of the one held before, which may delete
      // it: the helper is looked up again after that too.
      calledOut = record->RestoreAfterSaveCallsOut();
      if (calledOut) hold.MoveTo(record);
      record->RestoreAfterSave();
    }
  } catch (const HelperGoneError&) {
  }
}

void RestoreWorkbenchSelection() {
  SceneSaveState& s = GetSceneSaveState();
  if (s.workbenchSelection.empty()) return;
  INodeTab nodes;
  // A node an undo record keeps after its deletion has no parent.
  for (AnimHandle handle : s.workbenchSelection)
    if (auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)); node && node->GetParentNode())
      nodes.Append(node);
  s.workbenchSelection.clear();
  if (nodes.Count() > 0) GetCOREInterface()->SelectNodeTab(nodes, TRUE, FALSE);
}

void RegisterPostSaveHandler() { RegisterNotification(&PostSave, nullptr, NOTIFY_FILE_POST_SAVE); }

namespace {

// The records' own parts go back last, on every way out of the post-save,
// as their own handlers did when each registered during the save.
struct RecordPostSavesAtEnd {
  RecordPostSavesAtEnd() = default;
  RecordPostSavesAtEnd(const RecordPostSavesAtEnd&) = delete;
  RecordPostSavesAtEnd& operator=(const RecordPostSavesAtEnd&) = delete;
  ~RecordPostSavesAtEnd() { RunRecordPostSaves(); }
};

}  // namespace

void PostSave(void* /*param*/, NotifyInfo* /*info*/) {
  const RecordPostSavesAtEnd recordsLast;
  if (IsOwnSaveRunning()) {
    // A reference's nodes were just written to a file.
    WrittenNamesCapture::TakeNow();
    return;
  }
  SceneSaveState& s = GetSceneSaveState();
  // A save of a scene that has had no helper since it was opened, reset or
  // made new: the pre-save was not registered, nothing was prepared.
  if (!s.preSaveSeen) return;
  s.preSaveSeen = false;
  const OperationGuard guard;
  VantorelHelper::StartPersistRefReads();
  // The editor's nodes first: they need nothing of the scene's restore,
  // and a failure there must not keep them out of their views.
  PutSlateNodesBackAfterSave();
  int step = -1;
  // The lists' empty entries next, whatever became of the helpers since.
  try {
    PutBackTakenOutExclEntries(s);
  } catch (const MAXException& e) {
    ShowErrorReport(WStr(L"Error Saving Reference in PostSave"), step, &e);
  } catch (...) {
    ShowErrorReport(WStr(L"Unknown Error Saving Reference in PostSave"), step, nullptr);
  }
  const bool timing = GetPrintTimes() != 0;
  if (timing) PrintTime(L"\nVT Save Time: %f", SecondsSince(s.saveStart));
  const Clock::time_point start = Clock::now();
  if (GetAllHelpers().Count() == 0 && !s.HasLeftovers() && !s.holderNode && !s.holdingRoot) {
    SetOperationPhase(VT_PHASE_NONE);
    RestoreWorkbenchSelection();
    return;
  }
  Interface* ip = GetCOREInterface();
  const BOOL merged = s.saveAsMerged;
  ShowWaitCursor();
  SetOperationPhase(VT_PHASE_POSTSAVE);
  s.planned = false;
  try {
    // Every entry is tried; the cleanup below runs whatever failed.
    try {
      RestoreSceneSaveTables(step);
      if (!merged) {
        ForEachLiveHelper(GetAllHelpers(), [](VantorelHelper* helper) { RestoreAfterSave(helper); });
      }
      step = VT_STEP_POSTSAVE_RESTORE;
    } catch (...) {
      ReleaseTemporarySaveEntry();
      ip->SetSaveRequiredFlag(FALSE);
      throw;
    }
    // The scene is back: deleting the save's own temporary nodes changes
    // no reference's node, so what a user's callback of that deletion
    // changes in a referenced node is the user's edit, as outside the save.
    SetOperationPhase(VT_PHASE_NONE);
    ReleaseTemporarySaveEntry();
    ip->SetSaveRequiredFlag(FALSE);
    if (timing) PrintTime(L"\nVT PostSave Time: %f\n", SecondsSince(start));
    if (merged) {
      s.saveAsMerged = FALSE;
      ForEachLiveHelper(GetAllHelpers(), [](VantorelHelper* helper) {
        if (NeedsProxySwap(helper)) helper->Reload();
      });
    }
  } catch (const MAXException& e) {
    s.saveAsMerged = FALSE;
    ShowErrorReport(WStr(L"Error Saving Reference in PostSave"), step, &e);
    SetOperationPhase(VT_PHASE_NONE);
  } catch (...) {
    s.saveAsMerged = FALSE;
    ShowErrorReport(WStr(L"Unknown Error Saving Reference in PostSave"), step, nullptr);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // The scene is back, also after a failure: what a user's handler of the
  // write's start did to a lightened node is made on its own parts, as the
  // user's edit.
  try {
    ApplyWriteHandlerEdits();
  } catch (const MAXException& e) {
    ShowErrorReport(WStr(L"Error Saving Reference in PostSave"), step, &e);
  } catch (...) {
    ShowErrorReport(WStr(L"Unknown Error Saving Reference in PostSave"), step, nullptr);
  }
  // Also after a failure: the save is over either way, and the selection
  // the pre-save took away is the user's.
  RestoreWorkbenchSelection();
  ShowArrowCursor();
}
