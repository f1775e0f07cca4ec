// Script built-ins of the scene dump:
//
//   dumpScene()          the current scene's dump as a string
//   dumpScene "file"     the dump of a scene file (the scene is not touched)
//
// A file that cannot be read is a runtime error with the reader's text.
#include "MAXException.h"
#include "SceneDump.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

ScriptValue DumpSceneBuiltin(ScriptCall& call) {
  if (call.args.empty()) return ScriptValue::String(DumpScene());
  call.RequireArgs(1);
  try {
    return ScriptValue::String(DumpSceneFile(call.StringArg(0)));
  } catch (const MAXException& e) {
    throw ScriptError(L"Runtime error", e.GetMessage());
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"dumpScene", DumpSceneBuiltin);
  return true;
}();

}  // namespace
}  // namespace host
