#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileDialog.h"
#include "HostFixture.h"
#include "UIRecorder.h"

namespace {

class FileDialogTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host::ClearUIRecorder();
    dir_ = std::filesystem::temp_directory_path() / ("vt_filedialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "sub");
    for (const char* name : {"a.max", "b.max", "sub/c.max"}) std::ofstream(dir_ / name) << "x";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WStr Path(const char* name) const { return WStr::FromUTF8((dir_ / name).string()); }
  std::filesystem::path dir_;
};

TEST_F(FileDialogTest, AnswersWhatTheUserPicked) {
  OpenFileDialog dialog;
  dialog.title = L"Pick";
  dialog.initialFolder = L"/start";
  dialog.templateId = 77;
  std::vector<WStr> result{L"before"};

  // Nothing picked, cancelled, a missing file, two files where one is
  // allowed: cancelled, result untouched.
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("a.max")});
  host::QueueUIAnswer(IDCANCEL);
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("gone.max")});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("a.max"), Path("b.max")});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{L"before"});
  ASSERT_EQ(host::RecordedUIEvents().size(), 4u);
  EXPECT_EQ(host::RecordedUIEvents()[0].id, 77);
  EXPECT_EQ(host::RecordedUIEvents()[0].title, WStr(L"Pick"));
  EXPECT_EQ(host::RecordedUIEvents()[0].text, WStr(L"/start"));

  host::QueueFileChoice({Path("a.max")});
  EXPECT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{Path("a.max")});

  dialog.multipleSelection = true;
  host::QueueFileChoice({Path("a.max"), Path("b.max")});
  EXPECT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, (std::vector<WStr>{WStr::FromUTF8(dir_.string()), L"a.max", L"b.max"}));
  // Files of two folders cannot be one selection.
  host::QueueFileChoice({Path("a.max"), Path("sub/c.max")});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
}

}  // namespace
