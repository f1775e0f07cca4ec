// Copying whole references with their overrides: the chosen helpers'
// records keep the user's current edits, the host clones the helper nodes
// (and the nodes the records must carry along) in one clone operation, the
// originals get back what the copy took from them, and each copy reloads
// its file, where its cloned records re-apply the overrides.
#pragma once

#include "Tab.h"

// indices: 0-based positions in the scene's reference helper nodes; those
// outside are skipped, a repeated one counts once. A failure of the host's
// clone is reported and leaves the originals as they were.
void DuplicateVantorel(const Tab<int>& indices);
