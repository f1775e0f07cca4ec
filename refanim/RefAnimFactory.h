// The factory: a kind code of the classifier becomes a new, empty record of
// the matching class. It is the only place the plug-in itself makes
// records; the caller owns the result until it hands it to the host's
// reference system. Kinds whose class is not part of the plug-in give null,
// like an unknown code. The IK kind makes no record: it arms a one-shot
// guard that undoes the assignment of an IK solver to a referenced node.
// The records are called for here, below the kinds; the definition needs
// every kind and lives with the module's composition
// (module/RefAnimFactory.cpp).
#pragma once

#include "SceneEvents.h"

class RefAnim;

// A new record of kind, or null.
RefAnim* CreateRefAnimOfKind(int kind);

// The node-event callback the IK guard registers. Its selection-changed
// handler warns the user, undoes the IK assignment, disarms the guard and
// unregisters itself.
class IKCreationCallback : public INodeEventCallback {
 public:
  void SelectionChanged(NodeKeyTab& nodes) override;
};

// 1 while an IKCreationCallback is registered.
int GetIKGuardFlag();
// Disarms the guard: unregisters the callback when one is registered.
void ResetIKGuard();
