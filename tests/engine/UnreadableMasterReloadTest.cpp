// A reload whose file cannot be read: the master gone, or something in its
// place that is not a readable scene file. The reference stays as it was,
// so a reference kept in the scene still has its content to save; the
// failure is reported. Driven from scripts: the helper's reload, the global
// reload, a new file name, and the helper's and the global reset (which
// would otherwise drop the content with every override).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "SceneFile.h"
#include "SceneFileFormat.h"
#include "UIRecorder.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

namespace fs = std::filesystem;

enum class BadMaster { Missing, Folder, Fifo, SymlinkLoop, NoPermission, TooLarge, CutShort };
enum class Entry { HelperReload, GlobalReload, NewFileName, HelperReset, GlobalReset };

constexpr const char* kKindNames[] = {"Missing", "Folder", "Fifo", "SymlinkLoop", "NoPermission", "TooLarge", "CutShort"};
constexpr const char* kEntryNames[] = {"HelperReload", "GlobalReload", "NewFileName", "HelperReset", "GlobalReset"};
constexpr int kReferenceErrorDialog = 132;

// The text of the last reference-error report, empty when there was none.
std::wstring LastReport() {
  const auto& events = host::RecordedUIEvents();
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->kind == host::UIEventKind::Dialog && it->id == kReferenceErrorDialog) return it->text.str();
  return std::wstring();
}

// Puts the bad kind at path, a copy of the good master at from (which may
// be path itself). False when this machine cannot make it (a user whom no
// permission stops).
bool MakeBadMaster(BadMaster kind, const fs::path& from, const fs::path& path) {
  const auto goodSize = fs::file_size(from);
  if (from != path) fs::copy_file(from, path);
  switch (kind) {
    case BadMaster::Missing:
      fs::remove(path);
      return true;
    case BadMaster::Folder:
      fs::remove(path);
      return fs::create_directory(path);
    case BadMaster::Fifo:
      fs::remove(path);
      return mkfifo(path.c_str(), 0600) == 0;
    case BadMaster::SymlinkLoop:
      fs::remove(path);
      fs::create_symlink(path, path);
      return true;
    case BadMaster::NoPermission:
      fs::permissions(path, fs::perms::none);
      return access(path.c_str(), R_OK) != 0;
    case BadMaster::TooLarge:
      // Sparse: only its size is large.
      fs::resize_file(path, host::kMaxSceneFileSize + 1);
      return true;
    case BadMaster::CutShort:
      fs::resize_file(path, goodSize / 2);
      return true;
  }
  return false;
}

class UnreadableMasterResetTest : public opstest::OperationsFixture {};

class UnreadableMasterReloadTest : public opstest::OperationsFixture,
                                   public ::testing::WithParamInterface<std::tuple<BadMaster, Entry>> {};

TEST_P(UnreadableMasterReloadTest, ReferenceKeepsItsContentRecordsAndFlags) {
  const auto [kind, entry] = GetParam();
  const WStr master = SaveMaster();
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  Run(L"ref.PersistRef = true");
  EditContent();
  const int records = helper->NumRefNodes();
  const int materials = helper->NumRefMaterials();
  const std::uint64_t fileTime = helper->GetFileTime();
  ASSERT_TRUE(helper->IsLoaded());

  const fs::path good(master.ToUTF8());
  const fs::path bad = entry == Entry::NewFileName ? fs::path(FilePath("other.max").ToUTF8()) : good;
  if (!MakeBadMaster(kind, good, bad)) GTEST_SKIP() << "this machine cannot make " << kKindNames[static_cast<int>(kind)];

  host::ClearUIRecorder();
  const auto start = std::chrono::steady_clock::now();
  switch (entry) {
    case Entry::HelperReload:
      EXPECT_EQ(Run(L"ref.Reload()").i, 0);
      break;
    case Entry::GlobalReload:
      Run(L"Vantorel.ReloadVantorel #(1)");
      break;
    case Entry::NewFileName:
      Run(WStr(L"ref.FileName = \"") + WStr::FromUTF8(bad.string()) + L"\"");
      break;
    case Entry::HelperReset:
      EXPECT_EQ(Run(L"ref.Reset()").i, 0);
      break;
    case Entry::GlobalReset:
      Run(L"Vantorel.ResetVantorel #(1)");
      break;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(LastReport().find(L"The reference keeps its content: its file cannot be read."), std::wstring::npos)
      << WStr(LastReport()).ToUTF8();

  // Nothing was unloaded: the content with the user's edits, its records
  // and the helper's flags are as they were.
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), records);
  EXPECT_EQ(helper->NumRefMaterials(), materials);
  EXPECT_EQ(helper->GetFileTime(), fileTime);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);

  // The content kept in the scene survives a save and an open.
  const WStr scene = FilePath("scene.max");
  EXPECT_EQ(Run(WStr(L"saveMaxFile \"") + scene + L"\"").i, TRUE);
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Run(WStr(L"loadMaxFile \"") + scene + L"\"").i, TRUE) << host::LastSceneFileError().ToUTF8();
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);

  std::error_code ec;
  fs::permissions(bad, fs::perms::owner_all, ec);
}

