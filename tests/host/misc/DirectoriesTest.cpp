/*
 * Checks GetTempPathW's use of TMPDIR and its buffer-size answers, and the host's per-ID directory
 * table; the fixture saves TMPDIR in SetUp and restores or unsets it in TearDown, so no test leaks
 * its setting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>

#include "Directories.h"
#include "HostFixture.h"
#include "Interface.h"

namespace {

class DirectoriesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    if (const char* t = std::getenv("TMPDIR")) savedTmp = t;
  }
  void TearDown() override {
    if (savedTmp)
      setenv("TMPDIR", savedTmp->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  std::optional<std::string> savedTmp;
};

TEST_F(DirectoriesTest, TempPathEndsWithASeparatorAndReportsTheRoomItNeeds) {
  setenv("TMPDIR", "/var/tmp/work", 1);
  MCHAR buf[64];
  // Thirteen characters of TMPDIR plus the added separator: 14 characters copied, terminator not
  // counted.
  EXPECT_EQ(GetTempPathW(64, buf), 14u);
  EXPECT_STREQ(buf, L"/var/tmp/work/");
  MCHAR small[5] = L"keep";
  // A five-character buffer is too small, so nothing is written and the answer is the room needed,
  // 14 characters plus the terminator.
  EXPECT_EQ(GetTempPathW(5, small), 15u);
  EXPECT_STREQ(small, L"keep");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPathW(64, buf), 5u);
  EXPECT_STREQ(buf, L"/tmp/");
}

TEST_F(DirectoriesTest, HostTempDirExistsUntilATestSetsAnother) {
  WStr dir = GetCOREInterface()->GetDir(APP_TEMP_DIR);
  ASSERT_FALSE(dir.isNull());
  EXPECT_NE(dir.str().back(), L'/');
  EXPECT_TRUE(std::filesystem::is_directory(dir.ToUTF8()));

  host::SetDirectory(APP_TEMP_DIR, L"/srv/render/temp");
  const MCHAR* text = GetCOREInterface()->GetDir(APP_TEMP_DIR);
  EXPECT_STREQ(text, L"/srv/render/temp");
  EXPECT_EQ(GetCOREInterface()->GetDir(APP_TEMP_DIR), text);  // the same text stays valid
  EXPECT_STREQ(GetCOREInterface()->GetDir(12345), L"");

  // Resetting brings back the temp folder the host had before it was set here.
  host::ResetHostForTest();
  EXPECT_EQ(WStr(GetCOREInterface()->GetDir(APP_TEMP_DIR)), dir);
}

}  // namespace
