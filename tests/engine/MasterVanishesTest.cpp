// A master that passes the check before a reload and is then deleted or
// replaced by something unreadable (a folder, a FIFO, a file cut short)
// by a user's callback while the reload runs: after the unload has taken
// the content away, before the merge brings it back. The reload brings
// back what the check read; the reference keeps its content and the
// user's edits, in the scene and in the saved scene, and the failure is
// reported. A master rewritten with other bytes at the same size is
// merged as it then is. A reload that finds its master as checked reads
// it no more than twice and writes no copy of it.
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "Directories.h"
#include "Interface.h"
#include "Notify.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "ProcessIo.h"
#include "core/VantorelNotifyCodes.h"
#include "engine/VantorelHelper.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

namespace fs = std::filesystem;

enum class Vanish { Deleted, Folder, Fifo, CutShort };
constexpr const char* kVanishNames[] = {"Deleted", "Folder", "Fifo", "CutShort"};

struct VanishCase {
  const char* name;
  const MCHAR* operation;
  // The notification whose callback takes the master away.
  int notification;
  bool persist;
  // A reset drops the user's edits by design.
  bool keepsEdits;
  // What the operation answers in the script, when it answers something.
  bool answers;
};

void PrintTo(Vanish kind, std::ostream* os) { *os << kVanishNames[static_cast<int>(kind)]; }
void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

constexpr int kReferenceErrorDialog = 132;

std::wstring LastReport() {
  const auto& events = host::RecordedUIEvents();
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->kind == host::UIEventKind::Dialog && it->id == kReferenceErrorDialog) return it->text.str();
  return std::wstring();
}

class MasterVanishesTest : public opstest::OperationsFixture,
                           public ::testing::WithParamInterface<std::tuple<Vanish, VanishCase>> {
 protected:
  // The callback's script that takes the master away ("masterFile"); what
  // replaces it by renaming ("preparedFile") is made beforehand (a script
  // cannot make a FIFO). Null when this machine cannot make it.
  WStr VanishScript(Vanish kind, const WStr& master) {
    const WStr prepared = FilePath("prepared");
    const std::string preparedPath = prepared.ToUTF8();
    Run(L"masterFile = @\"" + master + L"\"\npreparedFile = @\"" + prepared + L"\"");
    switch (kind) {
      case Vanish::Deleted:
        return L"deleteFile masterFile";
      case Vanish::Folder:
        return L"deleteFile masterFile; makeDir masterFile";
      case Vanish::Fifo:
        if (mkfifo(preparedPath.c_str(), 0600) != 0) return WStr();
        break;
      case Vanish::CutShort:
        fs::copy_file(master.ToUTF8(), preparedPath);
        fs::resize_file(preparedPath, fs::file_size(preparedPath) / 2);
        break;
    }
    return L"deleteFile masterFile; renameFile preparedFile masterFile";
  }
};

TEST_P(MasterVanishesTest, ReloadBringsBackWhatItsCheckRead) {
  const auto& [kind, c] = GetParam();
  const WStr master = SaveMaster();
  VantorelHelper* before = Reference(master);
  ASSERT_NE(before, nullptr);
  if (c.persist) Run(L"ref.PersistRef = true");
  EditContent();
  const int records = before->NumRefNodes();
  const WStr script = VanishScript(kind, master);
  if (script.isNull()) GTEST_SKIP() << "this machine cannot make a FIFO";
  // The user's callback runs once; the plug-in's codes are given by number.
  WStr add;
  add.printf(L"callbacks.addScript %d \"callbacks.removeScripts id:#vanish; %ls\" id:#vanish", c.notification,
             script.data());
  Run(add);

  host::ClearUIRecorder();
  const FPValue answer = Run(WStr(c.operation));
  Run(L"callbacks.removeScripts id:#vanish");
  // The callback ran: the master cannot be read any more.
  ASSERT_FALSE(GetCOREInterface()->CheckSceneFile(master.data()));

  // The failure is reported, and the operation says it failed.
  EXPECT_NE(LastReport().find(L"The file could not be read when it was merged"), std::wstring::npos)
      << WStr(LastReport()).ToUTF8();
  if (c.answers) {
    EXPECT_EQ(answer.i, 0);
  }
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);

  // The content is back, with the user's edits.
  VantorelHelper* helper = GetHelperOfNode(Run(L"ref").n);
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), records);
  EXPECT_EQ(Count(L"Crate"), 1);
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"MyLamp"), c.keepsEdits ? 1 : 0);
  EXPECT_EQ(Count(L"Lamp"), c.keepsEdits ? 0 : 1);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, c.keepsEdits ? TRUE : FALSE);
  if (!c.persist) return;

  // Kept in the scene: the content survives a save and an open.
  const WStr scene = FilePath("scene.max");
  EXPECT_EQ(Run(WStr(L"saveMaxFile \"") + scene + L"\"").i, TRUE);
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Run(WStr(L"loadMaxFile \"") + scene + L"\"").i, TRUE) << host::LastSceneFileError().ToUTF8();
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"MyLamp"), c.keepsEdits ? 1 : 0);
  EXPECT_EQ(Count(L"Lamp"), c.keepsEdits ? 0 : 1);
}

