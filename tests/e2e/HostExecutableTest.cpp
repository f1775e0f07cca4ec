// The host executable, run as a user runs it (with test modules in a
// plug-in folder of its own, not the build's plug-in).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"

namespace {

namespace fs = std::filesystem;

// status stays -1 when the process does not exit normally.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps the text in single quotes for the shell, turning each embedded quote into '\'' (close,
// escaped quote, reopen): it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads the whole file as raw bytes, with no line-ending changes.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class HostExecutableTest : public HostFixture {
 protected:
  // Each test gets its own temporary folder, with a plugins folder inside it that holds only the
  // modules the test copies in.
  void SetUp() override {
    HostFixture::SetUp();
    dir = fs::path(host::TestTempFolder());
    plugins = dir / "plugins";
    fs::create_directories(plugins);
  }

  // Runs the executable with an INI file of the test's own.
  RunResult Run(const std::vector<std::string>& args) {
    // Every run names the test's own INI file, so no run reads or writes another INI file; each
    // argument is quoted on its own.
    std::string cmd = Quote(VT_HOST_EXE) + " --ini " + Quote((dir / "host.ini").string());
    for (const std::string& a : args) cmd.append(" ").append(Quote(a));
    cmd.append(" >").append(Quote((dir / "out").string()));
    // Output goes to files read back after the run, and stdin comes from /dev/null so the host can
    // never wait for input.
    cmd.append(" 2>").append(Quote((dir / "err").string())).append(" </dev/null");
    RunResult r;
    int raw = std::system(cmd.c_str());
    // A run killed by a signal reports -1 rather than an exit code.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "out");
    r.err = Slurp(dir / "err");
    return r;
  }

  void AddModule(const std::string& module, const std::string& as) {
    // Copies the module under a new name, which is the name the host reports; copy_file throws if
    // that name already exists.
    fs::copy_file(fs::path(VT_TEST_MODULE_DIR) / (module + ".dlo"), plugins / as);
  }

  fs::path dir, plugins;
};

TEST_F(HostExecutableTest, HelpNamesEveryOption) {
  RunResult r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  // Help goes to stdout with status 0 and must show each option with its argument name.
  for (const char* opt : {"--plugins DIR", "--ini FILE", "-e TEXT", "--quiet", "--ui-scale F", "--help"}) {
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
  }
}

TEST_F(HostExecutableTest, UnusableCommandLineExitsWithStatusTwoAndSaysWhy) {
  // The cases are an unknown option, options missing their argument, a plug-in folder that does
  // not exist, and a UI scale that is too small or not a number.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"-e"}, {"--plugins"}, {"--plugins", "/nonexistent/plugin/folder"}, {"--ui-scale", "0.5"},
      {"--ui-scale", "big"}};
  for (const auto& args : cases) {
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_FALSE(r.err.empty()) << args[0];
  }
}

TEST_F(HostExecutableTest, PluginsStartAfterLoadingAndShutDownAtExit) {
  AddModule("tm_good", "good.dlo");
  AddModule("tm_wrong_version", "wrong.dlo");
  // The folder holds only the two test modules, not the build's plug-in.
  RunResult r = Run({"--plugins", plugins.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // A refused module is reported; the others run.
  EXPECT_NE(r.err.find("wrong.dlo was built for plug-in version 0x71484500"), std::string::npos) << r.err;
  // The three lines must appear together and in this order: startup after loading, then the
  // shutdown notification, then LibShutdown.
  std::string expected =
      "[message box] Test Module: startup\n"
      "[message box] Test Module: shutdown notification\n"
      "[message box] Test Module: LibShutdown\n";
  EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
}

// A user's script opens the reference-file browser at 150 % after queueing
// a resize: the dialog reports where its controls lay as it closed.
TEST_F(HostExecutableTest, TheBrowseDialogIsLaidOutAtTheUIScale) {
  // The -e scripts run in command-line order, so the resize is queued before the dialog opens and
  // the layout is printed after it closes.
  RunResult r = Run({"--plugins", VT_PLUGIN_DIR, "--ui-scale", "1.5", "-e", "queueDialogResize 736 340", "-e",
                     "Vantorel.AddVantorelDialog()", "-e", "format \"%\" (lastDialogLayout())"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The host writes the layout to stderr; the script's format writes the same text to stdout,
  // which must start with the client size.
  EXPECT_NE(r.err.find("[dialog 115 layout]\nclient 736,340\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("client 736,340\n", 0), 0u) << r.out;
  // OK, Cancel, "+" and the folder list.
  for (const char* line : {"\n1 598,261,710,293\n", "\n2 598,299,710,331\n", "\n3231 556,261,592,293\n",
                           "\n3229 108,9,710,434\n"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

TEST_F(HostExecutableTest, ScriptsRunInCommandLineOrderAndTheFirstErrorEndsTheRun) {
  // A script file placed between -e options runs in its place in the order.
  std::ofstream(dir / "two.ms") << "format \"two\\n\"\n";
  RunResult ok = Run({"--plugins", plugins.string(), "-e", "format \"one\\n\"", (dir / "two.ms").string(), "-e",
                      "format \"three\\n\""});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "one\ntwo\nthree\n");

  RunResult bad =
      Run({"--plugins", plugins.string(), "-e", "format \"a\\n\"", "-e", "x = (1 +", "-e", "format \"c\\n\""});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "a\n");
  EXPECT_FALSE(bad.err.empty());
}

TEST_F(HostExecutableTest, ScriptFileRegistersCallbacksAndTheirErrorsDoNotEndTheRun) {
  // Two callbacks run when the box is added: one prints its name, and the other calls an undefined
  // function, whose error is printed while the script goes on to "end".
  std::ofstream(dir / "callbacks.ms")
      << "callbacks.addScript #sceneNodeAdded \"format \\\"added %\\\\n\\\" (callbacks.notificationParam()).name\" "
         "id:#show\n"
         "callbacks.addScript #sceneNodeAdded \"noSuchFunction()\" id:#bad\n"
         "box name:\"Zed\"\n"
         "format \"end\\n\"\n";
  RunResult r = Run({"--plugins", plugins.string(), (dir / "callbacks.ms").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "added Zed\n"
            "-- Callback script error (#sceneNodeAdded, id:#bad)\n"
            "-- Type error: Call needs function or class, got: undefined (line 1, column 1)\n"
            "end\n");
}

TEST_F(HostExecutableTest, IniOptionNamesTheFileScriptsWrite) {
  RunResult r = Run({"--plugins", plugins.string(), "-e",
                     "SetINISetting (getMAXIniFile()) \"Vantorel\" \"LastFileDir\" \"/scenes\""});
  EXPECT_EQ(r.status, 0) << r.err;
  // The file holds only the section and key the script wrote.
  EXPECT_EQ(Slurp(dir / "host.ini"), "[Vantorel]\nLastFileDir=/scenes\n");
}

}  // namespace
