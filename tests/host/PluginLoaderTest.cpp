/*
 * Tests the plug-in loader: a module file is opened with dlopen, checked for its version and the
 * exports it needs, asked for its class descriptors, which are entered into a directory keyed by
 * superclass and class ID, and then initialized; unloading shuts it down, detaches it and removes
 * its classes. Each test copies prebuilt test modules into a folder of its own, and TearDown
 * unloads whatever came from that folder or was loaded in-process, then restores the notification
 * state. CallLog reads a module's own record of the entry points called in it, and Message turns a
 * thrown exception into text so refusals can be searched.
 */
#include <dlfcn.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "HostFixture.h"
#include "MAXException.h"
#include "Notify.h"
#include "PluginLoader.h"

namespace {

namespace fs = std::filesystem;

// Superclass and class IDs the tests look up; the test modules must declare these same values.
constexpr SClass_ID kTestSuper = 0x10;
const Class_ID kAlpha(0x7e570001, 1);
const Class_ID kBeta(0x7e570002, 1);

// Each test copies the modules it needs into a folder of its own: a copy is
// a new file, so it is loaded afresh with statics of its own.
class PluginLoaderTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    folder = fs::path(host::TestTempFolder()) / "plugins";
    fs::create_directories(folder);
  }
  void TearDown() override {
    std::vector<host::LoadedModule*> mine;
    for (host::LoadedModule* m : host::LoadedModules()) {
      // Selected by path prefix: files in this test's folder, and in-process modules, whose names
      // begin with "in-process".
      if (m->path.rfind(folder.string(), 0) == 0 || m->path.rfind("in-process", 0) == 0) mine.push_back(m);
    }
    for (host::LoadedModule* m : mine) host::UnloadPlugin(m);
    host::RestoreNotificationState();  // their handlers go with them
  }

  std::string Add(const std::string& module, const std::string& as) {
    fs::path to = folder / as;
    // copy_file throws if the target already exists, so each file name can be used once per test.
    fs::copy_file(fs::path(VT_TEST_MODULE_DIR) / (module + ".dlo"), to);
    return to.string();
  }

  static std::string CallLog(host::LoadedModule* m) {
    // Answers "<no log>" when the module does not export the log function.
    auto log = reinterpret_cast<const char* (*)()>(dlsym(m->dlHandle, "TestModuleCallLog"));
    return log ? log() : "<no log>";
  }

  std::vector<std::string> LoadedHere() const {
    std::vector<std::string> names;
    for (host::LoadedModule* m : host::LoadedModules()) {
      // Only modules from this test's folder, by file name, in the order the loader lists them.
      if (m->path.rfind(folder.string(), 0) == 0) names.push_back(fs::path(m->path).filename().string());
    }
    return names;
  }

  // Only this exception type is caught; anything else passes through to the test.
  static std::string Message(const std::function<void()>& f) {
    try {
      f();
    } catch (const MAXException& e) {
      return e.message.ToUTF8();
    }
    return "<nothing thrown>";
  }

  fs::path folder;
};

TEST_F(PluginLoaderTest, ModuleIsAttachedCheckedAndItsClassesRegisteredBeforeInitialize) {
  host::LoadedModule* m = host::LoadPluginFile(Add("tm_good", "good.dlo"));
  EXPECT_TRUE(m->active);
  EXPECT_TRUE(m->threadCallsDisabled);
  // The count is what the module's LibNumberClasses reported.
  EXPECT_EQ(m->numClasses, 3);
  // The module answers every text from one buffer; the host kept copies.
  EXPECT_EQ(m->description, L"Test Module");
  const host::ClassEntry* alpha = host::FindClass(kTestSuper, kAlpha);
  const host::ClassEntry* beta = host::FindClass(kTestSuper, kBeta);
  ASSERT_TRUE(alpha && beta);
  EXPECT_EQ(alpha->className, L"Test Alpha");
  EXPECT_EQ(beta->className, L"Test Beta");
  EXPECT_EQ(alpha->category, L"Test Category");
  EXPECT_EQ(alpha->module, m);
  // The descriptor's HInstance is the handle the loader gave the module.
  EXPECT_EQ(alpha->desc->HInstance(), m->instance);
  EXPECT_EQ(host::FindClass(0x20, kAlpha), nullptr);  // the superclass is part of the key

  // Classes are entered before LibInitialize runs, after the version, description, deferral and
  // count queries.
  EXPECT_EQ(CallLog(m),
            "DllMain(1),LibVersion,LibDescription,CanAutoDefer,LibNumberClasses,"
            "LibClassDesc(0),LibClassDesc(1),LibClassDesc(2),LibInitialize");
}

