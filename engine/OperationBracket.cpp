/*
 * Keeps one shared bracket state and uses it to save host state when an operation opens and put it
 * back when it closes. PreProcess turns off the macro recorder, may switch to the create panel,
 * parks material editor slots and notes selection set membership on node records, then broadcasts
 * the begin. PostProcess broadcasts the end and then undoes each of these in its own guarded step.
 * Material editor slots that show referenced materials are held on a temporary holder node, and a
 * substitute material is shown in their place meanwhile. A snapshot of the selection set names,
 * compared on each change notification, finds a set the user deleted.
 */
#include "engine/OperationBracket.h"

#include "CreateInstance.h"
#include "Interface.h"
#include "Mtl.h"
#include "NamedSelSets.h"
#include "NotifyCodes.h"
#include "SuperClassIds.h"
#include "core/ErrorReport.h"
#include "core/FreedUsersChildren.h"
#include "core/OperationState.h"
#include "core/RefHolder.h"
#include "core/StringTabUtils.h"
#include "core/VantorelNotifyCodes.h"
#include "core/WindowUtils.h"
#include "engine/SlateEditorState.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr const MCHAR* kHolderNodeName = L"VTCMEHolder";
constexpr Class_ID kStandardMaterialClassID(2, 0);

// The single state that every function here reads and writes through B(); it is created on first
// use.
struct BracketState {
  int inOperation = 0;
  BOOL macroRecorderWasOn = FALSE;
  int taskMode = TASK_MODE_CREATE;
  INode* holderNode = nullptr;
  // This starts at 1, so OnSelectionSetsChanged acts on notifications even before any operation
  // has run.
  int selectionSetsRestored = 1;
  StringTab setNameSnapshot;

  // The snapshot holds WStr objects allocated with new in SnapshotSelectionSetNames; they are
  // handed to ClearStringTab here.
  ~BracketState() { ClearStringTab(setNameSnapshot); }
};

BracketState& B() {
  static BracketState state;
  return state;
}

INamedSelectionSetManager* SelectionSets() {
  return static_cast<INamedSelectionSetManager*>(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE));
}

// The node record notes the sets its node belongs to, so that its
// re-created node joins them again when the operation ends.
void NoteSetMembership(RefNode* record, int setIndex) { record->AddSelectionSet(setIndex); }
void ReportSetDeleted(RefNode* record, int setIndex) { record->OnSelectionSetDeleted(setIndex); }

void ReportFailure(const MCHAR* text, const MAXException* exception) { ShowErrorReport(WStr(text), -1, exception); }

// The bracket's begin and end are sent with the phase the bracket found:
// before the operation's work starts and after it ended, what a listener
// (a user's callback) does to a referenced node is the user's edit, and the
// records take it as such.
void BroadcastAtPhase(int code, int phase) {
  // The phase given is the one the caller saved before setting its own, so listeners hear the
  // phase from outside the bracket.
  const OperationPhaseScope outer(phase);
  BroadcastNotification(code, nullptr);
}

}  // namespace

BOOL IsInOperation() { return B().inOperation ? TRUE : FALSE; }
void SetInOperation(BOOL on) { B().inOperation = on ? 1 : 0; }

void AbandonOperation() {
  B().inOperation = 0;
  B().holderNode = nullptr;
  ForgetSlateEditorState();
  ForgetFreedUsersChildren();
}
INode* GetParkedMaterialHolderNode() { return B().holderNode; }

// ------------------------------------------------------------ bracket

