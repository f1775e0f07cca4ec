// The script runner: parses and evaluates a text, catches every error at
// the top (a script error never escapes to the caller, and never crashes the
// host), keeps the log of executed texts and the listener.
#include "MaxScript.h"

#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>

#include "FunctionPublishing.h"
#include "Hold.h"
#include "MAXException.h"
#include "RegularFile.h"
#include "SceneEvents.h"
#include "script/ScriptBuiltins.h"
#include "script/ScriptEvaluator.h"
#include "script/ScriptFP.h"
#include "script/ScriptParser.h"

namespace {

// Bounds on what the runner keeps: the oldest half goes when one is full.
constexpr size_t kMaxLogRecords = 50000;
constexpr size_t kMaxListenerChars = 8u << 20;
constexpr std::uintmax_t kMaxScriptFileBytes = 64u << 20;

struct RunnerState {
  std::vector<host::ScriptRecord> log;
  size_t dropped = 0;  // records dropped from the front, so a running record keeps its number
  std::wstring listener;
  std::function<void(const WStr&)> echo;
};

// Never destroyed: plug-ins may run scripts while the process exits.
RunnerState& RS() {
  static auto* s = new RunnerState;
  return *s;
}

size_t AddRecord(const WStr& text, int source, BOOL quiet, BOOL logQuiet) {
  RunnerState& s = RS();
  if (s.log.size() >= kMaxLogRecords) {
    size_t drop = kMaxLogRecords / 2;
    s.log.erase(s.log.begin(), s.log.begin() + static_cast<std::ptrdiff_t>(drop));
    s.dropped += drop;
  }
  host::ScriptRecord r;
  r.text = text;
  r.source = source;
  r.quietErrors = quiet;
  r.logQuietErrors = logQuiet;
  s.log.push_back(std::move(r));
  return s.dropped + s.log.size() - 1;
}

void FinishRecord(size_t number, bool ok, const WStr& error) {
  RunnerState& s = RS();
  if (number < s.dropped || number - s.dropped >= s.log.size()) return;
  host::ScriptRecord& r = s.log[number - s.dropped];
  r.succeeded = ok ? TRUE : FALSE;
  r.error = error;
}

// Runs body; answers false with the error's text on any failure.
template <typename Body>
bool Guarded(const Body& body, host::ScriptValue& value, WStr& error) {
  try {
    value = body();
    return true;
  } catch (const host::ScriptError& e) {
    error = e.Text();
  } catch (const MAXException& e) {
    error = WStr(L"-- Runtime error: ") + e.GetMessage();
  } catch (const std::bad_alloc&) {
    error = L"-- Runtime error: out of memory";
  } catch (const std::exception& e) {
    error = WStr(L"-- Runtime error: ") + WStr::FromUTF8(e.what());
  } catch (...) {
    error = L"-- Unknown system exception";
  }
  return false;
}

// Runs text; answers false with the error's text on any failure.
bool Run(const WStr& text, const WStr& sourceName, host::ScriptValue& value, WStr& error) {
  return Guarded(
      [&] {
        auto program = host::script::Parse(text, sourceName);
        return host::script::Evaluator(program).Run();
      },
      value, error);
}

// Script runs in progress, the outermost included (a plug-in may run a
// script from inside the user's).
int g_runDepth = 0;

bool RunRecorded(const WStr& text, int source, BOOL quiet, BOOL logQuiet, const WStr& sourceName,
                 host::ScriptValue& value, WStr& error) {
  size_t number = AddRecord(text, source, quiet, logQuiet);
  ++g_runDepth;
  bool ok = Run(text, sourceName, value, error);
  --g_runDepth;
  FinishRecord(number, ok, error);
  return ok;
}

// A script the user ran is a command of its own: once it is over (done or
// stopped by an error) the host is idle again, and the scene events its
// edits queued go out. A run nested in another one waits for the
// outermost; a plug-in's own runs are no user command.
void AfterUserScript() {
  if (g_runDepth == 0) host::DeliverPendingNodeEvents();
}

}  // namespace

BOOL ExecuteMAXScriptScript(const MCHAR* text, MAXScript::ScriptSource source, BOOL quietErrors, FPValue* result,
                            BOOL logQuietErrors) {
  return ExecuteMAXScriptScript(text, static_cast<int>(source), quietErrors, result, logQuietErrors);
}

