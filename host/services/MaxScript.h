// The host's script runner (a small interpreter of the host's script
// language) and its listener. Every executed text is recorded for tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WStr.h"

class FPValue;

namespace MAXScript {
enum class ScriptSource : int { NotSpecified = 0, Embedded = 1, NonEmbedded = 2, Dynamic = 3 };
}

// Runs text. Answers TRUE on success; on a script error answers FALSE,
// leaves *result empty, and (unless quietErrors and !logQuietErrors) writes
// the error with its line and column to the listener.
HOST_API BOOL ExecuteMAXScriptScript(const MCHAR* text, MAXScript::ScriptSource source = MAXScript::ScriptSource::NotSpecified,
                                     BOOL quietErrors = FALSE, FPValue* result = nullptr, BOOL logQuietErrors = TRUE);
// The plug-in form that passes the source as a plain number.
HOST_API BOOL ExecuteMAXScriptScript(const MCHAR* text, int source, BOOL quietErrors = FALSE, FPValue* result = nullptr,
                                     BOOL logQuietErrors = TRUE);

// Writes to the listener (the plug-in's timing lines, print, format).
HOST_API void ListenerPrint(const WStr& text);

namespace host {

class ScriptCallable;

struct ScriptRecord {
  WStr text;
  int source = 0;
  BOOL quietErrors = FALSE;
  BOOL logQuietErrors = TRUE;
  BOOL succeeded = FALSE;
  WStr error;  // empty on success
};

HOST_API const std::vector<ScriptRecord>& ExecutedScripts();
HOST_API void ClearScriptLog();
HOST_API WStr ListenerText();
HOST_API void ClearListener();
// Mirrors every listener write (the executable prints to standard output).
HOST_API void SetListenerEcho(std::function<void(const WStr&)> echo);
// The user's scripts (the executable's): once one ends, done or stopped by
// an error, the scene events its edits queued are delivered (unless it ran
// inside another script). Each answers false and sets error on failure.
// Runs a script file.
HOST_API bool RunScriptFile(const std::string& path, WStr& error);
// Runs text not through the plug-in path (user input of the executable).
HOST_API bool RunScriptText(const WStr& text, WStr& error, const std::string& sourceName = "<text>");
// Drops every global variable the scripts set.
HOST_API void ResetScriptGlobals();
// The user's interrupt, for programs that run scripts they did not write (a
// fuzzer): a top-level run (with the runs nested in it) that evaluates more
// than steps expressions ends with the script error "Script interrupted".
// The objects a published interface's call creates count as steps too, so
// a loop of calls that each do much work (reloads) is interrupted as well;
// a call itself always runs to its end. 0, the default, sets no limit.
HOST_API void SetScriptStepLimit(unsigned long long steps);

// The callbacks scripts register on notifications (`callbacks.addScript`).
// A callback runs from inside the host's broadcast as a run of its own:
// the text at global level, or fn called without arguments. It is not
// recorded among the executed texts (those are what scripts and plug-ins
// ran); its effects show what it did. Never throws: answers false with the
// error's text.
bool RunCallbackScript(const WStr& text, const std::shared_ptr<ScriptCallable>& fn, WStr& error);
// How many runs of the user's callbacks are under way, the outer ones of a
// nested run included: 0 while none runs. A plug-in that leaves the host's
// own work alone (an undo's or redo's restores) tells by it the edits the
// user's code makes meanwhile, which are the user's.
HOST_API int RunningUserCallbacks();
// How many of those runs began while an undo or redo ran: the user's code
// the undo's or redo's announcements run. A callback that itself starts an
// undo is not among them, so the undo's own restores are told apart from
// what a callback inside it changes.
HOST_API int RunningUserCallbacksOfReplay();
// Drops every callback scripts registered (the test reset; a scene reset
// keeps them, as they belong to the scripts, not to the scene).
HOST_API void ClearScriptCallbacks();

}  // namespace host