void PreProcess() {
  BracketState& b = B();
  // The caller's phase is put back after the try block, so it is restored even when a step throws.
  const int savedPhase = GetOperationPhase();
  SetOperationPhase(VT_PHASE_PREPROCESS);
  b.inOperation = 1;
  try {
    Interface7* ip = GetCOREInterface7();
    MacroRecorder* recorder = ip->GetMacroRecorder();
    // A missing recorder counts as off, so PostProcess never turns on a recorder it did not find
    // turned on.
    b.macroRecorderWasOn = recorder && recorder->Enabled();
    if (b.macroRecorderWasOn) recorder->Disable();

    b.taskMode = ip->GetCommandPanelTaskMode();
    if (b.taskMode != TASK_MODE_CREATE) {
      BaseObject* edited = ip->GetCurEditObject();
      // The panel is left as it is only while a helper is being edited; the mode found is kept in
      // taskMode for PostProcess.
      if (!edited || edited->ClassID() != VANTORELHELPER_CLASS_ID) ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    }
    ParkMaterialEditorSlots();
    RecordSlateEditorState();
    CollectSelectionSetMembership();
    CloseParticleViewWindows();
    BroadcastAtPhase(NOTIFY_VT_OPERATION_BEGIN, savedPhase);
    // The serial moves on only after the begin listeners have heard the broadcast, and not at all
    // if an earlier step throws.
    AdvanceOperationSerial();
  } catch (const MAXException& e) {
    // After a failure, inOperation stays 1, so the caller's PostProcess still pairs with this
    // call.
    ReportFailure(L"Error In PreProcess", &e);
  } catch (...) {
    ReportFailure(L"Error In PreProcess", nullptr);
  }
  SetOperationPhase(savedPhase);
}

void PostProcess() {
  BracketState& b = B();
  const int savedPhase = GetOperationPhase();
  SetOperationPhase(VT_PHASE_POSTPROCESS);
  // What the load did not link back stays where it is.
  ForgetFreedUsersChildren();
  // Each step runs even when an earlier one failed: a step left undone
  // would leave the macro recorder off or the selection sets unrestored
  // for good. The first failure is reported.
  bool reported = false;
  // The reported flag is shared by every step, so only the first failure shows a report.
  auto step = [&](auto&& work) {
    try {
      work();
    } catch (const MAXException& e) {
      if (!reported) ReportFailure(L"Error In PostProcess", &e);
      reported = true;
    } catch (...) {
      if (!reported) ReportFailure(L"Error In PostProcess", nullptr);
      reported = true;
    }
  };
  Interface7* ip = GetCOREInterface7();
  step([&] { BroadcastAtPhase(NOTIFY_VT_OPERATION_END, savedPhase); });
  step([&] {
    MacroRecorder* recorder = ip->GetMacroRecorder();
    if (b.macroRecorderWasOn && recorder) recorder->Enable();
  });
  step([&] {
    if (b.taskMode != TASK_MODE_CREATE) ip->SetCommandPanelTaskMode(b.taskMode);
  });
  step([] { RestoreMaterialEditorSlots(); });
  step([] { RestoreSlateEditorState(); });
  step([] { RestoreSelectionSetsAfterOperation(); });
  step([&] { ip->SetSaveRequiredFlag(TRUE); });
  // The flag is cleared only after every restore step has run, failed or not.
  b.inOperation = 0;
  SetOperationPhase(savedPhase);
}

// ------------------------------------------------------------ material editor

void ParkMaterialEditorSlots() {
  BracketState& b = B();
  Interface* ip = GetCOREInterface();
  // With the editor closed, nothing is parked and holderNode is left unchanged.
  if (!ip->IsMtlDlgShowing()) return;
  RefHolder* holder = nullptr;
  MtlBase* substitute = nullptr;
  bool substituteTried = false;
  for (int i = 0; i < NUM_MEDIT_SLOTS; ++i) {
    MtlBase* material = ip->GetMtlSlot(i);
    if (!material) continue;
    Tab<RefAnim*> records;
    GetRefAnimsOfAnim(material, records);
    if (records.Count() == 0) continue;
    // The holder is created only when a parked slot is found, and slot i's material goes to
    // reference i.
    if (!holder) holder = new RefHolder(NUM_MEDIT_SLOTS);
    holder->ReplaceReference(i, material, FALSE);
    // One substitute is created, at the first parked slot, and shown in every parked slot. If
    // creating it fails, those slots keep showing their own material.
    if (!substituteTried) {
      substituteTried = true;
      substitute = static_cast<MtlBase*>(CreateInstance(MATERIAL_CLASS_ID, kStandardMaterialClassID));
    }
    if (substitute) ip->PutMtlToMtlEditor(substitute, i);
  }
  if (holder) b.holderNode = ip->CreateObjectNode(holder, kHolderNodeName);
}

