// The plug-in loader and the class directory. A module is checked and its
// classes are staged before anything of it becomes visible to the host, so
// a refused module leaves no class behind. Descriptor texts are copied the
// moment they are answered: a plug-in may serve every name from one buffer.
#include "PluginLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "Hold.h"
#include "MAXException.h"
#include "Notify.h"

namespace {

// A plug-in answering more classes than this is taken as broken.
constexpr int kMaxClassesPerModule = 65536;
// Table entries past this count are ignored; unlike the class count, a longer table is clamped
// rather than refused.
constexpr int kMaxStringsPerModule = 1 << 20;

// A class is known by its superclass and class id together, so the same class id under two
// superclasses makes two separate entries.
struct DirKey {
  SClass_ID sc;
  Class_ID cid;
  bool operator==(const DirKey& o) const { return sc == o.sc && cid == o.cid; }
};

struct DirKeyHash {
  std::size_t operator()(const DirKey& k) const noexcept { return std::hash<Class_ID>()(k.cid) * 31 + k.sc; }
};

// Records are kept for the life of the process, even after an unload or refusal, so an HINSTANCE
// handed to a module (the record's address) never dangles. Handles lets the exported Win32-style
// functions check a handle before casting it back. Active holds loaded modules in load order.
// Directory entries sit behind unique_ptr, so a pointer from FindClass stays valid across
// rehashing until its class is removed.
struct LoaderState {
  std::vector<std::unique_ptr<host::LoadedModule>> records;  // every module ever loaded, never freed early
  std::unordered_set<const void*> handles;                   // instance handles of those records
  std::vector<host::LoadedModule*> active;
  std::unordered_map<DirKey, std::unique_ptr<host::ClassEntry>, DirKeyHash> directory;
  std::vector<DirKey> order;          // registration order of the directory
  std::vector<host::ClassEntry> all;  // mirror of the directory in that order
  // Bumped by every RebuildMirror, so a caller holding AllClasses can tell whether the directory
  // changed since it last looked.
  unsigned long generation = 0;       // counts the directory's changes
  bool startupFinished = false;
  bool shutdownBroadcast = false;
};

LoaderState& L() {
  static LoaderState s;
  return s;
}

WStr W(const std::string& s) { return WStr::FromUTF8(s); }

// For example, 42 becomes "0x0000002A".
WStr Hex(ULONG v) {
  WStr s;
  s.printf(L"0x%08X", v);
  return s;
}

WStr DescribeClass(const WStr& name, SClass_ID sc, const Class_ID& cid) {
  WStr s;
  s.printf(L"\"%ls\" (superclass 0x%X, class id 0x%08X, 0x%08X)", name.data(), sc, cid.PartA(), cid.PartB());
  return s;
}

WStr OwnerOf(const host::ClassEntry& e) {
  return e.module ? WStr(L"plug-in module ") + W(e.module->path) : WStr(L"the host");
}

// Every refusal message has the same shape, and it always throws.
[[noreturn]] void Refuse(const std::string& path, const WStr& why) {
  throw MAXException(WStr(L"Plug-in module ") + W(path) + L" " + why + L"; it is not loaded.", 0);
}

// Copies each entry in registration order; at() relies on order and directory holding the same
// keys.
void RebuildMirror() {
  LoaderState& s = L();
  ++s.generation;
  s.all.clear();
  s.all.reserve(s.order.size());
  for (const DirKey& k : s.order) s.all.push_back(*s.directory.at(k));
}

// Checks and commits a list of staged classes: all or none.
void AddClasses(std::vector<host::ClassEntry>& staged, const std::string& moduleName) {
  // The first pass compares every staged entry with the directory and with earlier staged entries,
  // throwing at the first clash before anything is inserted. The second pass commits them all. For
  // example, if a module stages two classes with superclass 5 and the same class id, the second
  // finds the first in seen and the module is refused. An empty moduleName marks a host class and
  // selects the host wording.
  LoaderState& s = L();
  std::unordered_map<DirKey, size_t, DirKeyHash> seen;
  for (size_t i = 0; i < staged.size(); ++i) {
    const host::ClassEntry& e = staged[i];
    DirKey k{e.superClassID, e.classID};
    WStr clash;
    if (auto it = s.directory.find(k); it != s.directory.end()) {
      clash = DescribeClass(it->second->className, k.sc, k.cid) + L" of " + OwnerOf(*it->second);
    } else if (auto st = seen.find(k); st != seen.end()) {
      clash = DescribeClass(staged[st->second].className, k.sc, k.cid) + L" of the same module";
    }
    if (!clash.isNull()) {
      WStr newcomer = DescribeClass(e.className, k.sc, k.cid);
      if (!moduleName.empty())
        Refuse(moduleName, L"declares class " + newcomer + L" whose ids are already taken by class " + clash);
      throw MAXException(L"The host class " + newcomer + L" has ids already taken by class " + clash + L".", 0);
    }
    seen.emplace(k, i);
  }
  for (host::ClassEntry& e : staged) {
    DirKey k{e.superClassID, e.classID};
    s.directory.emplace(k, std::make_unique<host::ClassEntry>(e));
    s.order.push_back(k);
  }
  RebuildMirror();
}

// Walking order rather than the map keeps the surviving classes in their registration order.
void RemoveClassesOf(const host::LoadedModule* module) {
  LoaderState& s = L();
  std::vector<DirKey> kept;
  for (const DirKey& k : s.order) {
    auto it = s.directory.find(k);
    if (it->second->module == module) {
      s.directory.erase(it);
    } else {
      kept.push_back(k);
    }
  }
  s.order = std::move(kept);
  RebuildMirror();
}

host::ClassEntry MakeEntry(ClassDesc* desc, host::LoadedModule* module) {
  host::ClassEntry e;
  e.desc = desc;
  e.module = module;
  e.superClassID = desc->SuperClassID();
  e.classID = desc->ClassID();
  // A descriptor may answer every text from one buffer, so each text is copied before the next
  // call.
  e.className = WStr(desc->ClassName());  // copied before the next text load replaces it
  e.category = WStr(desc->Category());
  return e;
}

// The optional table is read once at load time, so LoadStringW never calls into the module. Null
// texts are skipped, and for duplicate ids emplace keeps the first.
void ReadStringTable(host::LoadedModule& m) {
  if (!m.exports.StringTable) return;
  int count = 0;
  const HostStringResource* table = m.exports.StringTable(&count);
  if (!table || count <= 0) return;
  count = std::min(count, kMaxStringsPerModule);
  for (int i = 0; i < count; ++i) {
    if (table[i].text) m.strings.emplace(table[i].id, std::wstring(table[i].text));
  }
}

// The instance handle is the record's own address, so a handle maps back to its record by a plain
// cast.
host::LoadedModule* NewRecord(const std::string& path, void* dlHandle, const PluginExports& exports) {
  LoaderState& s = L();
  auto rec = std::make_unique<host::LoadedModule>();
  rec->path = path;
  rec->dlHandle = dlHandle;
  rec->exports = exports;
  rec->instance = reinterpret_cast<HINSTANCE>(rec.get());
  s.handles.insert(rec.get());
  s.records.push_back(std::move(rec));
  return s.records.back().get();
}

void Detach(host::LoadedModule& m) {
  if (m.exports.DllMain) m.exports.DllMain(m.instance, DLL_PROCESS_DETACH, nullptr);
}

// The steps after the entry points are known. On refusal before
// LibInitialize the module is detached and (for a file) closed again.
host::LoadedModule* Register(const std::string& path, void* dlHandle, const PluginExports& exports) {
  // Matching on the handle also catches one file opened under another path, since dlopen answers
  // the handle it already has.
  LoaderState& s = L();
  for (const host::LoadedModule* m : s.active) {
    if (m->path == path || (dlHandle && m->dlHandle == dlHandle)) {
      if (dlHandle) dlclose(dlHandle);  // drops the count our dlopen added
      Refuse(path, L"is already loaded");
    }
  }
  host::LoadedModule* m = NewRecord(path, dlHandle, exports);
  auto closeFile = [&] {
    if (m->dlHandle) dlclose(m->dlHandle);
    m->dlHandle = nullptr;
  };

  // DLL_PROCESS_DETACH is sent only to a module whose attach succeeded.
  bool attached = false;
  try {
    // The strings are read before DllMain, so LoadStringW already works during attach.
    ReadStringTable(*m);
    if (!exports.DllMain(m->instance, DLL_PROCESS_ATTACH, nullptr))
      Refuse(path, L"failed to attach (DllMain answered FALSE)");
    attached = true;
    ULONG version = exports.LibVersion();
    if (version != VERSION_3DSMAX) {
      Refuse(path,
             WStr(L"was built for plug-in version ") + Hex(version) + L", but this host needs " + Hex(VERSION_3DSMAX));
    }
    m->description = WStr(exports.LibDescription());
    m->canAutoDefer = exports.CanAutoDefer();
    int n = exports.LibNumberClasses();
    if (n < 0 || n > kMaxClassesPerModule) {
      WStr why;
      why.printf(L"answers an impossible class count (%d)", n);
      Refuse(path, why);
    }
    m->numClasses = n;
    std::vector<host::ClassEntry> staged;
    for (int i = 0; i < n; ++i) {
      ClassDesc* desc = exports.LibClassDesc(i);
      // Null descriptors are skipped; numClasses keeps the count as the module answered it.
      if (desc) staged.push_back(MakeEntry(desc, m));
    }
    AddClasses(staged, path);
  } catch (const MAXException&) {
    if (attached) Detach(*m);
    closeFile();
    throw;
  } catch (const std::exception& e) {
    if (attached) Detach(*m);
    closeFile();
    Refuse(path, WStr(L"failed while loading: ") + W(e.what()));
  } catch (...) {
    if (attached) Detach(*m);
    closeFile();
    Refuse(path, L"failed while loading");
  }

  // LibInitialize runs only after its classes are committed; a throw counts as FALSE.
  int ok = FALSE;
  try {
    ok = exports.LibInitialize();
  } catch (...) {
    ok = FALSE;
  }
  // After a failed initialize the file is not closed and the record stays, but the module never
  // enters active.
  if (!ok) {
    // The module may have registered callbacks or objects by now: it stays
    // mapped, only its classes go.
    RemoveClassesOf(m);
    Detach(*m);
    Refuse(path, L"failed to initialize (LibInitialize answered FALSE)");
  }
  m->active = true;
  s.active.push_back(m);
  return m;
}

// Answers false and leaves out untouched when the symbol is absent.
template <typename F>
bool Lookup(void* h, const char* name, F& out) {
  void* sym = dlsym(h, name);
  if (!sym) return false;
  out = reinterpret_cast<F>(sym);
  return true;
}

}  // namespace

