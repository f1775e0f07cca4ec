// The helper's parameter-block description and the helper's class
// descriptor live in different files. This program links the description's
// file first (its static initialisers run first and its statics are
// destroyed last), the order in which a description built at namespace
// scope would register with a descriptor not built yet and unregister from
// one already destroyed. The descriptor must still know its description,
// a helper the host creates must get its block, and the process must end
// cleanly (the sanitizer build checks the exit).
#include <gtest/gtest.h>

#include <iostream>

#include "CreateInstance.h"
#include "HostReset.h"
#include "MAXException.h"
#include "ParamBlock2.h"
#include "ReferenceTarget.h"
#include "PluginLoader.h"
#include "core/ClassDescriptors.h"
#include "engine/VantorelHelper.h"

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

namespace {

TEST(HelperParamsLinkOrder, DescriptorKnowsItsDescriptionWhicheverFileIsLinkedFirst) {
  ClassDesc2* cd = GetVantorelHelperDesc();
  ASSERT_EQ(cd->NumParamBlockDescs(), 1);
  EXPECT_EQ(cd->GetParamBlockDesc(0), GetVantorelHelperParamBlockDesc());
  EXPECT_EQ(GetVantorelHelperParamBlockDesc()->cd, cd);

  auto* helper = static_cast<ReferenceTarget*>(CreateInstance(HELPER_CLASS_ID, VANTORELHELPER_CLASS_ID));
  ASSERT_NE(helper, nullptr);
  auto* block = helper->GetParamBlockByID(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetDesc(), GetVantorelHelperParamBlockDesc());
  helper->MaybeAutoDelete();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  host::ResetHostForTest();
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