void RestoreMaterialEditorSlots() {
  BracketState& b = B();
  if (!b.holderNode) return;
  INode* node = b.holderNode;
  // The field is cleared before any work, so a second call finds nothing to do.
  b.holderNode = nullptr;
  Interface* ip = GetCOREInterface();
  auto* holder = dynamic_cast<RefHolder*>(node->GetObjectRef());
  // Only a holder with one reference per slot is read back. Otherwise the node is deleted and the
  // slots are left as the operation left them.
  if (holder && holder->ClassID() == REFHOLDER_CLASS_ID && holder->NumRefs() == NUM_MEDIT_SLOTS) {
    for (int i = 0; i < NUM_MEDIT_SLOTS; ++i) {
      ReferenceTarget* target = holder->GetReference(i);
      if (!target) continue;
      SClass_ID sc = target->SuperClassID();
      if (sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID) ip->PutMtlToMtlEditor(static_cast<MtlBase*>(target), i);
    }
  }
  ip->DeleteNode(node, FALSE, FALSE);
}

// ------------------------------------------------------------ selection sets

void CollectSelectionSetMembership() {
  INamedSelectionSetManager* sets = SelectionSets();
  if (!sets) return;
  const int count = sets->GetNumNamedSelSets();
  for (int i = 0; i < count; ++i) {
    const int members = sets->GetNamedSelSetItemCount(i);
    for (int j = 0; j < members; ++j) {
      if (RefNode* record = GetRefNodeFromAnim(sets->GetNamedSelSetItem(i, j))) NoteSetMembership(record, i);
    }
  }
  // The store is reset after each record has noted its sets.
  ResetSelectionSetStore();
}

void RestoreSelectionSetsAfterOperation() {
  // The sets fire their change notifications while they are rewritten;
  // those are the operation's, not the user's.
  BracketState& b = B();
  // While this is 0, OnSelectionSetsChanged ignores the notifications the rewrite fires. A throw
  // sets it back before rethrowing, so later edits are still followed.
  b.selectionSetsRestored = 0;
  try {
    RestoreSelectionSetMembers();
  } catch (...) {
    b.selectionSetsRestored = 1;
    throw;
  }
  b.selectionSetsRestored = 1;
}

BOOL AreSelectionSetsRestored() { return B().selectionSetsRestored ? TRUE : FALSE; }

void SnapshotSelectionSetNames() {
  BracketState& b = B();
  ClearStringTab(b.setNameSnapshot);
  INamedSelectionSetManager* sets = SelectionSets();
  if (!sets) return;
  const int count = sets->GetNumNamedSelSets();
  for (int i = 0; i < count; ++i) b.setNameSnapshot.Append(new WStr(sets->GetNamedSelSetName(i)));
}

int FindDeletedSelectionSet() {
  BracketState& b = B();
  INamedSelectionSetManager* sets = SelectionSets();
  if (!sets) return -1;
  const int count = sets->GetNumNamedSelSets();
  // Example: with snapshot A,B,C and sets A,C, index 1 no longer matches and 1 is returned. With
  // sets A,B, every name matches and 2 (the count) is returned.
  if (count >= b.setNameSnapshot.Count()) return -1;
  for (int i = 0; i < count; ++i) {
    const WStr* old = b.setNameSnapshot[i];
    if (!old || *old != WStr(sets->GetNamedSelSetName(i))) return i;
  }
  return count;
}

void OnSelectionSetsChanged(void* /*param*/, NotifyInfo* /*info*/) {
  BracketState& b = B();
  // Notifications that arrive during a restore leave the snapshot as it was.
  if (!b.selectionSetsRestored || !SelectionSets()) return;
  const int deleted = FindDeletedSelectionSet();
  if (deleted >= 0) {
    for (VantorelHelper* helper : GetAllHelpers())
      ForEachRecord(helper->RefNodes(), [&](RefNode* record) { ReportSetDeleted(record, deleted); });
  }
  // The snapshot is renewed after every change, so the next comparison sees only the next
  // deletion.
  SnapshotSelectionSetNames();
}

// After a scene opens, the snapshot is taken from the opened scene's sets.
void OnPostOpenSnapshotSelectionSets(void* /*param*/, NotifyInfo* /*info*/) { SnapshotSelectionSetNames(); }
