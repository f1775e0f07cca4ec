// vantorel-host: the host stand-in as a program. It loads every plug-in of
// its plug-in folder, finishes start-up, then runs the given scripts in
// command-line order with the listener printed to standard output. The
// first script error ends the run: its message goes to standard error and
// the exit status is 1.
//
// Each command-line action is a Step; a new option that acts (rather than
// sets) adds a Step kind and a case in RunStep.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "IniFile.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "PluginLoader.h"
#include "SceneDump.h"
#include "UIRecorder.h"
#include "UIScale.h"

#ifndef VT_DEFAULT_PLUGIN_DIR
// Compile-time fallback used by PluginFolder when neither --plugins nor VANTOREL_PLUGIN_DIR gives
// a folder; a relative path resolves against the working directory.
#define VT_DEFAULT_PLUGIN_DIR "plugins"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitScriptError = 1;
// Returned both for a command line that ParseArgs refuses and for a plug-in folder that is not a
// directory.
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: vantorel-host [options] [script.ms ...]\n"
    "\n"
    "Loads every .dlo plug-in of the plug-in folder, then runs the scripts and\n"
    "-e texts in the order given, printing the listener to standard output.\n"
    "A script error prints its message (with line and column) to standard error\n"
    "and ends the run with exit status 1.\n"
    "\n"
    "Options:\n"
    "  --plugins DIR  plug-in folder (default: $VANTOREL_PLUGIN_DIR, else the\n"
    "                 build tree's plugins folder)\n"
    "  --ini FILE     the host's INI file (default: $VANTOREL_HOST_INI, else\n"
    "                 $XDG_CONFIG_HOME or ~/.config, then vantorel-host/3dsmax.ini)\n"
    "  -e TEXT        run TEXT as a script (repeatable)\n"
    "  --dump         print the scene's text dump at this point of the run\n"
    "  --dump-file FILE  print the text dump of a scene file (the scene is not\n"
    "                 touched)\n"
    "  --quiet        quiet mode: run without a user; plug-ins show no dialogs\n"
    "  --ui-scale F   the user-interface scale factor, 1 to 5 (1 = 100 %, the\n"
    "                 default; 1.5 = 150 %): dialogs are laid out at this scale\n"
    "  --help         show this text\n"
    "\n"
    "Dialogs and message boxes are never shown: they are answered with their\n"
    "default button and reported on standard error; a dialog that reports\n"
    "where its controls lay as it closed reports that after it.\n";

// One action, kept in command-line order; value holds the script text for Text, the path for File
// and DumpFile, and is empty for Dump.
struct Step {
  enum class Kind { Text, File, Dump, DumpFile };
  Kind kind;
  std::string value;
};

struct Options {
  std::string pluginDir;
  std::string iniFile;
  bool quiet = false;
  bool help = false;
  float uiScale = 1.0f;
  std::vector<Step> steps;
};

// Answers false (with a message on stderr) for a command line it cannot use.
bool ParseArgs(int argc, char** argv, Options& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the next argument by advancing i, so the loop skips over it; at the end of argv it
    // reports the missing value and answers null.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "vantorel-host: " << a << " needs " << what << "\n";
        return nullptr;
      }
      return argv[++i];
    };
    // After "--", every argument is taken as a script file, and so is an empty argument, one not
    // starting with a dash, or a lone "-".
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      o.steps.push_back({Step::Kind::File, a});
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--ui-scale") {
      const char* v = value("a scale factor");
      if (!v) return false;
      char* end = nullptr;
      // Example: "1.5" parses fully and passes; "" and "abc" leave end at v, "2x" leaves end on
      // the "x", and a value SetUIScaleFactor refuses also fails, each giving exit status 2. The
      // factor is applied here already and set again in Run.
      o.uiScale = std::strtof(v, &end);
      if (end == v || *end != '\0' || !host::SetUIScaleFactor(o.uiScale)) {
        std::cerr << "vantorel-host: --ui-scale needs a number from 1 to 5\n";
        return false;
      }
    } else if (a == "--plugins") {
      const char* v = value("a folder");
      if (!v) return false;
      o.pluginDir = v;
    } else if (a == "--ini") {
      const char* v = value("a file");
      if (!v) return false;
      o.iniFile = v;
    } else if (a == "--dump") {
      o.steps.push_back({Step::Kind::Dump, std::string()});
    } else if (a == "--dump-file") {
      const char* v = value("a scene file");
      if (!v) return false;
      o.steps.push_back({Step::Kind::DumpFile, v});
    } else if (a == "-e") {
      const char* v = value("a script text");
      if (!v) return false;
      o.steps.push_back({Step::Kind::Text, v});
    } else {
      std::cerr << "vantorel-host: unknown option " << a << " (see --help)\n";
      return false;
    }
  }
  return true;
}

