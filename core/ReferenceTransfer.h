// Moving references from one target to another: when a reloaded node or
// object takes the place of the old one everywhere the scene points at it,
// and when content is swapped out around saves and unloads. A fixed set of
// rules protects the host's own structures (particle systems, some
// controllers, parameter blocks of a few owners) from losing theirs.
#pragma once

#include "ReferenceTarget.h"

// Points every allowed slot of old's dependents at newTarget (old's
// dependents as they are when the transfer starts). With notify,
// newTarget then tells its dependents REFMSG_SUBANIM_STRUCTURE_CHANGED and
// REFMSG_CHANGE (all time, all parts, propagated). Any failure is thrown as
// a MAXException carrying the transfer report; slots moved before it stay
// moved.
void TransferDependentRefs(ReferenceTarget* old, ReferenceTarget* newTarget, BOOL notify);
// Whether maker's slot i may be moved off old, by the maker's class (and,
// for a parameter block, by its owner and the parameter of the slot).
BOOL CanTransferRefSlot(ReferenceTarget* old, ReferenceMaker* maker, int i);
// maker->ReplaceReference(i, target) while reference messages are off, so
// no dependent hears of it; messages are on again however it ends.
void ReplaceReferenceQuietly(ReferenceMaker* maker, int i, ReferenceTarget* target);
// Whether newAnim may take the place of oldAnim (a sub-animatable of owner).
BOOL CanReplaceTarget(Animatable* oldAnim, Animatable* newAnim, Animatable* owner);
