// End-to-end tests: the host loads the plug-in folder of the build tree
// exactly as the host executable does.
#include <gtest/gtest.h>

#include <iostream>

#include "HostReset.h"
#include "MAXException.h"
#include "PluginLoader.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::ResetHostForTest();  // the INI file in a temporary folder before a plug-in can read it
  try {
    host::LoadPluginFolder(VT_PLUGIN_DIR);
  } catch (const MAXException& e) {
    std::cerr << e.message.ToUTF8() << "\n";
    return 1;
  }
  host::FinishStartup();
  int status = RUN_ALL_TESTS();
  host::ShutdownPlugins();
  return status;
}
