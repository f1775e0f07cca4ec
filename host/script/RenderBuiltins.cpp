// Script built-in of rendering:
//
//   render()   renders the current frame (pre-render and post-render
//              notifications around it) and answers the names of the
//              nodes the render saw, as an array of strings (this host
//              draws no image)
#include "SceneRender.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

ScriptValue RenderFn(ScriptCall& /*call*/) {
  std::vector<ScriptValue> names;
  for (const WStr& name : RenderScene()) names.push_back(ScriptValue::String(name));
  return ScriptValue::Array(std::move(names));
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"render", RenderFn);
  return true;
}();

}  // namespace
}  // namespace host
