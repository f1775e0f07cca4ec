// The module's entry points: the Windows-style entry the host calls on
// process attach, the seven exports the host looks up by name, and the
// module's string-table resource. All have C linkage.
#pragma once

#include "PluginLoader.h"
#include "core/ModuleInstance.h"

DLL_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);

DLL_EXPORT const MCHAR* LibDescription();
DLL_EXPORT int LibNumberClasses();
DLL_EXPORT ClassDesc* LibClassDesc(int i);
DLL_EXPORT ULONG LibVersion();
DLL_EXPORT int LibInitialize();
DLL_EXPORT int LibShutdown();
DLL_EXPORT int CanAutoDefer();

// The module's string table (the stand-in for the Windows string resource).
DLL_EXPORT const HostStringResource* HostModuleStringTable(int* count);
