// Script built-ins of the user's part in the host's dialogs:
//
//   queueDialogResize width height   the user drags the next open-file
//                                    dialog's frame to that client size
//                                    (pixels) before it is answered
//   lastDialogLayout()               the controls' places of the last
//                                    recorded dialog as it closed ("" when
//                                    it reports none)
#include "UIRecorder.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

int IntegerArg(const ScriptCall& call, int i) {
  const ScriptValue& v = call.args[static_cast<size_t>(i)];
  if (v.kind() != ScriptValue::Kind::Integer) throw ScriptError(L"Type error", call.name + L" takes integers");
  return v.AsInt();
}

ScriptValue QueueDialogResizeBuiltin(ScriptCall& call) {
  call.RequireArgs(2);
  const int width = IntegerArg(call, 0);
  const int height = IntegerArg(call, 1);
  if (width < 0 || height < 0) throw ScriptError(L"Runtime error", L"A dialog's size cannot be negative");
  QueueDialogResize(width, height);
  return ScriptValue::Ok();
}

ScriptValue LastDialogLayoutBuiltin(ScriptCall& call) {
  call.RequireArgs(0);
  const auto& events = RecordedUIEvents();
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->kind == UIEventKind::Dialog) return ScriptValue::String(it->layout);
  return ScriptValue::String(WStr());
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"queueDialogResize", QueueDialogResizeBuiltin);
  RegisterScriptFunction(L"lastDialogLayout", LastDialogLayoutBuiltin);
  return true;
}();

}  // namespace
}  // namespace host
