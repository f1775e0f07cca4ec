// Script access to the host's animate mode (the Auto Key button):
//
//   animButtonState              true while animate mode is on
//   animButtonState = true       switches it on (false: off); any value but
//                                a boolean is refused
#include "AnimateMode.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptGlobal(
      L"animButtonState", [] { return ScriptValue::Bool(Animating() != FALSE); },
      [](const ScriptValue& value) {
        if (value.kind() != ScriptValue::Kind::Bool)
          throw ScriptError(L"Unable to convert", value.ToPrintString() + L" to type: Boolean");
        if (value.AsBool())
          AnimateOn();
        else
          AnimateOff();
      });
  return true;
}();

}  // namespace
}  // namespace host