// A handle not issued by this loader answers FALSE and is never dereferenced.
BOOL DisableThreadLibraryCalls(HINSTANCE module) {
  if (!module || !L().handles.count(module)) return FALSE;
  reinterpret_cast<host::LoadedModule*>(module)->threadCallsDisabled = true;
  return TRUE;
}

// When buf is usable it is always terminated, even on failure. A 10-character string with bufMax 5
// copies 4 characters and answers 4.
int LoadStringW(HINSTANCE module, UINT id, MCHAR* buf, int bufMax) {
  if (!buf || bufMax <= 0) return 0;
  buf[0] = L'\0';
  if (!module || !L().handles.count(module)) return 0;
  const auto& strings = reinterpret_cast<host::LoadedModule*>(module)->strings;
  auto it = strings.find(id);
  if (it == strings.end()) return 0;
  size_t n = std::min(it->second.size(), static_cast<size_t>(bufMax - 1));
  std::copy_n(it->second.data(), n, buf);
  buf[n] = L'\0';
  return static_cast<int>(n);
}

namespace host {

LoadedModule* LoadPluginFile(const std::string& path) {
  // RTLD_NOW makes unresolved dependencies fail here rather than at first call; RTLD_LOCAL keeps
  // each module's symbols out of the others' lookups.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* err = dlerror();
    Refuse(path, WStr(L"cannot be opened: ") + W(err ? err : "unknown error"));
  }
  PluginExports ex;
  const char* missing = nullptr;
  // Only the first missing export is reported.
  auto need = [&](const char* name, auto& slot) {
    if (!missing && !Lookup(h, name, slot)) missing = name;
  };
  need("DllMain", ex.DllMain);
  need("LibDescription", ex.LibDescription);
  need("LibNumberClasses", ex.LibNumberClasses);
  need("LibClassDesc", ex.LibClassDesc);
  need("LibVersion", ex.LibVersion);
  need("LibInitialize", ex.LibInitialize);
  need("LibShutdown", ex.LibShutdown);
  need("CanAutoDefer", ex.CanAutoDefer);
  if (missing) {
    dlclose(h);
    Refuse(path, WStr(L"does not export ") + W(missing));
  }
  // A missing string table leaves ex.StringTable null, which ReadStringTable checks.
  Lookup(h, "HostModuleStringTable", ex.StringTable);  // optional: a module without resources
  return Register(path, h, ex);
}

