// The one decision each helper built by the scene loader takes after its
// scene file is open: load, reload, unload or wait, by its "Persist in
// scene", Overlay and reload-type settings and by its file's existence and
// last-write time. A persisted reference whose file cannot be found keeps
// the content the scene file holds, and the user is told so.
#pragma once

#include "Notify.h"

class VantorelHelper;

// One-shot handler of host notifications 10 and 267: takes the waiting
// helpers and decides for each (inside one operation bracket unless an
// operation is running).
void OnPostOpenReload(void* param, NotifyInfo* info);
// The decision for one helper: the result of the action taken, 1 when
// nothing was done, 0 without a parameter block.
int ReloadOnOpen(VantorelHelper* helper);

// The file, and an unload of the reference made before, hold the user's
// children of referenced nodes at the scene's root in their parent's terms
// for the load to link them back: they stand freed until it does (a user's
// callback that links one meanwhile gets it where it stood below its
// parent). Only records that keep such children look at them.
void NoteChildrenFreedBeforeLoad(VantorelHelper* helper);

// TRUE with Overlay off. With Overlay on, FALSE while another reference's
// file is being merged, else TRUE exactly when the helper's node hangs
// under the main scene's root.
int IsOverlayLoadAllowed(VantorelHelper* helper);
