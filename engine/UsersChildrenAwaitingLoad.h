// The user's own nodes an unload unlinks from referenced nodes wait at the
// scene's root in their parent's terms for the load that links them back
// below the fresh nodes. When no load is to link one back (its helper is
// deleted, by the user or by a user's callback within the unload's
// operation, or the records that would link it are dropped: a dismiss, a
// reset of the reference's links), each such node goes back to where it
// stood before the unload, instead of staying moved by its old parent's
// offset for good.
#pragma once

#include "Geometry.h"
#include "Animatable.h"

class INode;

// Notes child, just unlinked in its parent's terms from a node of the
// reference whose helper is helper; world is where it stood before.
void NoteUsersChildAwaitingLoad(INode* child, AnimHandle helper, const Matrix3& world);

// At the end of the outermost operation: puts back where they stood the
// noted nodes that no record of their reference lists any more and that
// nothing moved or linked since, and forgets them; forgets those moved or
// linked; keeps the others waiting. Quiet on failure (the operation is
// over).
void SettleUsersChildrenAwaitingLoad();
// Forgets the note of child, which the user (or the undo) linked outside
// any operation: it no longer waits where the unload left it, even when a
// later unload frees it to the same place.
void ForgetUsersChildAwaitingLoad(INode* child);
// Forgets every note (a new scene).
void ForgetUsersChildrenAwaitingLoad();
