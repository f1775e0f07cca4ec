/*
 * Tests the host's INI access, Get/Has/SetINISetting, on the file named by host::IniFilePath,
 * which a reset points at a fresh file in a temporary folder. Fixture helpers give that path as
 * WStr, and read or overwrite the file's raw bytes, so a test can start from hand-written content
 * and check the exact bytes a write leaves. The cases cover case-insensitive names, values kept
 * verbatim, other lines kept byte for byte, refusal of texts that cannot be stored as one UTF-8
 * line, writes through a temporary file, and the order in which the file's location is chosen.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HostFixture.h"
#include "IniFile.h"

namespace {

namespace fs = std::filesystem;

class IniFileTest : public HostFixture {
 protected:
  // The INI calls take a wide path, so the UTF-8 path is converted.
  WStr Ini() const { return WStr::FromUTF8(host::IniFilePath()); }
  std::string Bytes() const {
    std::ifstream in(host::IniFilePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The temporary stream truncates the file and writes in binary mode, so CRLF endings and invalid
  // UTF-8 bytes reach the file unchanged.
  void Write(const std::string& bytes) const { std::ofstream(host::IniFilePath(), std::ios::binary) << bytes; }
};

TEST_F(IniFileTest, ResetPointsTheHostAtAFreshFileInATemporaryFolder) {
  std::string first = host::IniFilePath();
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(host::TestTempFolder()));
  EXPECT_FALSE(fs::exists(first));
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"PrintTimes", L"1"));
  host::ResetHostForTest();
  EXPECT_NE(host::IniFilePath(), first);
  EXPECT_FALSE(fs::exists(first));  // the old folder is gone with its file
  EXPECT_EQ(host::GetINISetting(Ini(), L"Vantorel", L"PrintTimes"), L"");
}

TEST_F(IniFileTest, ValuesRoundTripVerbatimInUtf8) {
  const WStr values[] = {
      L"12", L"", L"  padded  ", L"a=b=c", L"C:\\Scenes\\\"quoted\" dir", L"/home/üser/シーン", L"; not a comment"};
  int i = 0;
  for (const WStr& v : values) {
    WStr key;
    key.printf(L"Key%d", i++);
    ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", key, v)) << v.ToUTF8();
  }
  i = 0;
  for (const WStr& v : values) {
    WStr key;
    key.printf(L"Key%d", i++);
    EXPECT_EQ(host::GetINISetting(Ini(), L"Vantorel", key), v);
  }
  // The non-ASCII value is written as UTF-8 bytes, not in another encoding.
  EXPECT_NE(Bytes().find("Key5=/home/\xC3\xBCser/"), std::string::npos);
}

TEST_F(IniFileTest, MissingFileSectionOrKeyReadsEmpty) {
  EXPECT_EQ(host::GetINISetting(Ini(), L"Vantorel", L"PrintTimes"), L"");
  EXPECT_FALSE(host::HasINISetting(Ini(), L"Vantorel", L"PrintTimes"));
  host::SetINISetting(Ini(), L"Vantorel", L"PrintTimes", L"");
  EXPECT_TRUE(host::HasINISetting(Ini(), L"Vantorel", L"PrintTimes"));  // present, though empty
  EXPECT_EQ(host::GetINISetting(Ini(), L"Other", L"PrintTimes"), L"");
  // Keys match as whole names: "Print" does not find "PrintTimes".
  EXPECT_EQ(host::GetINISetting(Ini(), L"Vantorel", L"Print"), L"");
}

TEST_F(IniFileTest, NamesMatchWithoutLetterCaseAndKeepTheirSpellingAndOtherLines) {
  Write(
      "; settings\n"
      "[Other]\n"
      "PrintTimes=7\n"
      "\n"
      "[VANTOREL]\n"
      "  printtimes = 3\n"
      "LastFileDir=/old\n"
      "\n"
      "[Tail]\n"
      "x=1\n");
  // Section and key match without regard to letter case, and spaces around the key are dropped,
  // but the value keeps its leading space.
  EXPECT_EQ(host::GetINISetting(Ini(), L"vantorel", L"PRINTTIMES"), L" 3");
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"PrintTimes", L"4"));
  ASSERT_TRUE(host::SetINISetting(Ini(), L"vantorel", L"HideDuplicatedNamesWarning", L"1"));
  ASSERT_TRUE(host::SetINISetting(Ini(), L"New", L"k", L"v"));
  // The matched line is rewritten as key=value in the file's own spelling, without its
  // indentation; a new key goes after the section's last key, before the blank line; a new section
  // is added at the end after a blank line; all other lines stay as they were.
  EXPECT_EQ(Bytes(),
            "; settings\n"
            "[Other]\n"
            "PrintTimes=7\n"
            "\n"
            "[VANTOREL]\n"
            "printtimes=4\n"
            "LastFileDir=/old\n"
            "HideDuplicatedNamesWarning=1\n"
            "\n"
            "[Tail]\n"
            "x=1\n"
            "\n"
            "[New]\n"
            "k=v\n");
}

TEST_F(IniFileTest, SettingThatCannotBeOneLineIsRefusedAndChangesNothing) {
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"Key", L"kept"));
  std::string before = Bytes();
  struct Bad {
    const MCHAR* section;
    const MCHAR* key;
    const MCHAR* value;
  };
  // A line break in the value, '=' in the key, an empty key or section, ']' in the section, a
  // leading space in the key, or a key starting with '[' would be split or read back as something
  // else.
  const Bad cases[] = {{L"Vantorel", L"Key", L"two\nlines"},
                       {L"Vantorel", L"Key", L"cr\r"},
                       {L"Vantorel", L"K=ey", L"v"},
                       {L"Vantorel", L"", L"v"},
                       {L"", L"Key", L"v"},
                       {L"Van]torel", L"Key", L"v"},
                       {L"Vantorel", L" Key", L"v"},
                       {L"Vantorel", L"[Key", L"v"}};
  for (const Bad& b : cases) {
    EXPECT_FALSE(host::SetINISetting(Ini(), b.section, b.key, b.value)) << WStr(b.key).ToUTF8();
  }
  // None of the refused calls changed a byte of the file.
  EXPECT_EQ(Bytes(), before);
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFileAndCreatesMissingFolders) {
  fs::path nested = fs::path(host::TestTempFolder()) / "a" / "b" / "my.ini";
  ASSERT_TRUE(host::SetINISetting(WStr::FromUTF8(nested.string()), L"S", L"k", L"v"));
  ASSERT_TRUE(host::SetINISetting(WStr::FromUTF8(nested.string()), L"S", L"k", L"w"));
  EXPECT_EQ(host::GetINISetting(WStr::FromUTF8(nested.string()), L"S", L"k"), L"w");
  int files = 0;
  // Missing folders a and b were created, and after two writes the file is the only one in its
  // folder, so no temporary file is left.
  for (const auto& e : fs::directory_iterator(nested.parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, UnwritableTargetAnswersFalseAndKeepsTheOldFile) {
  // A folder where the file should be: the rename cannot replace it.
  fs::path dir = fs::path(host::TestTempFolder()) / "taken.ini";
  fs::create_directories(dir / "inside");
  // The failed write answers false rather than throwing, and the folder in the way is untouched.
  EXPECT_FALSE(host::SetINISetting(WStr::FromUTF8(dir.string()), L"S", L"k", L"v"));
  EXPECT_TRUE(fs::is_directory(dir / "inside"));
  EXPECT_EQ(host::GetINISetting(WStr::FromUTF8(dir.string()), L"S", L"k"), L"");
}

TEST_F(IniFileTest, CrlfFileAndByteOrderMarkAreRead) {
  Write("\xEF\xBB\xBF[Vantorel]\r\nPrintTimes=1\r\n");
  EXPECT_EQ(host::GetINISetting(Ini(), L"Vantorel", L"PrintTimes"), L"1");
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"LastFileDir", L"/x"));
  // The byte order mark is kept, and the added line uses CRLF like the lines around it.
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[Vantorel]\r\nPrintTimes=1\r\nLastFileDir=/x\r\n");
}

// Lines that are not valid UTF-8 (another program's Latin-1 path, a stray
// byte, a surrogate half written as UTF-8) keep their bytes through every
// kind of write, the key line's own key included; so does a last line
// without a line break.
TEST_F(IniFileTest, WritesKeepTheBytesOfEveryOtherLine) {
  const std::string head =
      "\xEF\xBB\xBF; caf\xE9\n"
      "[Other]\n"
      "Path=C:\\Sc\xE8nes\n"
      "Half=\xED\xA0\x80\n"
      "[Vantorel]\n"
      "K\xFFy=old\n"
      "Over\xC0\xAFlong=1\n";
  struct Edit {
    const MCHAR* section;
    const MCHAR* key;
    const MCHAR* value;
    std::string expected;
  };
  // Three kinds of write: replacing a key whose name holds an invalid byte (given as U+FFFD, the
  // character it reads as), adding a key to an existing section, and adding a section.
  const Edit edits[] = {
      {L"Vantorel", L"K\xFFFDy", L"new", head.substr(0, head.find("old")) + "new\nOver\xC0\xAFlong=1\n"},
      {L"Vantorel", L"Added", L"1", head + "Added=1\n"},
      {L"Fresh", L"k", L"v", head + "\n[Fresh]\nk=v\n"},
  };
  for (const Edit& w : edits) {
    Write(head);
    ASSERT_TRUE(host::SetINISetting(Ini(), w.section, w.key, w.value)) << WStr(w.key).ToUTF8();
    EXPECT_EQ(Bytes(), w.expected) << WStr(w.key).ToUTF8();
    EXPECT_EQ(host::GetINISetting(Ini(), w.section, w.key), WStr(w.value));
  }
  const std::string unterminated = "[S]\na=1";
  Write(unterminated);
  ASSERT_TRUE(host::SetINISetting(Ini(), L"S", L"a", L"2"));
  // A last line without a break keeps lacking one when it is rewritten; adding a key first ends
  // that line and then ends the new one.
  EXPECT_EQ(Bytes(), "[S]\na=2");
  ASSERT_TRUE(host::SetINISetting(Ini(), L"S", L"b", L"3"));
  EXPECT_EQ(Bytes(), "[S]\na=2\nb=3\n");
}

// A text UTF-8 cannot carry would be stored as something else: refused,
// and the file is not touched.
TEST_F(IniFileTest, TextsThatCannotBeStoredFaithfullyAreRefused) {
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"Key", L"kept"));
  const std::string before = Bytes();
  // Lone surrogate halves and a value beyond U+10FFFF have no UTF-8 form.
  const std::wstring loneHigh(1, static_cast<wchar_t>(0xD800));
  const std::wstring loneLow(1, static_cast<wchar_t>(0xDFFF));
  const std::wstring pastUnicode(1, static_cast<wchar_t>(0x110000));
  struct Bad {
    std::wstring section, key, value;
  };
  const Bad cases[] = {
      {L"Vantorel", L"Key", L"a" + loneHigh},
      {L"Vantorel", L"Key", loneLow},
      {L"Vantorel", L"Key" + pastUnicode, L"v"},
      {L"Van" + loneHigh, L"Key", L"v"},
      {L"Vantorel", L"Key", L"x" + pastUnicode + L"y"},
  };
  for (const Bad& b : cases) {
    EXPECT_FALSE(host::SetINISetting(Ini(), WStr(b.section), WStr(b.key), WStr(b.value)));
    EXPECT_EQ(Bytes(), before);
  }
  // The edges of what UTF-8 carries are stored and read back.
  const std::wstring edges = std::wstring(1, static_cast<wchar_t>(0xD7FF)) + static_cast<wchar_t>(0xE000) +
                             static_cast<wchar_t>(0xFFFD) + static_cast<wchar_t>(0x10FFFF);
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"Edges", WStr(edges)));
  EXPECT_EQ(host::GetINISetting(Ini(), L"Vantorel", L"Edges").str(), edges);
}

// Sets or clears an environment variable for the length of a scope.
class EnvScope {
 public:
  // Records whether the variable existed and its old value, then sets it, or unsets it when value
  // is nullptr; the destructor puts back what was there. name_ is stored as a pointer, so the name
  // must outlive the scope.
  EnvScope(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvScope() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(IniFileLocation, ExplicitPathThenEnvironmentThenPerUserDefault) {
  std::string kept = host::IniFilePath();
  // Clears the explicit path so the lookup falls back to the environment.
  host::SetIniFilePath("");
  {
    EnvScope ini("VANTOREL_HOST_INI", "/somewhere/host.ini");
    EnvScope xdg("XDG_CONFIG_HOME", "/cfg");
    EnvScope home("HOME", "/home/me");
    EXPECT_EQ(host::IniFilePath(), "/somewhere/host.ini");
    {
      EnvScope noIni("VANTOREL_HOST_INI", nullptr);
      // Without the explicit variable, the file is placed in a fixed subfolder of XDG_CONFIG_HOME,
      // and without that, in the same subfolder under HOME/.config.
      EXPECT_EQ(host::IniFilePath(), "/cfg/vantorel-host/3dsmax.ini");
      EnvScope noXdg("XDG_CONFIG_HOME", nullptr);
      EXPECT_EQ(host::IniFilePath(), "/home/me/.config/vantorel-host/3dsmax.ini");
    }
  }
  // Puts back the fixture's path so later tests keep using their temporary file.
  host::SetIniFilePath(kept);
  EXPECT_EQ(host::IniFilePath(), kept);
}

}  // namespace
