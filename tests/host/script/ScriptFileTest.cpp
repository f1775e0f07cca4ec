// Script files named by a user: only a regular file is run; a folder, a
// device or a FIFO is refused at once, without waiting for a writer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "HostFixture.h"
#include "MaxScript.h"

namespace {

class ScriptFile : public HostFixture {};

TEST_F(ScriptFile, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
  const std::string folder = host::TestTempFolder() + "/scripts.ms";
  std::filesystem::create_directories(folder);
  const std::string fifo = host::TestTempFolder() + "/fifo.ms";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {folder, std::string("/dev/null"), fifo}) {
    WStr error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(host::RunScriptFile(path, error)) << path;
    EXPECT_NE(error.ToUTF8().find("not a regular file"), std::string::npos) << path << ": " << error.ToUTF8();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
  }
}

TEST_F(ScriptFile, ARegularFileRuns) {
  const std::string path = host::TestTempFolder() + "/run.ms";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("print (6 * 7)\n", f);
    std::fclose(f);
  }
  WStr error;
  host::ClearListener();
  EXPECT_TRUE(host::RunScriptFile(path, error)) << error.ToUTF8();
  EXPECT_NE(host::ListenerText().ToUTF8().find("42"), std::string::npos);
}

}  // namespace
