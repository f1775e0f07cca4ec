// The timing lines of a load and an unload, as a user of the host
// executable meets them: the host's INI file (or the plug-in's script
// function) turns them on; off, nothing of them is printed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "HostFixture.h"
#include "IniFile.h"

namespace {

struct RunResult {
  int status = -1;
  std::string output;
};

RunResult RunHost(const std::string& ini, const std::string& script) {
  RunResult result;
  const std::string command = std::string("\"") + VT_HOST_EXE + "\" --plugins \"" + VT_PLUGIN_DIR + "\" --ini \"" +
                              ini + "\" \"" + script + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A number as the load and unload print it: fixed notation, six decimals.
const char* const kSeconds = "[0-9]+\\.[0-9]{6}";

const std::regex& LoadLines() {
  static const std::regex re(std::string("\nVT Merge Time: ") + kSeconds + "\nVT Initialization Time: " + kSeconds +
                             "\n");
  return re;
}

const std::regex& UnloadLines() {
  static const std::regex re(std::string("\nVT Collect Time: ") + kSeconds + "\nVT Delete Time: " + kSeconds +
                             "\nVT Total Unloading Time: " + kSeconds);
  return re;
}

int CountOf(const std::string& text, const std::regex& re) {
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class PrintTimesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    dir_ = host::TestTempFolder();
    ini_ = dir_ + "/host.ini";
  }
  // A script that builds a master file, references it (a load), unloads
  // and reloads it (an unload, then a load), with marks between the steps.
  // first: a text run before the reference is added.
  std::string WriteScript(const std::string& first) {
    const std::string master = dir_ + "/master.max";
    const std::string script = dir_ + "/times.ms";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return script;
    std::fprintf(f,
                 "box name:\"Crate\"\nsaveMaxFile \"%s\"\nresetMaxFile #noPrompt\n%s\n"
                 "format \"<added>\"\nref = Vantorel.AddVantorel \"%s\"\n"
                 "format \"<unload>\"\nref.Unload()\n"
                 "format \"<reload>\"\nref.Reload()\nformat \"<end>\\n\"\n",
                 master.c_str(), first.c_str(), master.c_str());
    std::fclose(f);
    return script;
  }
  static std::string Between(const std::string& out, const char* from, const char* to) {
    const auto a = out.find(from);
    const auto b = out.find(to);
    if (a == std::string::npos || b == std::string::npos || b < a) return std::string();
    return out.substr(a, b - a);
  }
  std::string dir_;
  std::string ini_;
};

struct IniCase {
  const char* name;
  const wchar_t* value;  // the INI value of PrintTimes; null: no key
  bool prints;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class PrintTimesIniTest : public PrintTimesTest, public ::testing::WithParamInterface<IniCase> {};

// Each load prints its merge and initialization times, each unload its
// collect, delete and total times, in the exact form; off, none of it.
TEST_P(PrintTimesIniTest, LoadAndUnloadPrintTheirTimesOnlyWhenOn) {
  const IniCase& c = GetParam();
  if (c.value) {
    ASSERT_TRUE(host::SetINISetting(WStr::FromUTF8(ini_), L"Vantorel", L"PrintTimes", c.value));
  }
  const RunResult run = RunHost(ini_, WriteScript(""));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  ASSERT_NE(out.find("<end>"), std::string::npos) << out;
  const int expected = c.prints ? 1 : 0;
  const std::string added = Between(out, "<added>", "<unload>");
  const std::string unload = Between(out, "<unload>", "<reload>");
  const std::string reload = Between(out, "<reload>", "<end>");
  EXPECT_EQ(CountOf(added, LoadLines()), expected) << out;
  EXPECT_EQ(CountOf(added, UnloadLines()), 0) << out;
  EXPECT_EQ(CountOf(unload, UnloadLines()), expected) << out;
  EXPECT_EQ(CountOf(unload, LoadLines()), 0) << out;
  EXPECT_EQ(CountOf(reload, LoadLines()), expected) << out;
  if (!c.prints) {
    EXPECT_EQ(out.find("Time:"), std::string::npos) << out;
  }
  // A missing key is written as off.
  EXPECT_EQ(host::GetINISetting(WStr::FromUTF8(ini_), L"Vantorel", L"PrintTimes"), WStr(c.value ? c.value : L"0"));
}

INSTANTIATE_TEST_SUITE_P(Settings, PrintTimesIniTest,
                         ::testing::Values(IniCase{"On", L"1", true}, IniCase{"Off", L"0", false},
                                           IniCase{"NoKey", nullptr, false}),
                         [](const ::testing::TestParamInfo<IniCase>& info) { return info.param.name; });

// The plug-in's script function turns the lines on and off within a run,
// and keeps the choice in the INI file.
TEST_F(PrintTimesTest, ScriptFunctionSwitchesTheLines) {
  ASSERT_TRUE(host::SetINISetting(WStr::FromUTF8(ini_), L"Vantorel", L"PrintTimes", L"0"));
  const RunResult run = RunHost(ini_, WriteScript("Vantorel.PrintTimes true"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(CountOf(Between(run.output, "<added>", "<unload>"), LoadLines()), 1) << run.output;
  EXPECT_EQ(CountOf(Between(run.output, "<unload>", "<reload>"), UnloadLines()), 1) << run.output;
  EXPECT_EQ(host::GetINISetting(WStr::FromUTF8(ini_), L"Vantorel", L"PrintTimes"), WStr(L"1"));

  const RunResult off = RunHost(ini_, WriteScript("Vantorel.PrintTimes false"));
  ASSERT_EQ(off.status, 0) << off.output;
  EXPECT_NE(off.output.find("<end>"), std::string::npos) << off.output;
  EXPECT_EQ(off.output.find("Time:"), std::string::npos) << off.output;
  EXPECT_EQ(host::GetINISetting(WStr::FromUTF8(ini_), L"Vantorel", L"PrintTimes"), WStr(L"0"));
}

}  // namespace