TEST_F(PluginLoaderTest, UnloadShutsDownDetachesAndRemovesTheClasses) {
  host::LoadedModule* m = host::LoadPluginFile(Add("tm_good", "good.dlo"));
  size_t before = host::AllClasses().size();
  host::UnloadPlugin(m);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(host::FindClass(kTestSuper, kAlpha), nullptr);
  EXPECT_EQ(host::AllClasses().size(), before - 2);
  EXPECT_TRUE(LoadedHere().empty());
  std::string log = CallLog(m);
  // The last 22 characters of the log show that shutdown ran before the detach.
  EXPECT_EQ(log.substr(log.size() - 22), "LibShutdown,DllMain(0)");
}

struct Refusal {
  const char* module;  // nullptr: a file that is no module at all
  const char* file;
  // Texts the refusal message must contain besides the file's path.
  std::vector<std::string> mentions;
  // A class the refused module declares, which must not be in the directory afterwards.
  Class_ID firstClass;
};

class ModuleRefusal : public PluginLoaderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ModuleRefusal, RefusedModuleIsNamedAndLeavesNoClass) {
  const Refusal& r = GetParam();
  std::string path;
  if (r.module) {
    path = Add(r.module, r.file);
  } else {
    path = (folder / r.file).string();
    // A plain text file, which cannot be opened as a module.
    std::ofstream(path) << "not a module\n";
  }
  size_t classesBefore = host::AllClasses().size();
  std::string msg = Message([&] { host::LoadPluginFile(path); });
  EXPECT_NE(msg.find(path), std::string::npos) << msg;
  for (const std::string& m : r.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg;
  EXPECT_EQ(host::FindClass(kTestSuper, r.firstClass), nullptr);
  EXPECT_EQ(host::AllClasses().size(), classesBefore);
  EXPECT_TRUE(LoadedHere().empty());
}

// Cases: a wrong version, where the message shows both version numbers; a missing LibShutdown; two
// classes with one ID inside one module; a failing LibInitialize; and a file that is not a module.
INSTANTIATE_TEST_SUITE_P(
    Loader, ModuleRefusal,
    ::testing::Values(
        Refusal{"tm_wrong_version", "wrong.dlo", {"0x71484500", "0x71484600"}, Class_ID(0x7e570021, 1)},
        Refusal{"tm_no_shutdown", "noshutdown.dlo", {"does not export LibShutdown"}, Class_ID(0x7e570031, 1)},
        Refusal{"tm_dup_within", "twice.dlo", {"\"Test Alpha\"", "\"Test Alpha Twin\""}, Class_ID(0x7e570041, 1)},
        Refusal{"tm_init_fails", "initfails.dlo", {"failed to initialize"}, Class_ID(0x7e570051, 1)},
        Refusal{nullptr, "junk.dlo", {"cannot be opened"}, Class_ID(0x7e570001, 1)}),
    testsupport::CaseNamesBy([](const Refusal& c) { return testsupport::CaseName(c.module); }));

TEST_F(PluginLoaderTest, ClassIdTakenByAnotherModuleRefusesTheNewcomerNamingBoth) {
  host::LoadPluginFile(Add("tm_good", "good.dlo"));
  std::string copycat = Add("tm_dup_of_good", "copycat.dlo");
  std::string msg = Message([&] { host::LoadPluginFile(copycat); });
  // The message names the newcomer's file and class, the holder's class and file, and the ID in
  // upper-case hex.
  for (const char* m : {"copycat.dlo", "\"Copycat Alpha\"", "\"Test Alpha\"", "good.dlo", "0x7E570001"}) {
    EXPECT_NE(msg.find(m), std::string::npos) << m << " in " << msg;
  }
  // The first module keeps the class ID.
  EXPECT_EQ(host::FindClass(kTestSuper, kAlpha)->className, L"Test Alpha");
  EXPECT_EQ(LoadedHere(), std::vector<std::string>{"good.dlo"});
}

TEST_F(PluginLoaderTest, SameModuleLoadedTwiceIsRefused) {
  std::string path = Add("tm_good", "good.dlo");
  host::LoadPluginFile(path);
  EXPECT_NE(Message([&] { host::LoadPluginFile(path); }).find("already loaded"), std::string::npos);
  EXPECT_EQ(LoadedHere().size(), 1u);
}

TEST_F(PluginLoaderTest, FolderLoadsDloFilesInNameOrderAndReportsEveryRefusal) {
  Add("tm_good", "b_good.dlo");
  Add("tm_other", "a_other.dlo");
  Add("tm_wrong_version", "c_wrong.dlo");
  Add("tm_no_shutdown", "d_noshutdown.dlo");
  std::ofstream(folder / "notes.txt") << "not a plug-in\n";
  // A name ending in ".bak" and a text file are not loaded, and notes.txt is not reported.
  Add("tm_init_fails", "initfails.dlo.bak");

  // The two good modules still load, and every refusal is reported in the one message that is
  // thrown.
  std::string msg = Message([&] { host::LoadPluginFolder(folder.string()); });
  EXPECT_NE(msg.find("c_wrong.dlo"), std::string::npos) << msg;
  EXPECT_NE(msg.find("d_noshutdown.dlo"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("notes.txt"), std::string::npos) << msg;
  // Loaded in name order: a_other before b_good.
  EXPECT_EQ(LoadedHere(), (std::vector<std::string>{"a_other.dlo", "b_good.dlo"}));
  EXPECT_EQ(host::FindClass(kTestSuper, Class_ID(0x7e570011, 1))->className, L"Other Alpha");
}

TEST_F(PluginLoaderTest, MissingFolderIsAnError) {
  EXPECT_NE(Message([&] { host::LoadPluginFolder((folder / "nowhere").string()); }).find("does not exist"),
            std::string::npos);
}

TEST_F(PluginLoaderTest, StringsAreFoundThroughTheModuleHandle) {
  host::LoadedModule* m = host::LoadPluginFile(Add("tm_good", "good.dlo"));
  MCHAR buf[64] = L"junk";
  // The length returned counts characters without the terminator.
  EXPECT_EQ(LoadStringW(m->instance, 2, buf, 64), 10);
  EXPECT_EQ(WStr(buf), L"Test Alpha");
  EXPECT_EQ(LoadStringW(m->instance, 2, buf, 5), 4);  // cut to the room given, terminated
  EXPECT_EQ(WStr(buf), L"Test");
  // An unknown string ID gives 0 and an empty buffer.
  EXPECT_EQ(LoadStringW(m->instance, 99, buf, 64), 0);
  EXPECT_EQ(WStr(buf), L"");

  int notAModule = 0;
  // A null handle and a pointer that is no module handle both get 0 and FALSE.
  for (HINSTANCE h : {static_cast<HINSTANCE>(nullptr), reinterpret_cast<HINSTANCE>(&notAModule)}) {
    wcscpy(buf, L"junk");
    EXPECT_EQ(LoadStringW(h, 2, buf, 64), 0);
    EXPECT_EQ(DisableThreadLibraryCalls(h), FALSE);
  }
}

TEST_F(PluginLoaderTest, InProcessModuleTakesTheSameStepsFromItsTable) {
  // The code of a module, linked in: here taken from a copy opened by hand.
  std::string path = Add("tm_other", "linked.dlo");
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr);
  // Fills the export table by hand from a copy opened with dlopen, leaving LibShutdown out at
  // first.
  PluginExports ex;
  ex.DllMain = reinterpret_cast<decltype(ex.DllMain)>(dlsym(h, "DllMain"));
  ex.LibDescription = reinterpret_cast<decltype(ex.LibDescription)>(dlsym(h, "LibDescription"));
  ex.LibNumberClasses = reinterpret_cast<decltype(ex.LibNumberClasses)>(dlsym(h, "LibNumberClasses"));
  ex.LibClassDesc = reinterpret_cast<decltype(ex.LibClassDesc)>(dlsym(h, "LibClassDesc"));
  ex.LibVersion = reinterpret_cast<decltype(ex.LibVersion)>(dlsym(h, "LibVersion"));
  ex.LibInitialize = reinterpret_cast<decltype(ex.LibInitialize)>(dlsym(h, "LibInitialize"));
  ex.CanAutoDefer = reinterpret_cast<decltype(ex.CanAutoDefer)>(dlsym(h, "CanAutoDefer"));
  ex.StringTable = reinterpret_cast<decltype(ex.StringTable)>(dlsym(h, "HostModuleStringTable"));

  // The in-process path applies the same LibShutdown check as loading from a file.
  EXPECT_NE(Message([&] { host::LoadPluginInProcess("in-process test", ex); }).find("does not export LibShutdown"),
            std::string::npos);
  ex.LibShutdown = reinterpret_cast<decltype(ex.LibShutdown)>(dlsym(h, "LibShutdown"));
  host::LoadedModule* m = host::LoadPluginInProcess("in-process test", ex);
  // An in-process module has no dlopen handle of its own.
  EXPECT_EQ(m->dlHandle, nullptr);
  EXPECT_EQ(m->description, L"Other Module");
  EXPECT_TRUE(m->threadCallsDisabled);
  ASSERT_NE(host::FindClass(kTestSuper, Class_ID(0x7e570011, 1)), nullptr);
  EXPECT_EQ(host::FindClass(kTestSuper, Class_ID(0x7e570012, 1))->module, m);
}

// A class of the host itself.
class HostOwnClassDesc : public ClassDesc2 {
 public:
  // The name pointer is stored as it is, so the text must outlive the descriptor.
  explicit HostOwnClassDesc(const MCHAR* name) : name_(name) {}
  int IsPublic() override { return FALSE; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return name_; }
  SClass_ID SuperClassID() override { return 0x9003; }
  Class_ID ClassID() override { return Class_ID(0x7e57aaaa, 0); }
  const MCHAR* Category() override { return L""; }

