// Loading plug-in modules: the host's side of the seven exports, the
// class directory keyed by (superclass id, class id), and start-up.
#pragma once

#include <string>
#include <vector>

#include "ClassDesc.h"
#include "WStr.h"

// One entry of a module's string-table resource.
struct HostStringResource {
  UINT id;
  const MCHAR* text;
};

// The entry points of a plug-in module. For a module on disk the loader
// fills this from the module's symbols; tests of plug-in internals hand it
// over directly (the code is linked into the test).
struct PluginExports {
  BOOL (*DllMain)(HINSTANCE, DWORD, void*) = nullptr;
  const MCHAR* (*LibDescription)() = nullptr;
  int (*LibNumberClasses)() = nullptr;
  ClassDesc* (*LibClassDesc)(int) = nullptr;
  ULONG (*LibVersion)() = nullptr;
  int (*LibInitialize)() = nullptr;
  int (*LibShutdown)() = nullptr;
  int (*CanAutoDefer)() = nullptr;
  // The module's string-table resource (the exported symbol
  // HostModuleStringTable of a module on disk).
  const HostStringResource* (*StringTable)(int* count) = nullptr;
};

// The plug-in version constant of the SDK this host implements.
constexpr ULONG VERSION_3DSMAX = 0x71484600;  // release 29000, API 70, revision 0

// Windows stand-ins used by plug-in entry points and resource loads.
HOST_API BOOL DisableThreadLibraryCalls(HINSTANCE module);
// Copies string id of the module's string table into buf (at most bufMax
// characters with the terminator); answers the length, 0 when the id has
// no text or the handle is unknown.
HOST_API int LoadStringW(HINSTANCE module, UINT id, MCHAR* buf, int bufMax);

namespace host {

struct LoadedModule {
  std::string path;  // file path, or a name for an in-process module
  void* dlHandle = nullptr;
  HINSTANCE instance = nullptr;
  PluginExports exports;
  WStr description;  // copied from LibDescription at load
};

// Loads every *.dlo of folder (in name order). Throws MAXException with a
// clear message naming the file when a module is refused. Does not
// broadcast start-up: call FinishStartup once every module is in.
HOST_API void LoadPluginFolder(const std::string& folder);
HOST_API void LoadPluginFile(const std::string& path);
// Registers a plug-in whose code is linked into this process.
HOST_API void LoadPluginInProcess(const std::string& name, const PluginExports& exports);
// Broadcasts NOTIFY_SYSTEM_STARTUP once after all plug-ins are loaded.
HOST_API void FinishStartup();
// Calls LibShutdown of every module and unloads them (at exit).
HOST_API void ShutdownPlugins();

HOST_API const std::vector<LoadedModule*>& LoadedModules();

// The class directory.
struct ClassEntry {
  ClassDesc* desc;
  SClass_ID superClassID;
  Class_ID classID;
  WStr className;  // copied at registration
  WStr category;
  LoadedModule* module;  // null for classes of the host itself
};
HOST_API void RegisterHostClass(ClassDesc* desc);  // host's own classes
HOST_API const ClassEntry* FindClass(SClass_ID sc, const Class_ID& cid);
HOST_API const std::vector<ClassEntry>& AllClasses();

}  // namespace host
