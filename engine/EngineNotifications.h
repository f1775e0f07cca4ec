// The engine's table of host notification handlers. The first helper made
// while the table is not registered registers all of it; the handler for
// file pre-open, system reset and new scene unregisters it again, so the
// first helper of the next scene registers it anew.
//
// Handlers whose work belongs to parts of the engine that do not exist yet
// are registered with the bodies they have so far (most do nothing).
#pragma once

#include "Notify.h"
#include "engine/MergeReferenceFile.h"
#include "engine/OperationBracket.h"
#include "engine/ReferenceLayers.h"

// Host notification codes around merges that the engine registers for.
constexpr int VT_HOST_NOTIFY_NESTED_MERGE_BEGIN = 103;
constexpr int VT_HOST_NOTIFY_NESTED_MERGE_END = 104;
constexpr int VT_HOST_NOTIFY_MERGE_DONE = 267;

void RegisterEngineNotifications();
void UnregisterEngineNotifications();
BOOL AreEngineNotificationsRegistered();

// The table's handlers, in table order.
void PreSave(void* param, NotifyInfo* info);
void PostSave(void* param, NotifyInfo* info);
// Unregisters the table and frees the loading stack.
void OnScenePreOpenResetNew(void* param, NotifyInfo* info);
void OnNodeLinked(void* param, NotifyInfo* info);
void RelayNotify150ToTarget(void* param, NotifyInfo* info);
void RelayNotify199ToNodes(void* param, NotifyInfo* info);
void RelayNotify197ToNodes(void* param, NotifyInfo* info);
void RelayNotify132ToNodes(void* param, NotifyInfo* info);
void RelayNotify130ToNodes(void* param, NotifyInfo* info);
void OnNodeUnfreeze(void* param, NotifyInfo* info);
void OnHelperNodePreDelete(void* param, NotifyInfo* info);
// A user's rename: a referenced node's record keeps it as the node's name;
// a helper's rename renames its layers. Nothing while an operation runs.
void OnNodeNameSet(void* param, NotifyInfo* info);
void OnModifierChangeBegin(void* param, NotifyInfo* info);
void OnModifierChangeEnd(void* param, NotifyInfo* info);
void OnPreRender(void* param, NotifyInfo* info);
void OnPostRender(void* param, NotifyInfo* info);
void OnNotify267Refresh(void* param, NotifyInfo* info);
void RelayNotify213ToTarget(void* param, NotifyInfo* info);

// One-shot after a scene file is open: takes the helpers the loader built
// out of the pending list (and unregisters itself).
void OnPostOpenReload(void* param, NotifyInfo* info);
