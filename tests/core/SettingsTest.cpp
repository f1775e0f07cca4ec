// Settings written by the plug-in land in the host's INI file and read back;
// outside values are stored verbatim and never run as script.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "IniFile.h"
#include "MaxScript.h"
#include "core/Settings.h"

namespace {

// Forgets the cached PrintTimes before and after each test, so the first GetPrintTimes of a test
// reads the INI file afresh.
class SettingsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ForgetCachedPrintTimes();
  }
  void TearDown() override { ForgetCachedPrintTimes(); }

  static WStr IniFile() { return WStr::FromUTF8(host::IniFilePath()); }
  // Reads the "Vantorel" section of the host's INI file directly, so the tests see what was stored
  // and not what the plug-in's getters answer.
  static WStr IniValue(const WStr& key) { return host::GetINISetting(IniFile(), L"Vantorel", key); }
  static bool HasIniKey(const WStr& key) { return host::HasINISetting(IniFile(), L"Vantorel", key); }
  // A value as a user would have put it into the INI file.
  static void WriteIni(const WStr& key, const WStr& value) {
    // ASSERT_TRUE in a helper returns only from the helper; the calling test goes on after a
    // failed write.
    ASSERT_TRUE(host::SetINISetting(IniFile(), L"Vantorel", key, value));
  }
};

TEST_F(SettingsTest, IntWrittenByThePluginReadsBack) {
  // Zero and a negative number must round-trip as well as an ordinary positive one.
  for (int value : {42, 0, -7}) {
    SetIniInt(L"Count", value);
    EXPECT_EQ(IniValue(L"Count"), WStr(std::to_wstring(value)));
    // Preset to 99 so a read that left the value alone would show as a mismatch.
    int read = 99;
    EXPECT_TRUE(GetIniInt(L"Count", read));
    EXPECT_EQ(read, value);
  }
}

TEST_F(SettingsTest, MissingKeyReadsAsMissingAndLeavesTheValueAlone) {
  int number = 5;
  // A missing key answers false and leaves the out-parameter untouched, here 5 and "kept".
  EXPECT_FALSE(GetIniInt(L"NoSuchKey", number));
  EXPECT_EQ(number, 5);
  WStr text = L"kept";
  EXPECT_FALSE(GetIniString(L"NoSuchKey", text));
  EXPECT_EQ(text, WStr(L"kept"));
}

TEST_F(SettingsTest, IntIsReadUpToTheFirstNonDigit) {
  struct Case {
    const wchar_t* text;
    int value;
  };
  // Digits are read up to the first non-digit: "12abc" gives 12, no digits give 0, leading spaces
  // are skipped, a minus sign is kept, and an overflowing number stops at 2147483647; every case
  // still answers true.
  for (const Case& c : {Case{L"12abc", 12}, Case{L"abc", 0}, Case{L"  7", 7}, Case{L"-3", -3},
                        Case{L"99999999999999999999", 2147483647}}) {
    WriteIni(L"Count", c.text);
    int read = -100;
    EXPECT_TRUE(GetIniInt(L"Count", read)) << WStr(c.text).ToUTF8();
    EXPECT_EQ(read, c.value) << WStr(c.text).ToUTF8();
  }
}

// Folder names are outside input: whatever they hold is stored as it is, and
// none of it runs as script.
TEST_F(SettingsTest, FolderIsStoredVerbatimAndRunsNoScript) {
  // The folders hold quotes, attempts to close a script string and call SetINISetting, a
  // verbatim-string marker, a trailing backslash, a literal backslash-n and non-ASCII letters.
  const wchar_t* folders[] = {
      L"C:\\Scenes\\Props",
      L"/home/user/a \"quoted\" folder",
      L"x\"; SetINISetting (getMAXIniFile()) \"Vantorel\" \"Injected\" \"1\"; \"",
      L"x\\\"; SetINISetting (getMAXIniFile()) \"Vantorel\" \"Injected\" \"1\" --",
      L"@\"verbatim\"",
      L"ends with a backslash\\",
      L"100% \\n not a line break",
      L"caf\u00e9 \u2713",
  };
  for (const wchar_t* folder : folders) {
    SetIniString(L"LastFileDir", folder);
    EXPECT_EQ(IniValue(L"LastFileDir"), WStr(folder)) << WStr(folder).ToUTF8();
    WStr read;
    EXPECT_TRUE(GetIniString(L"LastFileDir", read));
    EXPECT_EQ(read, WStr(folder));
    // The Injected key would appear only if part of a folder name had run as script.
    EXPECT_FALSE(HasIniKey(L"Injected")) << WStr(folder).ToUTF8();
  }
}

