// Test programs and fuzzers that link the plug-in's code in register it with
// the host through the loader's in-process form: the same steps as for
// Vantorel.dlo, with the export table given directly.
#pragma once

#include "PluginLoader.h"

// The plug-in's exports, by their exported names.
extern "C" {
BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
const MCHAR* LibDescription();
int LibNumberClasses();
ClassDesc* LibClassDesc(int i);
ULONG LibVersion();
int LibInitialize();
int LibShutdown();
int CanAutoDefer();
const HostStringResource* HostModuleStringTable(int* count);
}

namespace testsupport {

// Loads the linked-in plug-in; a MAXException tells why the host refused it.
inline void LoadLinkedInPlugin() {
  PluginExports exports;
  exports.DllMain = DllMain;
  exports.LibDescription = LibDescription;
  exports.LibNumberClasses = LibNumberClasses;
  exports.LibClassDesc = LibClassDesc;
  exports.LibVersion = LibVersion;
  exports.LibInitialize = LibInitialize;
  exports.LibShutdown = LibShutdown;
  exports.CanAutoDefer = CanAutoDefer;
  exports.StringTable = HostModuleStringTable;
  host::LoadPluginInProcess("Vantorel (linked in)", exports);
}

}  // namespace testsupport
