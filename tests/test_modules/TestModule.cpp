// A small plug-in module for tests of the host's loader, built in several
// variants (see tests/CMakeLists.txt): a sound one, one for the wrong SDK,
// one without LibShutdown, one declaring the same class twice, one whose
// initialization fails. Like a real plug-in it answers every text from one
// shared buffer that the next string load overwrites, keeps its module
// handle from DllMain, and loads its texts through that handle.
#include <string>

#include "ClassDesc.h"
#include "Notify.h"
#include "PluginLoader.h"
#include "UIRecorder.h"

#ifndef TM_VERSION
#define TM_VERSION VERSION_3DSMAX
#endif
#ifndef TM_CID_BASE
#define TM_CID_BASE 0x7e570001
#endif
#ifndef TM_INIT_RESULT
#define TM_INIT_RESULT 1
#endif
#ifndef TM_NAME
#define TM_NAME L"Test Module"
#endif
#ifndef TM_CLASS_A
#define TM_CLASS_A L"Test Alpha"
#endif
#ifndef TM_CLASS_B
#define TM_CLASS_B L"Test Beta"
#endif

namespace {

HINSTANCE moduleInstance = nullptr;
MCHAR textBuffer[512];
std::string callLog;

void Log(const std::string& call) {
  if (!callLog.empty()) callLog += ",";
  callLog += call;
}

const MCHAR* Text(UINT id) {
  if (!moduleInstance) return nullptr;
  return LoadStringW(moduleInstance, id, textBuffer, 512) > 0 ? textBuffer : nullptr;
}

const HostStringResource kStrings[] = {{1, TM_NAME}, {2, TM_CLASS_A}, {3, TM_CLASS_B}, {4, L"Test Category"}};

class TestClassDesc : public ClassDesc2 {
 public:
  TestClassDesc(UINT nameId, Class_ID cid) : nameId_(nameId), cid_(cid) {}
  int IsPublic() override { return TRUE; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return Text(nameId_); }
  SClass_ID SuperClassID() override { return 0x10; }
  Class_ID ClassID() override { return cid_; }
  const MCHAR* Category() override { return Text(4); }
  HINSTANCE HInstance() override { return moduleInstance; }

 private:
  UINT nameId_;
  Class_ID cid_;
};

TestClassDesc classA(2, Class_ID(TM_CID_BASE, 1));
#ifdef TM_DUP_WITHIN
TestClassDesc classB(3, Class_ID(TM_CID_BASE, 1));
#else
TestClassDesc classB(3, Class_ID(TM_CID_BASE + 1, 1));
#endif

// Start-up and shutdown show themselves as message boxes, which the host
// records (and the host executable reports).
void OnStartup(void*, NotifyInfo*) { MessageBoxW(nullptr, L"startup", TM_NAME, MB_OK); }
void OnShutdown(void*, NotifyInfo*) { MessageBoxW(nullptr, L"shutdown notification", TM_NAME, MB_OK); }

}  // namespace

DLL_EXPORT const char* TestModuleCallLog() { return callLog.c_str(); }

DLL_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
  Log("DllMain(" + std::to_string(reason) + ")");
  if (reason == DLL_PROCESS_ATTACH) {
    moduleInstance = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

DLL_EXPORT const MCHAR* LibDescription() {
  Log("LibDescription");
  return Text(1);
}

// Index 1 has no class: the host skips it.
DLL_EXPORT int LibNumberClasses() {
  Log("LibNumberClasses");
  return 3;
}

DLL_EXPORT ClassDesc* LibClassDesc(int i) {
  Log("LibClassDesc(" + std::to_string(i) + ")");
  switch (i) {
    case 0:
      return &classA;
    case 2:
      return &classB;
    default:
      return nullptr;
  }
}

DLL_EXPORT ULONG LibVersion() {
  Log("LibVersion");
  return TM_VERSION;
}

DLL_EXPORT int LibInitialize() {
  Log("LibInitialize");
  RegisterNotification(OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
  RegisterNotification(OnShutdown, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
  return TM_INIT_RESULT;
}

#ifndef TM_OMIT_SHUTDOWN
DLL_EXPORT int LibShutdown() {
  Log("LibShutdown");
  MessageBoxW(nullptr, L"LibShutdown", TM_NAME, MB_OK);
  return TRUE;
}
#endif

DLL_EXPORT int CanAutoDefer() {
  Log("CanAutoDefer");
  return FALSE;
}

DLL_EXPORT const HostStringResource* HostModuleStringTable(int* count) {
  *count = static_cast<int>(sizeof(kStrings) / sizeof(kStrings[0]));
  return kStrings;
}
