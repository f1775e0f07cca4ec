// Tests of the host alone: no plug-in is loaded; start-up is finished so the
// notification state a reset returns to exists.
#include <gtest/gtest.h>

#include "HostReset.h"
#include "PluginLoader.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::ResetHostForTest();  // the INI file in a temporary folder before anything can write it
  host::FinishStartup();
  int status = RUN_ALL_TESTS();
  host::ShutdownPlugins();
  return status;
}
