// A user's callback may rename a reference helper's node while an operation
// runs (a load's node and layer announcements, a merge's, an unload's).
// That rename is the user's edit: the reference's nodes and layers must take
// the new name as their prefix. Applied on the spot, it would meet the
// operation halfway: the nodes named before it keep the old prefix, the
// layers filed after it take the new one, and the next unload takes the
// layers' names as the user's renames. So the operation goes on with the
// name its nodes and layers carry, and once the outermost operation is
// over the rename is applied to them as a rename made then would be.
#pragma once

#include "WStr.h"

class VantorelHelper;

// Notes that the user renamed helper's node from oldName while an
// operation runs; a later rename of the same node keeps the first note.
void NoteHelperRenameDuringOperation(VantorelHelper* helper, const WStr& oldName);

// The name helper's nodes and layers carry as their prefix while a rename
// of its node waits; null when none waits.
const WStr* NameCarriedDuringOperation(VantorelHelper* helper);

// At the end of the outermost operation (no save running): each noted
// helper still in the scene renames its nodes and layers for its node's
// name now, as the user's rename of it. A rename a callback makes meanwhile
// is applied in turn.
void ApplyHelperRenamesAfterOperation();
