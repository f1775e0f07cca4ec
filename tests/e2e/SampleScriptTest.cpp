// The README's first command: the host executable loads the plug-in folder
// and runs the sample script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "HostFixture.h"
#include "IniFile.h"

namespace {

// Status stays -1 when popen fails or the host does not exit normally, so a test that expects 0 or
// 1 fails in either case.
struct RunResult {
  int status = -1;
  std::string output;
};

// The environment string goes in front of the quoted executable as shell assignments such as
// XDG_CACHE_HOME="dir", so it applies only to this one host process. The plug-in folder is always
// passed first, and 2>&1 sends stderr into the captured output, so error messages can be searched
// too.
RunResult RunHost(const std::string& arguments, const std::string& environment = std::string()) {
  RunResult result;
  std::string command =
      environment + "\"" + VT_HOST_EXE + "\" --plugins \"" + VT_PLUGIN_DIR + "\" " + arguments + " 2>&1";
  // popen runs the command through the shell, which is why the paths and the -e script need their
  // own quoting.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  // The output is read in chunks of up to 4096 bytes until end of file. Exactly n bytes are
  // appended each time, so a line split across two chunks still joins up.
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // pclose waits for the child and returns its wait status. It comes after the pipe is drained, so
  // the host is never left blocked on a full pipe.
  int status = pclose(pipe);
  // WEXITSTATUS gives the exit code from 0 to 255. A host killed by a signal maps to -1, the same
  // value a failed popen leaves.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class SampleScriptTest : public HostFixture {};

TEST_F(SampleScriptTest, ShowsThePluginItsClassesAndRoundTripsASetting) {
  // The INI file lives in the test's temporary folder. The script writes it during the run, and
  // the last check reads it from disk after the process has ended.
  std::string ini = host::TestTempFolder() + "/sample.ini";
  RunResult run = RunHost("--ini \"" + ini + "\" \"" + VT_EXAMPLES_DIR + "/sample.ms\"");
  // ASSERT stops the test here on a nonzero exit, so the searches below never run against the
  // output of a failed run. The whole output is printed for diagnosis.
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_NE(out.find("Plug-in Vantorel.dlo : \"Vantorel Node\" with 53 classes"), std::string::npos) << out;
  EXPECT_NE(out.find("Classes of Vantorel.dlo (53):"), std::string::npos) << out;
  EXPECT_NE(out.find("  0  VantorelHelper  superclass 0x00000050  class id (0x8663dfa5, 0x3f273879)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  48  EmptyShape  superclass 0x00000040  class id (0x8663dfa5, 0x3f273891)"), std::string::npos)
      << out;
  // Index 52 is the last of the 53 classes announced above, so this checks the end of the listing.
  EXPECT_NE(out.find("  52  RefAnimLinkTM  superclass 0x8663dfa8  class id (0x0003003b, 0x00000000)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("PrintTimes written 1, read back 1"), std::string::npos) << out;
  EXPECT_NE(out.find("PrintTimes restored to 0"), std::string::npos) << out;
  // The script writes 1, reads it back, then restores 0. The file must hold "0" once the host has
  // exited.
  EXPECT_EQ(host::GetINISetting(WStr::FromUTF8(ini), L"Vantorel", L"PrintTimes"), WStr(L"0"));
}

TEST_F(SampleScriptTest, ScriptErrorEndsTheRunWithItsLineAndColumn) {
  std::string ini = host::TestTempFolder() + "/error.ini";
  // In C++ source, \\\" becomes \" for the shell, so the host receives the argument pluginClasses
  // "NoSuch.dlo".
  RunResult run = RunHost("--ini \"" + ini + "\" -e \"pluginClasses \\\"NoSuch.dlo\\\"\"");
  // A script error ends the run with exit code 1, which is distinct from the -1 that RunHost uses
  // for a run that did not exit normally.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("NoSuch.dlo"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("line 1"), std::string::npos) << run.output;
}

// The scene sample: builds, saves, resets, opens and merges. Its temporary
// folder is the test's own, never the user's.
TEST_F(SampleScriptTest, SceneSampleBuildsSavesOpensAndMerges) {
  // XDG_CACHE_HOME is pointed at this folder, so the scene sample saves its file under
  // cache/vantorel-host/temp.
  std::string cache = host::TestTempFolder() + "/cache";
  RunResult run = RunHost("--ini \"" + host::TestTempFolder() + "/scene.ini\" \"" + VT_EXAMPLES_DIR + "/scene.ms\"",
                          "XDG_CACHE_HOME=\"" + cache + "\" ");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  std::string file = cache + "/vantorel-host/temp/vantorel-scene-sample.max";
  for (const std::string& line :
       {std::string("Built 4 nodes: #(\"Base\", \"Crate\", \"Lid\", \"Lamp\")"),
        std::string("The lid sits at [10,0,10] under $Crate, bent by 30.0 degrees"), "Saved to " + file + ": true",
        std::string("After the reset: 0 nodes"), std::string("Opened: true"), std::string("Merged: true"),
        std::string("Nodes after the merge: 8 (crates: 2)")})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // The dump of the opened scene names what was built.
  for (const char* part : {"Node \"Crate\"", "Node \"Lid\"", "angle = 30", "Material: Standard #1 \"Red\"",
                           "Layer \"Props\" parent=- hidden=0 frozen=0 nodes=3", "Layer \"Lights\""})
    EXPECT_NE(out.find(part, out.find("Opened: true")), std::string::npos) << part << "\n" << out;
  // "failed" is matched as a substring anywhere in the output, so any line containing that word
  // fails the test.
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
}

}  // namespace

namespace {

// The reference sample: a master referenced, a node deleted, renamed and
// given another material by the user, a new master saved, a reload.
TEST_F(SampleScriptTest, ReferenceSampleReloadsTheNewMasterAndKeepsTheUsersEdits) {
  std::string cache = host::TestTempFolder() + "/cache";
  RunResult run = RunHost("--quiet --ini \"" + host::TestTempFolder() + "/reference.ini\" \"" + VT_EXAMPLES_DIR +
                              "/reference.ms\"",
                          "XDG_CACHE_HOME=\"" + cache + "\" ");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  // Each line is searched on its own, so these checks do not test the order in which the lines
  // appear.
  for (const char* line : {"Master saved: true", "References: 1 (helper node vantorel-reference-master)",
                           "Scene nodes: #(\"vantorel-reference-master\", \"Crate\", \"Lid\", \"Lamp\")",
                           "After the user deleted the lamp: #(\"vantorel-reference-master\", \"Crate\", \"Lid\")",
                           "New master saved: true",
                           "After the reload: #(\"vantorel-reference-master\", \"MyCrate\", \"Shelf\")",
                           "Crate height now: 30.0 (material Blue)"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// The editor sample: a referenced material laid out in two views comes
// back at its places after a reload, run from a script file.
TEST_F(SampleScriptTest, SlateEditorSampleShowsTheReloadedMaterialWhereItWas) {
  std::string cache = host::TestTempFolder() + "/cache";
  RunResult run = RunHost("--quiet --ini \"" + host::TestTempFolder() + "/slate.ini\" \"" + VT_EXAMPLES_DIR +
                              "/slate-editor.ms\"",
                          "XDG_CACHE_HOME=\"" + cache + "\" ");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* line :
       {"Master saved: true", "Views: 2 (2 and 1 nodes)", "Reloaded material is new: true",
        "Layout: 2 nodes, Red at [120,-40]", "Detail: 1 nodes, Red at [-300,75]",
        "The user's node: at [5,5], selected true", "Holder nodes left: 0"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(SampleScriptTest, SaveOpenSampleKeepsOnlyThePersistedReferenceInTheFileAndBringsBothBack) {
  std::string cache = host::TestTempFolder() + "/cache";
  RunResult run = RunHost("--quiet --ini \"" + host::TestTempFolder() + "/save-open.ini\" \"" + VT_EXAMPLES_DIR +
                              "/save-open.ms\"",
                          "XDG_CACHE_HOME=\"" + cache + "\" ");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  const size_t fileStart = out.find("The file as written:");
  const size_t fileEnd = out.find("Scene nodes after the save:");
  // Both markers must exist before substr. A missing start would make substr throw, and a missing
  // end would take the rest of the output.
  ASSERT_NE(fileStart, std::string::npos) << out;
  ASSERT_NE(fileEnd, std::string::npos) << out;
  // The text runs from the file dump up to the first later listing, so the node checks below see
  // only what was written to the file.
  const std::string written = out.substr(fileStart, fileEnd - fileStart);
  EXPECT_NE(written.find("Node \"Lamp\""), std::string::npos) << written;
  // MyCrate and Lid are absent from the written file but reappear in the scene listings checked
  // below.
  EXPECT_EQ(written.find("Node \"MyCrate\""), std::string::npos) << written;
  EXPECT_EQ(written.find("Node \"Lid\""), std::string::npos) << written;
  for (const char* line :
       {"Scene nodes after the save: #(\"vantorel-save-open-props\", \"vantorel-save-open-lights\", \"Lamp\", \"Floor\", "
        "\"MyCrate\", \"Lid\")",
        "After opening: #(\"vantorel-save-open-props\", \"vantorel-save-open-lights\", \"Floor\", \"MyCrate\", \"Lid\", "
        "\"Lamp\")",
        "Lamp height: 90.0", "References left: 1",
        "Scene nodes: #(\"vantorel-save-open-lights\", \"Floor\", \"MyCrate\", \"Lid\", \"Lamp\")"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

}  // namespace
