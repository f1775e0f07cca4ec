// The reference operations the two script interfaces call on one helper.
#pragma once

class VantorelHelper;

// An unload followed by a load.
int ReloadHelper(VantorelHelper* helper);
// Drops every override and loads the file afresh.
int ResetHelper(VantorelHelper* helper);
// Keeps the content for good and removes the helper's node.
int MergeHelper(VantorelHelper* helper);
