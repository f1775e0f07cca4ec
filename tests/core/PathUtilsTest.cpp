/*
 * Tests cover splitting a path at its last separator of either kind into base name and directory,
 * case-sensitive prefix checks, and the system and host temporary folders that decide whether a
 * path counts as temporary. The temp-folder fixture saves TMPDIR and resets the host's directory
 * settings before and after each test. Cases can therefore set both folders freely.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "CaseNames.h"
#include "Directories.h"
#include "core/PathUtils.h"

namespace {

struct PathCase {
  const wchar_t* path;
  const wchar_t* baseName;
  const wchar_t* directory;
};

class PathPartsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTest, SplitsAtLastSeparatorOfEitherKind) {
  EXPECT_EQ(GetFileBaseName(GetParam().path).str(), std::wstring(GetParam().baseName));
  EXPECT_EQ(GetDirectoryPart(GetParam().path).str(), std::wstring(GetParam().directory));
}

INSTANTIATE_TEST_SUITE_P(Paths, PathPartsTest,
                         ::testing::Values(PathCase{L"C:\\Refs\\tree.final.max", L"tree", L"C:\\Refs"},
                                           PathCase{L"C:\\Refs\\README", L"README", L"C:\\Refs"},
                                           PathCase{L"house.max", L"house", L"house.max"},
                                           PathCase{L"C:\\Refs\\tree.max", L"tree", L"C:\\Refs"},
                                           PathCase{L"/home/u/refs/car.max", L"car", L"/home/u/refs"},
                                           PathCase{L"C:\\mixed/dir\\a.b", L"a", L"C:\\mixed/dir"},
                                           PathCase{L"/srv/x.y/file", L"file", L"/srv/x.y"}),
                         testsupport::CaseNamesBy([](const PathCase& c) { return testsupport::CaseName(c.path); }));

TEST(StartsWithTest, ExactPrefixAndEmptyPrefix) {
  EXPECT_TRUE(StartsWith(L"/tmp/a.max", L"/tmp/"));
  EXPECT_FALSE(StartsWith(L"/TMP/a.max", L"/tmp/"));
  EXPECT_FALSE(StartsWith(L"/tm", L"/tmp/"));
  EXPECT_TRUE(StartsWith(L"anything", L""));
}

// Points the system and host temporary folders at known places and puts
// the environment back afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  // TMPDIR is recorded only when it is set, so TearDown knows whether to restore it or unset it.
  void SetUp() override {
    if (const char* t = std::getenv("TMPDIR")) savedTmp = t;
    host::ResetDirectories();
  }
  void TearDown() override {
    if (savedTmp)
      setenv("TMPDIR", savedTmp->c_str(), 1);
    else
      unsetenv("TMPDIR");
    host::ResetDirectories();
  }
  std::optional<std::string> savedTmp;
};

// The folder comes from TMPDIR with a trailing separator added, and falls back to /tmp/ when
// TMPDIR is unset.
TEST_F(TempFolderTest, SystemTempDirEndsWithSeparator) {
  setenv("TMPDIR", "/var/tmp/vt", 1);
  EXPECT_EQ(GetTempDir().str(), L"/var/tmp/vt/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempDir().str(), L"/tmp/");
}

TEST_F(TempFolderTest, HostTempDirJoinsWithPlatformSeparator) {
  host::SetDirectory(APP_TEMP_DIR, L"/home/u/.cache/vantorel-host/temp");
  EXPECT_EQ(GetHostTempDir().str(), L"/home/u/.cache/vantorel-host/temp/");
  EXPECT_EQ((GetHostTempDir() + L"VantorelBipData.bip").str(), L"/home/u/.cache/vantorel-host/temp/VantorelBipData.bip");
}

// A path is temporary only when it starts with one of the folders including its trailing
// separator. That is why /opt/host/temporary.max does not match /opt/host/temp/.
TEST_F(TempFolderTest, PathInEitherTempFolderIsTemporary) {
  setenv("TMPDIR", "/var/tmp/vt", 1);
  host::SetDirectory(APP_TEMP_DIR, L"/opt/host/temp");
  EXPECT_TRUE(IsTemporaryPath(L"/var/tmp/vt/scene.max"));
  EXPECT_TRUE(IsTemporaryPath(L"/opt/host/temp/render.max"));
  EXPECT_FALSE(IsTemporaryPath(L"/home/u/scene.max"));
  EXPECT_FALSE(IsTemporaryPath(L"/opt/host/temporary.max"));
  // Comparison is case-sensitive.
  EXPECT_FALSE(IsTemporaryPath(L"/VAR/tmp/vt/scene.max"));
}

// When neither folder can be obtained, both come back as null WStr values. No path then counts as
// temporary, even though StartsWith alone would match any text against an empty prefix.
TEST_F(TempFolderTest, FoldersThatCannotBeObtainedMatchNothing) {
  // A system folder longer than the system's path limit cannot be obtained.
  setenv("TMPDIR", ("/" + std::string(300, 'd')).c_str(), 1);
  host::SetDirectory(APP_TEMP_DIR, L"");
  EXPECT_TRUE(GetTempDir().isNull());
  EXPECT_TRUE(GetHostTempDir().isNull());
  EXPECT_FALSE(IsTemporaryPath(L"/home/u/scene.max"));
  EXPECT_FALSE(IsTemporaryPath(L"C:\\scenes\\a.max"));
}

}  // namespace
