// The user's own nodes an unload unlinks from referenced nodes wait at the
// scene's root in their parent's terms for the load that links them back
// below the fresh nodes. When the reference goes for good (its helper is
// deleted by a user's callback) before that load within the same
// operation, no load follows: each such node goes back to where it stood
// before the unload, instead of staying moved by its old parent's offset.
#pragma once

#include "Geometry.h"
#include "Animatable.h"

class INode;

// Notes child, just unlinked in its parent's terms from a node of the
// reference whose helper is helper; world is where it stood before.
void NoteUsersChildAwaitingLoad(INode* child, AnimHandle helper, const Matrix3& world);

// At the end of the outermost operation: puts back where they stood the
// noted nodes whose reference is gone and that nothing moved or linked
// since; forgets every note. Quiet on failure (the operation is over).
void SettleUsersChildrenAwaitingLoad();
