/*
 * Passes script text to the host; the manager refreshes itself only when its global exists.
 */
#include "engine/ManagerRefresh.h"

#include "Hold.h"
#include "core/ScriptRunner.h"

void RequestManagerRefresh() {
  RunScript(L"if (Vantorel_Manager_global!=undefined) then Vantorel_Manager_global.RefreshManager()", TRUE, nullptr,
            FALSE);
}

void RequestManagerRefreshAndClearUndo() {
  RequestManagerRefresh();
  // The undo buffer is cleared after the refresh request.
  theHold.ClearBuffer();
}