 private:
  const MCHAR* name_;
};

TEST_F(PluginLoaderTest, HostClassesShareTheDirectoryAndItsDuplicateRule) {
  static HostOwnClassDesc own(L"Host Float");
  // A static's initializer runs once per process, so a repeated run of this test does not register
  // the class again; the comma expression yields true.
  static bool registered = (host::RegisterHostClass(&own), true);  // once per process
  ASSERT_TRUE(registered);
  const host::ClassEntry* e = host::FindClass(0x9003, Class_ID(0x7e57aaaa, 0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->desc, &own);
  EXPECT_EQ(e->module, nullptr);

  HostOwnClassDesc twin(L"Host Float Twin");
  // The same superclass and class ID are refused even though both are host classes; the message
  // names both classes and says the holder belongs to the host.
  std::string msg = Message([&] { host::RegisterHostClass(&twin); });
  EXPECT_NE(msg.find("\"Host Float Twin\""), std::string::npos) << msg;
  EXPECT_NE(msg.find("\"Host Float\" (superclass 0x9003"), std::string::npos) << msg;
  EXPECT_NE(msg.find("of the host"), std::string::npos) << msg;
  // The first registration is kept.
  EXPECT_EQ(host::FindClass(0x9003, Class_ID(0x7e57aaaa, 0))->desc, &own);
}

}  // namespace
