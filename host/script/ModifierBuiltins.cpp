// Script built-ins of modifier stacks:
//
//   deleteModifier node mod   takes mod out of the node's stack (any level);
//   deleteModifier node 1     takes the node's first modifier (1-based, from
//                             the top of the node's top derived object)
//   bendWSM name:"W"          a world-space bend modifier
//   instance node, reference node
//                             a copy of the node sharing its pipeline: an
//                             instance shares the whole object, a reference
//                             puts a stack of its own on top of it
//   copy node                 a copy of the node with a copy of its object
//   mod.enabled, mod.enabledInViews, mod.enabledInRender
//                             a modifier's on/off states (true/false)
#include "CreateInstance.h"
#include "Interface.h"
#include "MaxScript.h"
#include "ModifierStack.h"
#include "StdObjects.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

INode* NodeArg(const ScriptValue& v) {
  INode* node = script::ScriptValueNode(v);
  if (!node) CannotConvert(v, L"node");
  return node;
}

ScriptValue DeleteModifierFn(ScriptCall& call) {
  call.RequireArgs(2);
  INode* node = NodeArg(call.args[0]);
  const ScriptValue& which = call.args[1];
  if (which.kind() == K::Integer) {
    const std::vector<IDerivedObject*> levels = NodeStackLevels(*node);
    IDerivedObject* top = levels.empty() ? nullptr : levels.front();
    const int index = which.AsInt() - 1;
    Modifier* mod = top ? top->GetModifier(index) : nullptr;
    return ScriptValue::Bool(mod && DeleteNodeModifier(*node, mod));
  }
  auto* mod = dynamic_cast<Modifier*>(which.AsHostObject());
  if (!mod) CannotConvert(which, L"Modifier");
  return ScriptValue::Bool(DeleteNodeModifier(*node, mod) != FALSE);
}

ScriptValue MakeBendWSM(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  for (const auto& keyword : call.keywords)
    if (!SameScriptName(keyword.first, L"name"))
      throw ScriptError(L"Runtime error", L"BendWSM has no keyword " + keyword.first);
  auto* mod = static_cast<Modifier*>(CreateInstance(WSM_CLASS_ID, BENDWSM_CLASS_ID));
  if (!mod) throw ScriptError(L"Runtime error", L"BendWSM is not a modifier class");
  if (name) mod->SetName(name->Text());
  return ScriptValue::HostObject(mod);
}

// An instance shares the node's object (all of its stack); a reference
// gets a derived object of its own on top of the shared object; a copy
// shares nothing.
ScriptValue CopySharing(ScriptCall& call, CloneType type) {
  call.RequireArgs(1);
  INode* node = NodeArg(call.args[0]);
  INodeTab nodes;
  nodes.Append(node);
  INodeTab copies;
  Point3 offset(0, 0, 0);
  if (!GetCOREInterface()->CloneNodes(nodes, offset, false, type, nullptr, &copies) || copies.Count() < 1)
    throw ScriptError(L"Runtime error", L"cannot copy " + call.args[0].ToDisplayString());
  INode* copy = copies[0];
  return ScriptValue::HostObject(copy);
}

bool IsEnableName(const WStr& name) {
  return SameScriptName(name, L"enabled") || SameScriptName(name, L"enabledInViews") ||
         SameScriptName(name, L"enabledInRender");
}

bool GetModifierProperty(Animatable* obj, const WStr& name, ScriptValue& out) {
  auto* mod = dynamic_cast<Modifier*>(obj);
  if (!mod || !IsEnableName(name)) return false;
  if (SameScriptName(name, L"enabled"))
    out = ScriptValue::Bool(mod->IsEnabled() != FALSE);
  else if (SameScriptName(name, L"enabledInViews"))
    out = ScriptValue::Bool(mod->IsEnabledInViews() != FALSE);
  else
    out = ScriptValue::Bool(mod->IsEnabledInRender() != FALSE);
  return true;
}

bool SetModifierProperty(Animatable* obj, const WStr& name, const ScriptValue& value) {
  auto* mod = dynamic_cast<Modifier*>(obj);
  if (!mod || !IsEnableName(name)) return false;
  if (value.kind() != K::Bool) CannotConvert(value, L"Boolean");
  const bool on = value.AsBool();
  if (SameScriptName(name, L"enabled"))
    on ? mod->EnableMod() : mod->DisableMod();
  else if (SameScriptName(name, L"enabledInViews"))
    on ? mod->EnableModInViews() : mod->DisableModInViews();
  else
    on ? mod->EnableModInRender() : mod->DisableModInRender();
  return true;
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"deleteModifier", DeleteModifierFn);
  RegisterScriptFunction(L"bendWSM", MakeBendWSM);
  RegisterScriptFunction(L"copy", [](ScriptCall& call) { return CopySharing(call, NODE_COPY); });
  RegisterScriptFunction(L"instance", [](ScriptCall& call) { return CopySharing(call, NODE_INSTANCE); });
  RegisterScriptFunction(L"reference", [](ScriptCall& call) { return CopySharing(call, NODE_REFERENCE); });
  RegisterHostObjectProperties(GetModifierProperty, SetModifierProperty);
  return true;
}();

}  // namespace
}  // namespace host
