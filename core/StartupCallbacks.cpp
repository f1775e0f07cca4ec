// The file-opening flag is raised for every pre-open, whatever the file
// type, and only a completed open (post-open) lowers it again.
#include "core/StartupCallbacks.h"

#include "core/OperationState.h"

void RegisterStartupCallback() { RegisterNotification(OnSystemStartup, nullptr, NOTIFY_SYSTEM_STARTUP); }

void OnSystemStartup(void* /*param*/, NotifyInfo* /*info*/) {
  RegisterNotification(OnFilePreOpen, nullptr, NOTIFY_FILE_PRE_OPEN);
  RegisterNotification(OnFilePostOpen, nullptr, NOTIFY_FILE_POST_OPEN);
}

void OnFilePreOpen(void* /*param*/, NotifyInfo* /*info*/) { SetFileOpeningFlag(TRUE); }

void OnFilePostOpen(void* /*param*/, NotifyInfo* /*info*/) { SetFileOpeningFlag(FALSE); }