// The entry points come from the caller, so there is no handle to close on refusal; the same eight
// are required.
LoadedModule* LoadPluginInProcess(const std::string& name, const PluginExports& exports) {
  struct Need {
    bool present;
    const wchar_t* name;
  };
  const Need needs[] = {{exports.DllMain != nullptr, L"DllMain"},
                        {exports.LibDescription != nullptr, L"LibDescription"},
                        {exports.LibNumberClasses != nullptr, L"LibNumberClasses"},
                        {exports.LibClassDesc != nullptr, L"LibClassDesc"},
                        {exports.LibVersion != nullptr, L"LibVersion"},
                        {exports.LibInitialize != nullptr, L"LibInitialize"},
                        {exports.LibShutdown != nullptr, L"LibShutdown"},
                        {exports.CanAutoDefer != nullptr, L"CanAutoDefer"}};
  for (const Need& n : needs) {
    if (!n.present) Refuse(name, WStr(L"does not export ") + n.name);
  }
  return Register(name, nullptr, exports);
}

// Only regular .dlo files are taken, loaded in filename order so the registration order is the
// same on every run. A refused module does not stop the others; the modules already loaded stay,
// and all messages are thrown together afterwards, one per line.
void LoadPluginFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    throw MAXException(WStr(L"The plug-in folder ") + W(folder) + L" does not exist.", 0);
  }
  std::vector<fs::path> files;
  // An iteration error ends the loop, and the check after it reports that error.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (it->path().extension() == ".dlo" && it->is_regular_file(fec)) files.push_back(it->path());
  }
  if (ec) throw MAXException(WStr(L"The plug-in folder ") + W(folder) + L" cannot be read: " + W(ec.message()), 0);
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  WStr errors;
  for (const fs::path& f : files) {
    try {
      LoadPluginFile(f.string());
    } catch (const MAXException& e) {
      if (!errors.isNull()) errors += L"\n";
      errors += e.message;
    }
  }
  if (!errors.isNull()) throw MAXException(errors, 0);
}