// A plain reference (not kept in the scene) checks its master before the
// unload as a kept one does: with the master gone, the reload answers
// failure and the helper keeps its content, records and the user's edits.
class UnreadablePlainMasterReloadTest : public opstest::OperationsFixture {};

TEST_F(UnreadablePlainMasterReloadTest, ReloadOfAPlainReferenceKeepsItsContent) {
  const WStr master = SaveMaster();
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(Run(L"ref.PersistRef").i, FALSE);
  EditContent();
  std::vector<RefNode*> records;
  for (RefNode* record : helper->RefNodes()) records.push_back(record);
  const int materials = helper->NumRefMaterials();
  INode* lamp = GetCOREInterface()->GetINodeByName(L"MyLamp");
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(helper->IsLoaded());
  fs::remove(fs::path(master.ToUTF8()));

  EXPECT_EQ(Run(L"ref.Reload()").i, 0);
  EXPECT_TRUE(helper->IsLoaded());
  ASSERT_EQ(helper->NumRefNodes(), static_cast<int>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(helper->RefNodes()[static_cast<int>(i)], records[i]) << i;
  EXPECT_EQ(helper->NumRefMaterials(), materials);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"MyLamp"), lamp);
  EXPECT_EQ(GetRefNodeFromAnim(lamp)->GetOwner(), helper);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

// The new file name is refused and stays the helper's: a reset that follows
// checks that file, and refuses too, keeping the content and the edits.
TEST_F(UnreadableMasterResetTest, ResetAfterARefusedNewFileNameKeepsTheContent) {
  const WStr master = SaveMaster();
  ASSERT_NE(Reference(master), nullptr);
  Run(L"ref.PersistRef = true\n$Lamp.name = \"MyLamp\"");
  const WStr missing = FilePath("missing.max");
  Run(WStr(L"ref.FileName = \"") + missing + L"\"");
  ASSERT_EQ(Count(L"MyLamp"), 1);

  host::ClearUIRecorder();
  Run(L"Vantorel.ResetVantorel #(1)");
  EXPECT_NE(LastReport().find(L"its file cannot be read"), std::wstring::npos) << WStr(LastReport()).ToUTF8();
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);

  const WStr scene = FilePath("scene.max");
  EXPECT_EQ(Run(WStr(L"saveMaxFile \"") + scene + L"\"").i, TRUE);
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Run(WStr(L"loadMaxFile \"") + scene + L"\"").i, TRUE) << host::LastSceneFileError().ToUTF8();
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableMasterReloadTest,
    ::testing::Combine(::testing::Values(BadMaster::Missing, BadMaster::Folder, BadMaster::Fifo, BadMaster::SymlinkLoop,
                                         BadMaster::NoPermission, BadMaster::TooLarge, BadMaster::CutShort),
                       ::testing::Values(Entry::HelperReload, Entry::GlobalReload, Entry::NewFileName,
                                         Entry::HelperReset, Entry::GlobalReset)),
    [](const ::testing::TestParamInfo<std::tuple<BadMaster, Entry>>& info) {
      std::string name = kEntryNames[static_cast<int>(std::get<1>(info.param))];
      name.append(kKindNames[static_cast<int>(std::get<0>(info.param))]);
      return name;
    });

}  // namespace
