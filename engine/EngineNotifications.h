// The engine's table of host notification handlers. The first helper made
// while the table is not registered registers all of it; the handler for
// file pre-open, system reset and new scene unregisters it again, so the
// first helper of the next scene registers it anew.
//
// Most handlers are thin: they turn a host notification into one of the
// plug-in's own reference messages, sent from the node concerned to its
// dependents, where its node record takes it for the user's override. The
// handlers of larger work live with that work (save, open, render). The
// post-save handler is not in the table: it is registered once, with the
// plug-in, and never leaves (PostSave.h).
#pragma once

#include "Notify.h"
#include "engine/MergeReferenceFile.h"
#include "engine/OperationBracket.h"
#include "engine/PostSave.h"
#include "engine/PreSave.h"
#include "engine/ReferenceLayers.h"
#include "engine/ReloadOnOpen.h"
#include "engine/RenderProxySwap.h"

// Host notification codes around merges that the engine registers for.
constexpr int VT_HOST_NOTIFY_NESTED_MERGE_BEGIN = 103;
constexpr int VT_HOST_NOTIFY_NESTED_MERGE_END = 104;
constexpr int VT_HOST_NOTIFY_MERGE_DONE = 267;

void RegisterEngineNotifications();
void UnregisterEngineNotifications();
BOOL AreEngineNotificationsRegistered();

// The table's handlers, in table order (PreSave, the render
// handlers and the selection-set handlers have headers of their own).
// Unregisters the table, ends the running operation's state and frees the
// loading stack; for a pre-open only when a scene file opens.
void OnScenePreOpenResetNew(void* param, NotifyInfo* info);
// The node tells its record it got a new parent; a parent that is not the
// scene's root tells its record it got a child.
void OnNodeLinked(void* param, NotifyInfo* info);
// What OnNodeLinked tells the records of a node's new parent.
void TellRecordsOfLink(INode* node);
// The relays: each node concerned tells its record what changed.
void RelayNotify150ToTarget(void* param, NotifyInfo* info);
void RelayNotify199ToNodes(void* param, NotifyInfo* info);
void RelayNotify197ToNodes(void* param, NotifyInfo* info);
void RelayNotify132ToNodes(void* param, NotifyInfo* info);
void RelayNotify130ToNodes(void* param, NotifyInfo* info);
// A reference helper's node stays frozen.
void OnNodeUnfreeze(void* param, NotifyInfo* info);
// The deletion the host announces is the one its node's dependents hear of
// next; it ends with the host's notice that the node was deleted.
void OnNodeDeletionAnnounced(void* param, NotifyInfo* info);
void OnNodeDeletionFinished(void* param, NotifyInfo* info);
// A deleted reference helper is dismissed; the manager window is refreshed
// after the deletion (unless the plug-in removes helpers itself).
void OnHelperNodePreDelete(void* param, NotifyInfo* info);
// One-shot after a helper node's deletion.
void OnPostDeleteRefresh(void* param, NotifyInfo* info);
// A user's rename: a referenced node's record keeps it as the node's name;
// a helper's rename renames its layers. Nothing while an operation runs.
void OnNodeNameSet(void* param, NotifyInfo* info);
// The host's own stack edits are not the user's edits of animation.
void OnModifierChangeBegin(void* param, NotifyInfo* info);
void OnModifierChangeEnd(void* param, NotifyInfo* info);
void OnNotify267Refresh(void* param, NotifyInfo* info);
// The animatable of the call parameter tells its dependents its sub-anims
// changed (propagated); not during an operation or a file open.
void RelayNotify213ToTarget(void* param, NotifyInfo* info);