BOOL ExecuteMAXScriptScript(const MCHAR* text, int source, BOOL quietErrors, FPValue* result, BOOL logQuietErrors) {
  if (result) result->Free();
  host::ScriptValue value;
  WStr error;
  if (!RunRecorded(WStr(text), source, quietErrors, logQuietErrors, WStr(), value, error)) {
    if (!quietErrors || logQuietErrors) ListenerPrint(error + L"\n");
    return FALSE;
  }
  if (result) host::script::ScriptResultToFPValue(value, *result);
  return TRUE;
}

void ListenerPrint(const WStr& text) {
  RunnerState& s = RS();
  s.listener += text.str();
  if (s.listener.size() > kMaxListenerChars) s.listener.erase(0, s.listener.size() - kMaxListenerChars / 2);
  if (s.echo) {
    auto echo = s.echo;
    echo(text);
  }
}

namespace host {

const std::vector<ScriptRecord>& ExecutedScripts() { return RS().log; }

void ClearScriptLog() {
  RunnerState& s = RS();
  s.dropped += s.log.size();
  s.log.clear();
}

WStr ListenerText() { return WStr(RS().listener); }
void ClearListener() { RS().listener.clear(); }
void SetListenerEcho(std::function<void(const WStr&)> echo) { RS().echo = std::move(echo); }

bool RunScriptFile(const std::string& path, WStr& error) {
  std::vector<std::uint8_t> raw;
  switch (ReadRegularFile(path, kMaxScriptFileBytes, raw)) {
    case FileReadResult::kRead:
      break;
    case FileReadResult::kNotRegular:
      error = WStr::FromUTF8("the script file " + path + " is not a regular file");
      return false;
    case FileReadResult::kTooLarge:
      error = WStr::FromUTF8("the script file " + path + " is too large");
      return false;
    case FileReadResult::kMissing:
      error = WStr::FromUTF8("cannot open the script file " + path);
      return false;
    case FileReadResult::kUnreadable:
      error = WStr::FromUTF8("cannot read the script file " + path);
      return false;
  }
  std::string bytes(raw.begin(), raw.end());
  WStr sourceName = WStr::FromUTF8(path);
  ScriptValue value;
  WStr scriptError;
  const bool ok = RunRecorded(WStr::FromUTF8(bytes), 0, FALSE, TRUE, sourceName, value, scriptError);
  AfterUserScript();
  if (ok) return true;
  error = sourceName + L": " + scriptError;
  return false;
}

bool RunScriptText(const WStr& text, WStr& error, const std::string& sourceName) {
  ScriptValue value;
  WStr scriptError;
  WStr source = WStr::FromUTF8(sourceName);
  const bool ok = RunRecorded(text, 0, FALSE, TRUE, source, value, scriptError);
  AfterUserScript();
  if (ok) return true;
  error = source + L": " + scriptError;
  return false;
}

void ResetScriptGlobals() { ResetScriptRuntimeState(); }

namespace {
int g_userCallbackDepth = 0;
// The runs among them that an undo or redo started.
int g_replayCallbackDepth = 0;

// Counts a callback's run while it lasts, however it ends. An undo or redo
// cannot begin while another one runs, so a run that began inside one ends
// before it.
class UserCallbackScope {
 public:
  UserCallbackScope() : ofReplay_(theHold.Restoring() || theHold.Redoing()) {
    ++g_userCallbackDepth;
    if (ofReplay_) ++g_replayCallbackDepth;
  }
  ~UserCallbackScope() {
    --g_userCallbackDepth;
    if (ofReplay_) --g_replayCallbackDepth;
  }
  UserCallbackScope(const UserCallbackScope&) = delete;
  UserCallbackScope& operator=(const UserCallbackScope&) = delete;

 private:
  bool ofReplay_;
};
}  // namespace

int RunningUserCallbacks() { return g_userCallbackDepth; }

int RunningUserCallbacksOfReplay() { return g_replayCallbackDepth; }

bool RunCallbackScript(const WStr& text, const std::shared_ptr<ScriptCallable>& fn, WStr& error) {
  ScriptValue value;
  const UserCallbackScope userCode;
  ++g_runDepth;
  bool ok = fn ? Guarded(
                     [&] {
                       ScriptCall call;
                       call.name = fn->Describe();
                       return fn->Call(call);
                     },
                     value, error)
               : Run(text, WStr(L"<callback>"), value, error);
  --g_runDepth;
  return ok;
}

}  // namespace host
