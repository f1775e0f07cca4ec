// Script built-ins that show what the plug-in loader found, as the host's
// plug-in manager shows it: the loaded modules, and each module's classes
// from the class directory with their superclass and class ids.
//
//   pluginModules()            #(#(file name, description, class count), ...)
//                              in load order; the class count is the
//                              module's LibNumberClasses
//   pluginClasses "X.dlo"      #(#(class name, "0x<superclass id>",
//                              "0x<class id A>", "0x<class id B>"), ...) in
//                              the module's class index order
//
// Ids are texts in hexadecimal: the language's integers are signed 32-bit,
// and ids such as 0x8663dfa5 would print as negative numbers.
#include <cstdio>
#include <string>

#include "PluginLoader.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

std::string FileNamePart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

WStr Hex(ULONG value) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%08x", static_cast<unsigned>(value));
  return WStr(text);
}

ScriptValue PluginModules(ScriptCall& call) {
  call.RequireArgs(0);
  std::vector<ScriptValue> modules;
  for (const LoadedModule* module : LoadedModules()) {
    if (!module->active) continue;
    modules.push_back(ScriptValue::Array({ScriptValue::String(WStr::FromUTF8(FileNamePart(module->path))),
                                          ScriptValue::String(module->description),
                                          ScriptValue::Integer(module->numClasses)}));
  }
  return ScriptValue::Array(std::move(modules));
}

ScriptValue PluginClasses(ScriptCall& call) {
  call.RequireArgs(1);
  const WStr& name = call.StringArg(0);
  const LoadedModule* found = nullptr;
  for (const LoadedModule* module : LoadedModules()) {
    if (module->active && WStr::FromUTF8(FileNamePart(module->path)) == name) {
      found = module;
      break;
    }
  }
  if (!found) throw ScriptError(L"Runtime error", L"No plug-in module loaded with the file name: " + name);
  std::vector<ScriptValue> classes;
  for (const ClassEntry& entry : AllClasses()) {
    if (entry.module != found) continue;
    classes.push_back(ScriptValue::Array({ScriptValue::String(entry.className), ScriptValue::String(Hex(entry.superClassID)),
                                          ScriptValue::String(Hex(entry.classID.PartA())),
                                          ScriptValue::String(Hex(entry.classID.PartB()))}));
  }
  return ScriptValue::Array(std::move(classes));
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"pluginModules", PluginModules);
  RegisterScriptFunction(L"pluginClasses", PluginClasses);
  return true;
}();

}  // namespace
}  // namespace host
