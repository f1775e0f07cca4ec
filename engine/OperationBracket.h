// The bracket around every user operation that merges, unloads, reloads,
// dismisses or resets references. PreProcess opens it, PostProcess closes
// it. Between them the plug-in deletes and re-creates nodes and materials
// in bulk; the bracket keeps the host's material editor slots and the
// user's named selection sets from losing what the operation replaces,
// keeps the macro recorder quiet, forces the create panel unless a
// reference helper is being edited, and tells the rest of the plug-in that
// an operation begins (broadcast, then a new operation serial) and ends.
// Both broadcasts carry the phase the bracket found, not its own: no work
// of the operation runs while they are heard.
//
// Calling rule: open the bracket only while no operation is open
// (IsInOperation() FALSE) and close it after the work, also after a
// failure (the error report closes it when asked); a nested operation runs
// inside the outer bracket.
#pragma once

#include "INode.h"
#include "Notify.h"
#include "model/SelectionSetStore.h"

BOOL IsInOperation();
void SetInOperation(BOOL on);
// Scene pre-open, reset and new end a bracket a failure left open: the flag
// is cleared and the parked-material holder node (which goes with the
// scene) is forgotten.
void AbandonOperation();

// A failure shows "Error In PreProcess" / "Error In PostProcess" and
// returns normally. A failed PreProcess gives the caller its phase back
// (the flag stays set, so the caller's PostProcess still pairs); a failed
// step of PostProcess does not stop the later ones, and the flag and the
// phase are always put back.
void PreProcess();
void PostProcess();

void ParkMaterialEditorSlots();
void RestoreMaterialEditorSlots();
// The node that holds the parked materials, or null.
INode* GetParkedMaterialHolderNode();

// Each named selection set member that has a node record notes the set on
// its record; then the store (SelectionSetStore.h) is reset.
void CollectSelectionSetMembership();
// Writes the store into the sets; the sets' notifications meanwhile are
// not taken for the user's edits.
void RestoreSelectionSetsAfterOperation();
BOOL AreSelectionSetsRestored();

void SnapshotSelectionSetNames();
// The index of the set deleted since the last snapshot: the first index
// whose name changed, else the snapshot's last; -1 when no set is missing.
int FindDeletedSelectionSet();
// Host notifications 184, 185, 188: a deleted set's index is reported to
// every node record; the name snapshot is renewed.
void OnSelectionSetsChanged(void* param, NotifyInfo* info);
void OnPostOpenSnapshotSelectionSets(void* param, NotifyInfo* info);
