// The plug-in's handler of the host's pre-save notification. A reference
// that is not persisted must not put its content into the saved file: the
// handler moves the referenced node trees under the root of a hidden
// temporary XRef scene entry (whose tree the host does not write), turns
// referenced nodes that something outside the reference needs into light
// shells, unlinks the user's nodes from referenced parents, and notes every
// change in the save tables (SceneSaveState.h) for the post-save handler.
// In save-as-merged mode the helpers leave the file instead and the
// references are written as plain content.
#pragma once

#include "INode.h"
#include "Notify.h"

// Last-operation steps of the pre-save (string-table ids).
constexpr int VT_STEP_PRESAVE_CLEANED = 99;
constexpr int VT_STEP_PRESAVE_REMEMBERED = 100;
constexpr int VT_STEP_PRESAVE_LINKING = 101;
constexpr int VT_STEP_PRESAVE_LOCDEP_COLLECT = 102;
constexpr int VT_STEP_PRESAVE_LIGHTING = 103;

// Handler of the host's start of a save's write (NOTIFY_FILE_SAVE_WRITING),
// which comes after every handler of the pre-save notification: a user's
// pre-save callback (renaming to conventions, moving or deleting nodes)
// runs before the scene is prepared, so its edits of referenced nodes are
// the user's, remembered by the records and kept by the file. The call
// parameter is the path being saved.
void PreSave(void* param, NotifyInfo* info);
// Keeps the node selection and empties the Animation Workbench's track set
// while its window is open.
void PrepareWorkbenchForSave();
// TRUE when the node's transform controller may be swapped and the node is
// not a bone.
int HasReplaceableTransform(INode* node);
