// The plug-in's handler of the host's post-save notification: the file is
// written, and the scene goes back to exactly what it was before the
// pre-save handler prepared it (the save tables, put back in order), the
// temporary holder node and XRef entry go, and the host is told that the
// scene needs no save. In save-as-merged mode references switch back to
// their viewport proxies.
#pragma once

#include "Notify.h"

class VantorelHelper;

// Last-operation step of the post-save (string-table id).
constexpr int VT_STEP_POSTSAVE_RESTORE = 106;

// Host notification 14.
void PostSave(void* param, NotifyInfo* info);
// Registers PostSave for the plug-in's lifetime, before any user's script
// can register a handler: the host calls the handlers of one notification
// in registration order, and a user's post-save callback must find the
// scene put back (the referenced content in its place, out of the save's
// temporary entry) and the save over, so that its edits are the user's.
// With the engine's table, registered anew by the first helper of each
// scene, a callback added before the scene was opened would run first.
// Without helpers PostSave only ends the save phase.
void RegisterPostSaveHandler();
// Each present RefNode of the helper undoes what remembering its overrides
// did (after a save or a duplication).
void RestoreAfterSave(VantorelHelper* helper);
// Selects again the nodes kept by PrepareWorkbenchForSave.
void RestoreWorkbenchSelection();
