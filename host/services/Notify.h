// Broadcast notifications of the host. Handlers are called in registration
// order over a snapshot, so a handler may unregister itself or register
// others while a broadcast runs.
#pragma once

#include "HostTypes.h"

struct NotifyInfo {
  int intcode = 0;
  void* callParam = nullptr;
};

using NOTIFYPROC = void (*)(void* param, NotifyInfo* info);

// A registration is the triple (proc, param, code). Registering a triple
// that is already registered changes nothing (it keeps its place in the
// order) and answers TRUE like a first registration; only a null proc
// answers FALSE.
HOST_API int RegisterNotification(NOTIFYPROC proc, void* param, int code);
// TRUE when the triple was registered (and is now removed), else FALSE.
HOST_API int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
// Removes proc for every code it is registered with this param; TRUE when
// anything was removed.
HOST_API int UnRegisterNotification(NOTIFYPROC proc, void* param);
// Calls every handler registered for code when the broadcast starts, in
// registration order. A handler unregistered by an earlier one during the
// same broadcast is not called; one registered during it is called from the
// next broadcast on. An exception thrown by a handler ends the broadcast
// and reaches the broadcaster.
HOST_API void BroadcastNotification(int code);
HOST_API void BroadcastNotification(int code, void* callParam);

// Host notification codes.
constexpr int NOTIFY_UNITS_CHANGE = 0x00000001;
constexpr int NOTIFY_TIMEUNITS_CHANGE = 0x00000002;
constexpr int NOTIFY_VIEWPORT_CHANGE = 0x00000003;
constexpr int NOTIFY_SPACEMODE_CHANGE = 0x00000004;
constexpr int NOTIFY_SYSTEM_PRE_RESET = 0x00000005;
constexpr int NOTIFY_SYSTEM_POST_RESET = 0x00000006;
constexpr int NOTIFY_SYSTEM_PRE_NEW = 0x00000007;
constexpr int NOTIFY_SYSTEM_POST_NEW = 0x00000008;
constexpr int NOTIFY_FILE_PRE_OPEN = 0x00000009;
constexpr int NOTIFY_FILE_POST_OPEN = 0x0000000A;
constexpr int NOTIFY_FILE_PRE_MERGE = 0x0000000B;
constexpr int NOTIFY_FILE_POST_MERGE = 0x0000000C;
constexpr int NOTIFY_FILE_PRE_SAVE = 0x0000000D;
constexpr int NOTIFY_FILE_POST_SAVE = 0x0000000E;
constexpr int NOTIFY_PRE_RENDER = 0x00000014;
constexpr int NOTIFY_POST_RENDER = 0x00000015;
// After the Edit menu's undo or redo of one entry has ended (theHold.Undo,
// theHold.Redo), flags cleared, the entry filed. Call parameter: the
// entry's name (const MCHAR*). Not sent when a record threw.
constexpr int NOTIFY_SCENE_UNDO = 0x00000016;
constexpr int NOTIFY_SCENE_REDO = 0x00000017;
constexpr int NOTIFY_SYSTEM_SHUTDOWN = 0x00000030;
constexpr int NOTIFY_SYSTEM_STARTUP = 0x00000050;

namespace host {

HOST_API bool IsNotificationRegistered(NOTIFYPROC proc, void* param, int code);
HOST_API int NumNotificationHandlers(int code);
// Keeps the current registrations (taken once start-up is finished) ...
HOST_API void SaveNotificationState();
// ... and brings them back, order included: registrations made since are
// dropped, removed ones come back. Does nothing when none was saved.
HOST_API void RestoreNotificationState();
// Drops every registration (at shutdown, once no handler may run again).
HOST_API void ClearNotifications();

}  // namespace host