// Runs once. Registrations are saved after the startup broadcast, so those made by its handlers
// are part of the state RestoreNotificationState brings back.
void FinishStartup() {
  LoaderState& s = L();
  if (s.startupFinished) return;
  s.startupFinished = true;
  BroadcastNotification(NOTIFY_SYSTEM_STARTUP);
  SaveNotificationState();
}

bool StartupFinished() { return L().startupFinished; }

// A module not in active (never loaded or already unloaded) is ignored. It leaves active before
// LibShutdown runs, and its file stays mapped while its record lives on.
void UnloadPlugin(LoadedModule* module) {
  LoaderState& s = L();
  auto it = std::find(s.active.begin(), s.active.end(), module);
  if (it == s.active.end()) return;
  s.active.erase(it);
  module->active = false;
  module->exports.LibShutdown();
  Detach(*module);
  RemoveClassesOf(module);
}

// The shutdown broadcast is sent only after startup finished and at most once. Modules unload from
// the back, newest first, and registrations are dropped only after every LibShutdown has run.
void ShutdownPlugins() {
  LoaderState& s = L();
  if (s.startupFinished && !s.shutdownBroadcast) {
    s.shutdownBroadcast = true;
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
  }
  theHold.Reset();
  while (!s.active.empty()) UnloadPlugin(s.active.back());
  ClearNotifications();
}

const std::vector<LoadedModule*>& LoadedModules() { return L().active; }

// A host class has no module; a null descriptor is ignored, and an id clash throws the host
// message.
void RegisterHostClass(ClassDesc* desc) {
  if (!desc) return;
  std::vector<ClassEntry> staged{MakeEntry(desc, nullptr)};
  AddClasses(staged, std::string());
}

const ClassEntry* FindClass(SClass_ID sc, const Class_ID& cid) {
  const LoaderState& s = L();
  auto it = s.directory.find(DirKey{sc, cid});
  return it == s.directory.end() ? nullptr : it->second.get();
}

// The vector is rebuilt on every directory change, so references into it last only until the
// generation moves on.
const std::vector<ClassEntry>& AllClasses() { return L().all; }

unsigned long ClassDirectoryGeneration() { return L().generation; }

}  // namespace host