// A line break cannot be stored in one INI line: the write changes nothing
// and runs nothing else.
TEST_F(SettingsTest, FolderWithALineBreakIsNotStoredAndRunsNoScript) {
  // A known value is stored first, so the test can see that the write with line breaks leaves it
  // unchanged.
  SetIniString(L"LastFileDir", L"C:\\Old");
  SetIniString(L"LastFileDir", L"a\"\nSetINISetting (getMAXIniFile()) \"Vantorel\" \"Injected\" \"1\"\n\"");
  EXPECT_EQ(IniValue(L"LastFileDir"), WStr(L"C:\\Old"));
  EXPECT_FALSE(HasIniKey(L"Injected"));
}

TEST_F(SettingsTest, PrintTimesIsWrittenAsZeroWhenMissingThenServedFromTheCache) {
  // The key is absent at first; the first GetPrintTimes answers 0 and writes "0" to the file.
  EXPECT_FALSE(HasIniKey(L"PrintTimes"));
  EXPECT_EQ(GetPrintTimes(), 0);
  EXPECT_EQ(IniValue(L"PrintTimes"), WStr(L"0"));

  WriteIni(L"PrintTimes", L"5");
  size_t scripts = host::ExecutedScripts().size();
  // Once cached, the value ignores the 5 written behind the plug-in's back, and reading it runs no
  // script.
  EXPECT_EQ(GetPrintTimes(), 0);
  EXPECT_EQ(host::ExecutedScripts().size(), scripts);

  // SetPrintTimes updates both the INI file and the cache, so the next read answers 1 without
  // running a script.
  SetPrintTimes(1);
  EXPECT_EQ(IniValue(L"PrintTimes"), WStr(L"1"));
  scripts = host::ExecutedScripts().size();
  EXPECT_EQ(GetPrintTimes(), 1);
  EXPECT_EQ(host::ExecutedScripts().size(), scripts);
}

TEST_F(SettingsTest, PrintTimesIsReadOnceFromTheIniFile) {
  WriteIni(L"PrintTimes", L"4");
  EXPECT_EQ(GetPrintTimes(), 4);
  // The file's later 0 is never seen: the value read first, 4, stays cached.
  WriteIni(L"PrintTimes", L"0");
  EXPECT_EQ(GetPrintTimes(), 4);
}

TEST_F(SettingsTest, DuplicatedNamesWarningIsHiddenByAnyNonZeroValue) {
  // With no key stored, the warning is shown.
  EXPECT_TRUE(GetShowDuplicatedNamesWarning());
  struct Case {
    const wchar_t* stored;
    BOOL show;
  };
  // The stored key is a hide flag, so show is its negation: "0" shows, while "1" and "2" both
  // hide.
  for (const Case& c : {Case{L"0", TRUE}, Case{L"1", FALSE}, Case{L"2", FALSE}}) {
    WriteIni(L"HideDuplicatedNamesWarning", c.stored);
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), c.show) << WStr(c.stored).ToUTF8();
  }
  // The setter stores the inverse: showing FALSE writes "1", showing TRUE writes "0".
  SetShowDuplicatedNamesWarning(FALSE);
  EXPECT_EQ(IniValue(L"HideDuplicatedNamesWarning"), WStr(L"1"));
  EXPECT_FALSE(GetShowDuplicatedNamesWarning());
  SetShowDuplicatedNamesWarning(TRUE);
  EXPECT_EQ(IniValue(L"HideDuplicatedNamesWarning"), WStr(L"0"));
  EXPECT_TRUE(GetShowDuplicatedNamesWarning());
}

TEST_F(SettingsTest, MergeForNetworkRenderReadsMissingNegativeAndWordsAsZero) {
  EXPECT_EQ(ReadMergeForNetworkRender(), 0);
  struct Case {
    const wchar_t* stored;
    int value;
  };
  // Negative and non-numeric values read as 0, and other values are kept, so "-5" gives 0 and "3"
  // stays 3.
  for (const Case& c : {Case{L"-5", 0}, Case{L"word", 0}, Case{L"3", 3}, Case{L"0", 0}, Case{L"1", 1}}) {
    WriteIni(L"MergeForNetworkRender", c.stored);
    EXPECT_EQ(ReadMergeForNetworkRender(), c.value) << WStr(c.stored).ToUTF8();
  }
}

TEST_F(SettingsTest, MergeForNetworkRenderWritesOneOrZero) {
  // A BOOL is stored as "1" or "0", and each reads back as the same number.
  WriteMergeForNetworkRender(TRUE);
  EXPECT_EQ(IniValue(L"MergeForNetworkRender"), WStr(L"1"));
  EXPECT_EQ(ReadMergeForNetworkRender(), 1);
  WriteMergeForNetworkRender(FALSE);
  EXPECT_EQ(IniValue(L"MergeForNetworkRender"), WStr(L"0"));
  EXPECT_EQ(ReadMergeForNetworkRender(), 0);
}

}  // namespace