std::string PluginFolder(const Options& o) {
  if (!o.pluginDir.empty()) return o.pluginDir;
  // An environment variable that is set but empty counts as unset.
  if (const char* env = std::getenv("VANTOREL_PLUGIN_DIR"); env && *env) return env;
  return VT_DEFAULT_PLUGIN_DIR;
}

void ShowUIEvent(const host::UIEvent& e) {
  switch (e.kind) {
    case host::UIEventKind::Dialog:
      // A dialog that carries a layout report prints that block as it stands, with no newline
      // added; any other dialog gets one line of title and text.
      if (e.layout.Length() > 0)
        std::cerr << "[dialog " << e.id << " layout]\n" << e.layout.ToUTF8();
      else
        std::cerr << "[dialog " << e.id << "] " << e.title.ToUTF8() << ": " << e.text.ToUTF8() << "\n";
      break;
    case host::UIEventKind::MessageBox:
      std::cerr << "[message box] " << e.title.ToUTF8() << ": " << e.text.ToUTF8() << "\n";
      break;
    case host::UIEventKind::Beep:
      break;
  }
}

// Answers false and fills error when the step failed.
bool RunStep(const Step& step, WStr& error) {
  switch (step.kind) {
    case Step::Kind::Text:
      return host::RunScriptText(WStr::FromUTF8(step.value), error, "-e");
    case Step::Kind::File:
      return host::RunScriptFile(step.value, error);
    case Step::Kind::Dump:
      std::cout << host::DumpScene().ToUTF8() << std::flush;
      return true;
    case Step::Kind::DumpFile:
      // A DumpFile failure is turned into a step error like a script error, so it also ends the
      // run with status 1.
      try {
        std::cout << host::DumpSceneFile(WStr::FromUTF8(step.value)).ToUTF8() << std::flush;
        return true;
      } catch (const MAXException& e) {
        error = e.message;
        return false;
      }
  }
  // Reached only for a Kind value outside the enum.
  return false;
}

int Run(const Options& o) {
  // The INI path, quiet mode, scale and both echoes are set before any plug-in loads, so modules
  // see them from their first call.
  if (!o.iniFile.empty()) host::SetIniFilePath(o.iniFile);
  host::SetQuietMode(o.quiet);
  host::SetUIScaleFactor(o.uiScale);
  host::SetUIEcho(ShowUIEvent);
  host::SetListenerEcho([](const WStr& text) { std::cout << text.ToUTF8() << std::flush; });

  const std::string folder = PluginFolder(o);
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false rather than a thrown
  // filesystem_error.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::cerr << "vantorel-host: the plug-in folder " << folder << " does not exist (see --plugins)\n";
    return kExitUsage;
  }
  try {
    host::LoadPluginFolder(folder);
  } catch (const MAXException& e) {
    // A refused module does not stop the host; the others are loaded.
    std::cerr << "vantorel-host: " << e.message.ToUTF8() << "\n";
  }
  // Called after the catch, so start-up is broadcast whether or not the folder load threw.
  host::FinishStartup();

  int status = kExitOk;
  for (const Step& step : o.steps) {
    WStr error;
    if (!RunStep(step, error)) {
      // Flushing standard output before writing standard error keeps the listener text ahead of
      // the error message when both streams share a terminal.
      std::cout << std::flush;
      std::cerr << error.ToUTF8() << "\n";
      status = kExitScriptError;
      break;
    }
  }
  std::cout << std::flush;
  // Reached after success and after a failed step alike; an exception thrown out of Run skips it.
  host::ShutdownPlugins();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Parsing finishes before --help is checked, so a bad option next to --help still exits with
  // status 2.
  if (!ParseArgs(argc, argv, o)) return kExitUsage;
  if (o.help) {
    std::cout << kUsage;
    return kExitOk;
  }
  try {
    return Run(o);
  } catch (const MAXException& e) {
    std::cerr << "vantorel-host: " << e.message.ToUTF8() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vantorel-host: " << e.what() << "\n";
  }
  // Any exception that escapes Run ends the program with status 1, the same as a script error.
  return kExitScriptError;
}
