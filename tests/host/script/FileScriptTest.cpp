// Files and folders from scripts: deleteFile, makeDir and renameFile answer
// whether they did it, and a refusal changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CaseNames.h"
#include "HostReset.h"
#include "ScriptFixture.h"

namespace {

namespace fs = std::filesystem;
using scripttest::Exec;

// All paths stay under the test temp folder.
class FileScript : public ScriptFixture {
 protected:
  static std::string PathOf(const char* name) { return host::TestTempFolder() + "/" + name; }
  // The @ prefix makes a verbatim script string, so backslashes in the path are not read as
  // escapes.
  static WStr Quoted(const std::string& path) { return WStr(L"@\"") + WStr::FromUTF8(path) + L"\""; }
  // Records a gtest failure if the script itself errored. It returns true only for a boolean true
  // result, so an error or any other result type counts as false.
  static bool Answer(const WStr& text) {
    auto o = Exec(text);
    EXPECT_TRUE(o.ok) << text.ToUTF8() << "\n" << o.error.ToUTF8();
    return o.ok && o.result.type == TYPE_BOOL && o.result.i != 0;
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // script sees it.
  static void WriteFile(const std::string& path, const char* text) { std::ofstream(path) << text; }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    // Reads the whole file; if it can't be opened, the result is an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(FileScript, DeleteFileDeletesFilesButNoFolder) {
  const std::string file = PathOf("a.txt");
  const std::string folder = PathOf("dir");
  WriteFile(file, "a");
  fs::create_directory(folder);
  EXPECT_TRUE(Answer(L"deleteFile " + Quoted(file)));
  EXPECT_FALSE(fs::exists(file));
  // Nothing there, or a folder: false, and the folder stays.
  EXPECT_FALSE(Answer(L"deleteFile " + Quoted(file)));
  // Asking deleteFile to remove a folder answers false and must leave the folder in place.
  EXPECT_FALSE(Answer(L"deleteFile " + Quoted(folder)));
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(FileScript, DeleteFileDeletesAFifoWithoutOpeningIt) {
  const std::string fifo = PathOf("pipe");
  // Opening a fifo with no writer blocks, so a hang here would show deleteFile opening the entry
  // before removing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(Answer(L"deleteFile " + Quoted(fifo)));
  // symlink_status checks the directory entry itself, without resolving it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fifo)));
}

TEST_F(FileScript, DeleteFileDeletesALinkNotWhatItNames) {
  const std::string file = PathOf("target.txt");
  const std::string link = PathOf("link.txt");
  WriteFile(file, "kept");
  fs::create_symlink(file, link);
  EXPECT_TRUE(Answer(L"deleteFile " + Quoted(link)));
  // The target keeps its content, so only the link was removed.
  EXPECT_EQ(ReadFile(file), "kept");
}

TEST_F(FileScript, MakeDirMakesOneFolderOrWithAllEveryMissingOne) {
  const std::string one = PathOf("one");
  const std::string deep = PathOf("two/three/four");
  EXPECT_TRUE(Answer(L"makeDir " + Quoted(one)));
  EXPECT_TRUE(fs::is_directory(one));
  // Already there: false.
  EXPECT_FALSE(Answer(L"makeDir " + Quoted(one)));
  // A missing parent needs all:true.
  EXPECT_FALSE(Answer(L"makeDir " + Quoted(deep)));
  // The refused deep call leaves no partial parents behind.
  EXPECT_FALSE(fs::exists(PathOf("two")));
  // An explicit all:false acts like no flag.
  EXPECT_FALSE(Answer(L"makeDir " + Quoted(deep) + L" all:false"));
  EXPECT_TRUE(Answer(L"makeDir " + Quoted(deep) + L" all:true"));
  EXPECT_TRUE(fs::is_directory(deep));
}

TEST_F(FileScript, RenameFileMovesButNeverReplaces) {
  const std::string from = PathOf("from.txt");
  const std::string to = PathOf("to.txt");
  WriteFile(from, "moved");
  EXPECT_TRUE(Answer(L"renameFile " + Quoted(from) + L" " + Quoted(to)));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(ReadFile(to), "moved");
  // Something at the new name: false, both stay as they are.
  WriteFile(from, "second");
  EXPECT_FALSE(Answer(L"renameFile " + Quoted(from) + L" " + Quoted(to)));
  EXPECT_EQ(ReadFile(from), "second");
  EXPECT_EQ(ReadFile(to), "moved");
  // Nothing at the old name: false.
  EXPECT_FALSE(Answer(L"renameFile " + Quoted(PathOf("none.txt")) + L" " + Quoted(PathOf("other.txt"))));
  // A failed rename creates nothing at the new name.
  EXPECT_FALSE(fs::exists(PathOf("other.txt")));
  // A folder moves too.
  fs::create_directory(PathOf("d1"));
  EXPECT_TRUE(Answer(L"renameFile " + Quoted(PathOf("d1")) + L" " + Quoted(PathOf("d2"))));
  EXPECT_TRUE(fs::is_directory(PathOf("d2")));
}

// text is the script to run; error is a substring expected in its error message.
struct FileErrorCase {
  const wchar_t* text;
  const wchar_t* error;
};

class FileScriptErrors : public FileScript, public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(FileScriptErrors, WrongArgumentsAreScriptErrors) {
  auto o = Exec(GetParam().text);
  EXPECT_FALSE(o.ok);
  // A substring match tolerates extra wording around the message. Streaming the full error shows
  // it on failure.
  EXPECT_NE(o.error.str().find(GetParam().error), std::wstring::npos) << o.error.ToUTF8();
}

// Each case is named from its script text through CaseName, since these cases carry no label.
INSTANTIATE_TEST_SUITE_P(Cases, FileScriptErrors,
                         ::testing::Values(FileErrorCase{L"deleteFile 3", L"to type: String"},
                                           FileErrorCase{L"deleteFile()", L"Argument count error"},
                                           FileErrorCase{L"deleteFile \"a\" force:true", L"Unknown property"},
                                           FileErrorCase{L"makeDir \"a\" all:1", L"to type: Boolean"},
                                           FileErrorCase{L"makeDir \"a\" deep:true", L"Unknown property"},
                                           FileErrorCase{L"renameFile \"a\"", L"Argument count error"},
                                           FileErrorCase{L"renameFile \"a\" #b", L"to type: String"}),
                         testsupport::CaseNamesBy([](const FileErrorCase& c) {
                           return testsupport::CaseName(c.text);
                         }));

}  // namespace
