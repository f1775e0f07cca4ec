// The material editor window, as a user opens and closes it from scripts:
//
//   MatEditor.Open()     opens the node-material editor (Slate); from then
//                        on it is the core interface "sme", with its views
//                        and their nodes
//   MatEditor.Close()    closes it: its views go with it (SlateEditor.h)
//   MatEditor.isOpen()   true while it is open
//
// This host's material editor window is the node editor (the advanced
// mode); the compact editor's slots have no window of their own here.
#include "SlateEditor.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

ScriptValue OpenEditor(ScriptCall& call) {
  call.RequireArgs(0);
  OpenSlateEditor();
  return ScriptValue::Ok();
}

ScriptValue CloseEditor(ScriptCall& call) {
  call.RequireArgs(0);
  CloseSlateEditor();
  return ScriptValue::Ok();
}

ScriptValue EditorIsOpen(ScriptCall& call) {
  call.RequireArgs(0);
  return ScriptValue::Bool(IsSlateEditorOpen());
}

[[maybe_unused]] const bool kRegistered = [] {
  auto matEditor = std::make_shared<ScriptStructObject>(L"<Interface:MatEditor>");
  matEditor->Method(L"Open", OpenEditor);
  matEditor->Method(L"Close", CloseEditor);
  matEditor->Method(L"isOpen", EditorIsOpen);
  RegisterScriptGlobal(L"MatEditor", [matEditor] { return ScriptValue::Object(matEditor); });
  return true;
}();

}  // namespace
}  // namespace host