const VanishCase kVanishCases[] = {
    {"HelperReloadUnloadBegins", L"ref.Reload()", NOTIFY_VT_UNLOAD_BEGIN, true, true, true},
    {"HelperReloadLoadBegins", L"ref.Reload()", NOTIFY_VT_LOAD_BEGIN, true, true, true},
    {"GlobalReloadLoadBegins", L"Vantorel.ReloadVantorel #(1)", NOTIFY_VT_LOAD_BEGIN, true, true, false},
    {"HelperResetUnloadBegins", L"ref.Reset()", NOTIFY_VT_UNLOAD_BEGIN, true, false, true},
    {"PlainReloadLoadBegins", L"ref.Reload()", NOTIFY_VT_LOAD_BEGIN, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MasterVanishesTest,
                         ::testing::Combine(::testing::Values(Vanish::Deleted, Vanish::Folder, Vanish::Fifo,
                                                              Vanish::CutShort),
                                            ::testing::ValuesIn(kVanishCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Vanish, VanishCase>>& info) {
                           std::string name = std::get<1>(info.param).name;
                           name.append(kVanishNames[static_cast<int>(std::get<0>(info.param))]);
                           return name;
                         });

// The master rewritten by a user's callback after the check, with other
// bytes at the size the check read: the reload merges the file as it now
// is, not what the check read.
class MasterRewrittenTest : public opstest::OperationsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(MasterRewrittenTest, ReloadMergesTheFileAsItIsAtTheMerge) {
  const WStr master = FilePath("master.max");
  const WStr prepared = FilePath("prepared.max");
  // Two versions of one size: the box's name and place differ.
  Run(L"box name:\"Crate\" pos:[10,0,0]\nsaveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt\n"
      L"box name:\"Chest\" pos:[70,0,0]\nsaveMaxFile \"" + prepared + L"\"\nresetMaxFile #noPrompt\n");
  ASSERT_EQ(fs::file_size(master.ToUTF8()), fs::file_size(prepared.ToUTF8()));
  ASSERT_NE(Reference(master), nullptr);
  ASSERT_EQ(Count(L"Crate"), 1);
  Run(L"masterFile = @\"" + master + L"\"\npreparedFile = @\"" + prepared + L"\"");
  WStr add;
  add.printf(L"callbacks.addScript %d \"callbacks.removeScripts id:#rewrite; deleteFile masterFile; "
             L"renameFile preparedFile masterFile\" id:#rewrite",
             GetParam());
  Run(add);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  Run(L"callbacks.removeScripts id:#rewrite");
  ASSERT_FALSE(fs::exists(prepared.ToUTF8()));
  EXPECT_EQ(Count(L"Crate"), 0);
  ASSERT_EQ(Count(L"Chest"), 1);
  EXPECT_EQ(Run(L"$Chest.pos.x").f, 70.0f);
  EXPECT_FALSE(IsInOperation());
}

INSTANTIATE_TEST_SUITE_P(Notifications, MasterRewrittenTest, ::testing::Values(NOTIFY_VT_UNLOAD_BEGIN, NOTIFY_VT_LOAD_BEGIN),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == NOTIFY_VT_UNLOAD_BEGIN ? "UnloadBegins" : "LoadBegins");
                         });

// The check reads the master once and the merge compares it with what the
// check read: twice in all, and nothing written in the temporary folder
// (nor anywhere else: the reload writes far less than the file's size).
class MasterReadTest : public opstest::OperationsFixture {
 protected:
  // The host's temporary folder of this test alone: tests run side by side,
  // and another test's files there would count as a copy.
  void SetUp() override {
    opstest::OperationsFixture::SetUp();
    savedTemp_ = host::GetDirectory(APP_TEMP_DIR);
    std::filesystem::create_directories(FilePath("temp").ToUTF8());
    host::SetDirectory(APP_TEMP_DIR, FilePath("temp"));
  }
  void TearDown() override {
    host::SetDirectory(APP_TEMP_DIR, savedTemp_);
    opstest::OperationsFixture::TearDown();
  }

 private:
  WStr savedTemp_;
};

TEST_F(MasterReadTest, AReloadThatFindsItsMasterAsCheckedReadsItTwiceAndWritesNoCopy) {
  const auto io = testsupport::ReadProcessIo();
  if (!io) GTEST_SKIP() << "this kernel does not count a process's reads";
  const WStr master = FilePath("many.max");
  Run(L"for i = 1 to 2000 do box name:(\"Box\" + i as string) pos:[i, 0, 0]\nsaveMaxFile \"" + master +
      L"\"\nresetMaxFile #noPrompt\n");
  const std::uint64_t size = fs::file_size(master.ToUTF8());
  // Larger than the blocks the host reads and compares by, many times over.
  ASSERT_GT(size, std::uint64_t{1} << 20);
  ASSERT_NE(Reference(master), nullptr);
  // The files in the temporary folder, counted before the reload and while
  // it merges, when a copy would be there.
  struct TempFolder {
    static std::size_t Files() {
      std::size_t n = 0;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(fs::path(GetCOREInterface()->GetDir(APP_TEMP_DIR)), ec))
        n += entry.is_regular_file() ? 1 : 0;
      return n;
    }
    static void AtMerge(void* param, NotifyInfo*) { *static_cast<std::size_t*>(param) = Files(); }
  };
  std::size_t atMerge = 0;
  RegisterNotification(&TempFolder::AtMerge, &atMerge, NOTIFY_VT_LOAD_BEGIN);
  const std::size_t before = TempFolder::Files();
  const auto start = testsupport::ReadProcessIo();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  const auto end = testsupport::ReadProcessIo();
  UnRegisterNotification(&TempFolder::AtMerge, &atMerge, NOTIFY_VT_LOAD_BEGIN);
  EXPECT_EQ(Count(L"Box2000"), 1);
  EXPECT_EQ(atMerge, before);
  EXPECT_LE(end->read - start->read, 2 * size + size / 4) << "master of " << size << " bytes";
  EXPECT_LT(end->written - start->written, size / 4) << "master of " << size << " bytes";
}

}  // namespace
