// Tests of the plug-in's internals. Its code is linked into this program,
// so it is registered with the host through the loader's in-process form:
// the same steps as for Vantorel.dlo, with the export table given directly.
#include <gtest/gtest.h>

#include <iostream>

#include "HostReset.h"
#include "MAXException.h"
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

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::ResetHostForTest();  // the INI file in a temporary folder before the plug-in can read it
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
  try {
    host::LoadPluginInProcess("Vantorel (linked in)", exports);
  } catch (const MAXException& e) {
    std::cerr << e.message.ToUTF8() << "\n";
    return 1;
  }
  host::FinishStartup();
  int status = RUN_ALL_TESTS();
  host::ShutdownPlugins();
  return status;
}
