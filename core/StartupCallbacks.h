// The start-up chain: LibInitialize registers one callback for the host's
// start-up notification, which in turn installs the two file-open callbacks
// that raise and lower the file-opening flag. Nothing here is unregistered.
#pragma once

#include "Notify.h"

void RegisterStartupCallback();

void OnSystemStartup(void* param, NotifyInfo* info);
void OnFilePreOpen(void* param, NotifyInfo* info);
void OnFilePostOpen(void* param, NotifyInfo* info);
