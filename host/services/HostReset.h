// Bringing the host back to its state right after start-up, between tests:
// the undo buffer emptied, the script log, listener and script globals
// cleared, the UI recorder emptied (quiet mode off), the INI file moved to
// a fresh temporary folder, and the notification registrations back to
// those FinishStartup kept. Host areas with state of their own (the scene)
// add a reset hook.
#pragma once

#include <functional>
#include <string>

#include "HostTypes.h"

namespace host {

// Order: the undo buffer is cleared first, so no record outlives the
// objects a hook frees, and the callbacks scripts registered are dropped;
// then the hooks run in the order they were added;
// then the undo buffer (again), scripts, UI recorder, INI file and
// notifications are reset.
HOST_API void ResetHostForTest();

// Adds a hook ResetHostForTest runs; answers an id for RemoveResetHook.
HOST_API int AddResetHook(std::function<void()> hook);
HOST_API void RemoveResetHook(int id);

// The temporary folder of the current INI file (made by the last reset);
// "" before the first reset. The folder is removed by the next reset and at
// exit.
HOST_API std::string TestTempFolder();

}  // namespace host
