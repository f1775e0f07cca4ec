// The main of test programs that link the plug-in's code in: the plug-in is
// registered with the host in process before the tests run and shut down
// after them.
#include <gtest/gtest.h>

#include <iostream>

#include "HostReset.h"
#include "LinkedInPlugin.h"
#include "MAXException.h"
#include "engine/OperationGuard.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::ResetHostForTest();  // the INI file in a temporary folder before the plug-in can read it
  try {
    testsupport::LoadLinkedInPlugin();
  } catch (const MAXException& e) {
    std::cerr << e.message.ToUTF8() << "\n";
    return 1;
  }
  host::FinishStartup();
  // Some tests send a save's notifications alone: each test starts with no
  // save running.
  host::AddResetHook([] { ForgetUnfinishedSaves(); });
  int status = RUN_ALL_TESTS();
  host::ShutdownPlugins();
  return status;
}
