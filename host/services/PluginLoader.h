// Loading plug-in modules: the host's side of the seven exports, the
// class directory keyed by (superclass id, class id), and start-up.
#pragma once

#include <string>
#include <unordered_map>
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
// Answers TRUE for the handle of a loaded module, FALSE for any other.
HOST_API BOOL DisableThreadLibraryCalls(HINSTANCE module);
// Copies string id of the module's string table into buf (at most bufMax
// characters with the terminator); answers the length, 0 when the id has
// no text or the handle is unknown.
HOST_API int LoadStringW(HINSTANCE module, UINT id, MCHAR* buf, int bufMax);

namespace host {

// A module the host has loaded. Its HINSTANCE is the address of this record
// (opaque to the module); records are never freed before the process ends,
// so a handle never comes to name another module.
struct LoadedModule {
  std::string path;  // file path, or a name for an in-process module
  void* dlHandle = nullptr;
  HINSTANCE instance = nullptr;
  PluginExports exports;
  WStr description;  // copied from LibDescription at load
  int numClasses = 0;  // LibNumberClasses
  BOOL canAutoDefer = FALSE;
  bool threadCallsDisabled = false;  // the module called DisableThreadLibraryCalls
  bool active = false;  // loaded and not shut down
  std::unordered_map<UINT, std::wstring> strings;  // its string table
};

// Loading a module: DllMain(process attach), LibVersion checked against
// VERSION_3DSMAX, LibDescription copied, LibNumberClasses and each
// LibClassDesc into the class directory (names copied at once, null
// descriptors skipped), then LibInitialize. A module is taken whole or not
// at all: a missing export, a wrong version, a class id already in the
// directory, a failed attach or initialization refuses the module with a
// MAXException naming the file, and none of its classes stays registered.

// Loads every *.dlo of folder in name order (RTLD_NOW | RTLD_LOCAL). A
// refused module does not stop the others: once every module was tried,
// the refusals are thrown together (one line each). A missing folder
// throws. Does not broadcast start-up: call FinishStartup once every module
// is in.
HOST_API void LoadPluginFolder(const std::string& folder);
HOST_API LoadedModule* LoadPluginFile(const std::string& path);
// Registers a plug-in whose code is linked into this process, with the same
// steps (the table replaces the symbol lookup).
HOST_API LoadedModule* LoadPluginInProcess(const std::string& name, const PluginExports& exports);
// Broadcasts NOTIFY_SYSTEM_STARTUP once after all plug-ins are loaded, then
// keeps the notification registrations as the state a test reset returns to.
HOST_API void FinishStartup();
HOST_API bool StartupFinished();
// At exit: broadcasts NOTIFY_SYSTEM_SHUTDOWN (after a finished start-up),
// clears the undo buffer (its records are plug-in code), then LibShutdown
// and DllMain(process detach) for each module, newest first, removes their
// classes and every notification registration. Modules stay mapped until
// the process ends: objects of their classes may still exist.
HOST_API void ShutdownPlugins();
// LibShutdown and detach of one module, its classes removed (tests).
HOST_API void UnloadPlugin(LoadedModule* module);

// The modules loaded and not shut down, in load order.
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
// Registers one of the host's own classes; throws MAXException when the ids
// are taken. A null descriptor is ignored.
HOST_API void RegisterHostClass(ClassDesc* desc);
// The entry stays valid until its class is removed (module shut down).
HOST_API const ClassEntry* FindClass(SClass_ID sc, const Class_ID& cid);
// Every registered class, in registration order.
HOST_API const std::vector<ClassEntry>& AllClasses();
// Changes whenever a class is added or removed: what was looked up in the
// directory under one value may be stale under another.
HOST_API unsigned long ClassDirectoryGeneration();

}  // namespace host
