// The Biped's Animation Workbench: a top-level window titled "Animation
// Workbench" that shows the tracks of the selected nodes. What it shows is
// a Track View selection set, "MZWB_Track_Set", of the Track View's
// selection set manager (scripts: TrackViewNodes.selection_set_manager.
// MZWB_Track_Set): its sub-anims are the transform controllers of the
// selected nodes, in selection order (nodes without one are left out).
//
// While the window is open the Workbench follows the selection: opening it
// fills the set from the selection, and every batch of scene events with a
// selection change fills it again (so a selection made inside one user
// command shows once the command is over). The set's references are weak:
// it keeps no controller alive, a deleted controller drops out of it, and
// its edits are not undoable. deleteTrackViewController takes one
// controller out of the set until the set is filled again. Closing the
// window (or destroying it) stops the following and empties the set; a
// test reset closes it.
#pragma once

#include "ReferenceTarget.h"

constexpr Class_ID WORKBENCH_TRACK_SET_CLASS_ID(0x6a3c1f27, 0x1d5e0b94);

namespace host {

constexpr const MCHAR* kAnimationWorkbenchTitle = L"Animation Workbench";
constexpr const MCHAR* kWorkbenchTrackSetName = L"MZWB_Track_Set";

// Opens the window (owned by the main window) or, when it is open, brings
// it to the front; fills the set from the selection.
HOST_API HWND OpenAnimationWorkbench();
// FALSE when the window was not open.
HOST_API BOOL CloseAnimationWorkbench();
// The Workbench's track set (never null; lives as long as the host).
HOST_API ReferenceTarget* WorkbenchTrackSet();
// Takes ctrl out of the set; FALSE when the set does not hold it.
HOST_API BOOL RemoveFromWorkbenchTrackSet(ReferenceTarget* ctrl);

}  // namespace host
