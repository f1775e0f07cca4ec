// The module handle is written once, at process attach, and never cleared:
// every resource load of the plug-in goes through it, and while it is unset
// the plug-in behaves as if it had no resources at all.
#include "module/DllEntry.h"

#include "core/ClassDescriptors.h"
#include "core/ClassRegistry.h"
#include "core/StartupCallbacks.h"
#include "core/StringLoader.h"
#include "engine/OperationGuard.h"
#include "engine/PostSave.h"
#include "engine/TestActionHooks.h"
#include "resources/StringTable.h"
#include "testing_actions/GlobalTestActions.h"
#include "testing_actions/HelperTestActions.h"

namespace {

HINSTANCE moduleInstance = nullptr;

constexpr int kDescriptionStringId = 1;  // "Vantorel Node"

}  // namespace

HINSTANCE GetModuleInstance() { return moduleInstance; }

BOOL DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleInstance = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

const MCHAR* LibDescription() { return GetString(kDescriptionStringId); }

int LibNumberClasses() { return VANTOREL_NUM_CLASSES; }

ClassDesc* LibClassDesc(int i) { return GetRegistryClassDesc(i); }

ULONG LibVersion() { return VERSION_3DSMAX; }

int LibInitialize() {
  // First of all handlers, before any user script can register one: the
  // guard must see each merge's first notification first.
  RegisterOperationGuardHandlers();
  // Right after the guard, which ends its count of the running save first.
  RegisterPostSaveHandler();
  RegisterStartupCallback();
  SetTestActionHooks({&RunTestAction, &RunHelperTestAction});
  return TRUE;
}

int LibShutdown() { return TRUE; }

// The plug-in is loaded with the host, never deferred until a class is used.
int CanAutoDefer() { return FALSE; }

const HostStringResource* HostModuleStringTable(int* count) { return VantorelStringTable(count); }
