/*
 * Keeps one process-wide registry of script built-ins, script globals and host hooks, created on
 * first use by RT() and filled with the default built-ins then. Names are folded to lower case by
 * Key, so each lookup and registration ignores case, and a later registration under the same name
 * replaces the earlier entry. A built-in is either a fixed function value or a provider called on
 * every lookup, which may also carry a setter for assignment. Globals live in a separate map that
 * ResetScriptRuntimeState clears, while built-ins and hooks stay registered. ScriptStructObject
 * holds named methods and properties for interface-like objects such as actionMan.
 */
#include "ScriptBuiltins.h"

#include <cwctype>
#include <string>
#include <unordered_map>

#include "Hold.h"
#include "IniFile.h"
#include "Interface.h"
#include "Layer.h"
#include "MaxScript.h"

namespace host {
namespace {

// Lowers each character with towlower, so "GetINISetting" and "getinisetting" give the same map
// key.
std::wstring Key(const WStr& name) {
  std::wstring k = name.str();
  for (wchar_t& c : k) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return k;
}

// Call stamps the registered name onto the call before invoking the wrapped function, so the
// function sees the name it was registered under and not whatever the caller had set.
class BuiltinFunction : public ScriptCallable {
 public:
  BuiltinFunction(WStr name, ScriptFunction fn) : name_(std::move(name)), fn_(std::move(fn)) {}
  ScriptValue Call(ScriptCall& call) override {
    call.name = name_;
    return fn_(call);
  }
  WStr Describe() const override { return name_ + L"()"; }

 private:
  WStr name_;
  ScriptFunction fn_;
};

// Register sets only function and RegisterValue only provider; FindScriptBuiltin checks provider
// first, so a provider entry never falls back to function.
struct Builtin {
  ScriptValue function;  // a function value, or undefined for a global value
  ScriptGlobalProvider provider;
  ScriptGlobalSetter setter;  // set for a global that scripts may assign
};

constexpr bool kDuplicateLayerDefault = true;

struct Runtime {
  std::unordered_map<std::wstring, Builtin> builtins;
  std::unordered_map<std::wstring, ScriptValue> globals;
  std::function<ScriptValue(const WStr&)> pathResolver;
  std::function<bool(Animatable*, WStr&)> describer;
  std::vector<std::pair<HostObjectPropertyGetter, HostObjectPropertySetter>> propertyProviders;
  // Counts resetParticleView calls; ParticleViewResetCount reads it and ResetScriptRuntimeState
  // zeroes it.
  int particleViewResets = 0;
};

void AddDefaultBuiltins(Runtime& rt);

// Never destroyed: plug-ins may run scripts while the process exits.
Runtime& RT() {
  // A function-local static is initialised once, even with concurrent first calls, so
  // AddDefaultBuiltins runs exactly once before any lookup sees the registry.
  static Runtime* rt = [] {
    auto* r = new Runtime;
    AddDefaultBuiltins(*r);
    return r;
  }();
  return *rt;
}

// Assigning into the map replaces any earlier entry with this key, dropping its provider and
// setter too.
void Register(Runtime& rt, const WStr& name, ScriptFunction fn) {
  Builtin b;
  b.function = MakeScriptFunction(name, std::move(fn));
  rt.builtins[Key(name)] = std::move(b);
}

void RegisterValue(Runtime& rt, const WStr& name, ScriptGlobalProvider provider) {
  Builtin b;
  b.provider = std::move(provider);
  rt.builtins[Key(name)] = std::move(b);
}

// ---------------------------------------------------------------- the built-ins

ScriptValue Print(ScriptCall& call) {
  call.RequireArgs(1);
  ListenerPrint(call.args[0].ToPrintString() + L"\n");
  return call.args[0];
}

// format "text % more %\n" a b: each % takes the next argument's text.
ScriptValue Format(ScriptCall& call) {
  // With no arguments, RequireArgs(1) raises the argument-count error.
  if (call.args.empty()) call.RequireArgs(1);
  const WStr& fmt = call.StringArg(0);
  if (call.Keyword(L"to")) throw ScriptError(L"Runtime error", L"format to: a stream is not supported by this host");
  std::wstring out;
  // Argument 0 is the format string, so substitutions start at 1. For format "a % b %" 7, the
  // first % becomes "7" and the second stays a literal % because the arguments have run out; extra
  // arguments are ignored.
  size_t next = 1;
  for (wchar_t c : fmt.str()) {
    if (c == L'%' && next < call.args.size()) {
      out += call.args[next++].ToDisplayString().str();
    } else {
      out += c;
    }
  }
  ListenerPrint(WStr(out));
  return ScriptValue::Ok();
}

ScriptValue GetMaxIniFile(ScriptCall& call) {
  call.RequireArgs(0);
  return ScriptValue::String(WStr::FromUTF8(IniFilePath()));
}

ScriptValue GetIniSettingFn(ScriptCall& call) {
  call.RequireArgs(3);
  return ScriptValue::String(GetINISetting(call.StringArg(0), call.StringArg(1), call.StringArg(2)));
}

ScriptValue SetIniSettingFn(ScriptCall& call) {
  call.RequireArgs(4);
  return ScriptValue::Bool(SetINISetting(call.StringArg(0), call.StringArg(1), call.StringArg(2), call.StringArg(3)));
}

ScriptValue DestroyDialogFn(ScriptCall& call) {
  call.RequireArgs(1);
  const ScriptValue& v = call.args[0];
  if (v.kind() == ScriptValue::Kind::Object && v.AsObject()->DestroyDialog()) return ScriptValue::Ok();
  throw ScriptError(L"Runtime error", L"DestroyDialog requires a dialog, got: " + v.ToPrintString());
}

// actionMan.executeAction table "id": the host's actions by table and id.
ScriptValue ExecuteAction(ScriptCall& call) {
  call.RequireArgs(2);
  // Only an Integer table is accepted; a Float such as 0.0 is rejected, not converted.
  if (call.args[0].kind() != ScriptValue::Kind::Integer)
    throw ScriptError(L"Unable to convert", call.args[0].ToPrintString() + L" to type: Integer");
  int table = call.args[0].AsInt();
  const WStr& id = call.StringArg(1);
  if (table == 0 && id == L"40015") {  // Edit > Undo
    theHold.Undo();
    return ScriptValue::Bool(true);
  }
  if (table == 0 && id == L"40016") {  // Edit > Redo
    theHold.Redo();
    return ScriptValue::Bool(true);
  }
  // Any other table or id is not an error: it just reports false.
  return ScriptValue::Bool(false);
}

void AddDefaultBuiltins(Runtime& rt) {
  Register(rt, L"print", Print);
  Register(rt, L"format", Format);
  Register(rt, L"getMAXIniFile", GetMaxIniFile);
  Register(rt, L"GetINISetting", GetIniSettingFn);
  Register(rt, L"SetINISetting", SetIniSettingFn);
  Register(rt, L"DestroyDialog", DestroyDialogFn);

  // Each interface object is created once and captured by its provider, so every lookup of
  // actionMan returns the same shared object.
  auto actionMan = std::make_shared<ScriptStructObject>(L"<Interface:actionMan>");
  actionMan->Method(L"executeAction", ExecuteAction);
  RegisterValue(rt, L"actionMan", [actionMan] { return ScriptValue::Object(actionMan); });

  auto layers = std::make_shared<ScriptStructObject>(L"<Interface:LayerManager>");
  layers->Method(L"getDuplicateLayerWithoutSameHierarchyOnMerge", [](ScriptCall& call) {
    call.RequireArgs(0);
    return ScriptValue::Bool(GetDuplicateLayerWithoutSameHierarchyOnMerge());
  });
  // persist: would keep the option for the next session; this host has no
  // next session, so it only accepts the keyword.
  layers->Method(L"setDuplicateLayerWithoutSameHierarchyOnMerge", [](ScriptCall& call) {
    call.RequireArgs(1);
    bool on = call.BoolArg(0);
    // The persist keyword is only type-checked; its value does not change what is stored.
    if (const ScriptValue* persist = call.Keyword(L"persist"); persist && persist->kind() != ScriptValue::Kind::Bool)
      throw ScriptError(L"Unable to convert", persist->ToPrintString() + L" to type: Boolean");
    SetDuplicateLayerWithoutSameHierarchyOnMerge(on);
    return ScriptValue::Ok();
  });
  // The scene's layer of that exact name, or undefined.
  layers->Method(L"getLayerFromName", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::HostObject(GetCOREInterface()->GetLayerManager()->GetLayer(call.StringArg(0)));
  });
  // Deletes the scene's layer of that exact name: false for an unknown
  // layer and for one the manager refuses (layer "0", the current layer, a
  // layer that holds nodes or child layers).
  layers->Method(L"deleteLayerByName", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::Bool(GetCOREInterface()->GetLayerManager()->DeleteLayer(call.StringArg(0)));
  });
  RegisterValue(rt, L"LayerManager", [layers] { return ScriptValue::Object(layers); });

  auto particleFlow = std::make_shared<ScriptStructObject>(L"<Interface:particleFlow>");
  particleFlow->Method(L"resetParticleView", [](ScriptCall& call) {
    call.RequireArgs(0);
    // Calling RT() here is fine because the method runs only after the registry has finished
    // initialising.
    ++RT().particleViewResets;
    return ScriptValue::Ok();
  });
  RegisterValue(rt, L"particleFlow", [particleFlow] { return ScriptValue::Object(particleFlow); });
}

}  // namespace

// ---------------------------------------------------------------- registration

void RegisterScriptFunction(const WStr& name, ScriptFunction fn) { Register(RT(), name, std::move(fn)); }

void RegisterScriptGlobal(const WStr& name, ScriptGlobalProvider provider) {
  RegisterValue(RT(), name, std::move(provider));
}

void RegisterScriptGlobal(const WStr& name, ScriptGlobalProvider provider, ScriptGlobalSetter setter) {
  Builtin b;
  b.provider = std::move(provider);
  b.setter = std::move(setter);
  RT().builtins[Key(name)] = std::move(b);
}

void UnregisterScriptBuiltin(const WStr& name) { RT().builtins.erase(Key(name)); }

ScriptValue MakeScriptFunction(const WStr& name, ScriptFunction fn) {
  return ScriptValue::Function(std::make_shared<BuiltinFunction>(name, std::move(fn)));
}

// Returns false for an unknown name, leaving out untouched.
bool FindScriptBuiltin(const WStr& name, ScriptValue& out) {
  auto& b = RT().builtins;
  auto it = b.find(Key(name));
  if (it == b.end()) return false;
  if (it->second.provider) {
    // Overwriting the map entry would destroy the std::function while it runs; the local copy
    // keeps it alive.
    ScriptGlobalProvider provider = it->second.provider;  // the provider may re-register itself
    out = provider();
  } else {
    out = it->second.function;
  }
  return true;
}

// Returns false both for an unknown name and for a built-in without a setter, so a provider
// registered with RegisterValue is read-only here.
bool AssignScriptBuiltin(const WStr& name, const ScriptValue& value) {
  auto& b = RT().builtins;
  auto it = b.find(Key(name));
  if (it == b.end() || !it->second.setter) return false;
  // Copied for the same reason as the provider above: the setter may change the registry while it
  // runs.
  ScriptGlobalSetter setter = it->second.setter;
  setter(value);
  return true;
}

// Globals use their own map, so a global and a built-in may share a name; the same case folding
// applies.
void SetScriptGlobal(const WStr& name, const ScriptValue& value) { RT().globals[Key(name)] = value; }

ScriptValue GetScriptGlobal(const WStr& name) {
  // Stays default-constructed when the global is absent.
  ScriptValue v;
  FindScriptGlobal(name, v);
  return v;
}

bool FindScriptGlobal(const WStr& name, ScriptValue& out) {
  auto& g = RT().globals;
  auto it = g.find(Key(name));
  if (it == g.end()) return false;
  out = it->second;
  return true;
}

void SetScriptPathResolver(std::function<ScriptValue(const WStr& path)> resolver) {
  RT().pathResolver = std::move(resolver);
}

ScriptValue ResolveScriptPath(const WStr& path) {
  // Copied so that a resolver that replaces itself while running is not destroyed mid-call; with
  // no resolver set, every path resolves to undefined.
  auto resolver = RT().pathResolver;
  return resolver ? resolver(path) : ScriptValue::Undefined();
}

void SetHostObjectDescriber(std::function<bool(Animatable* obj, WStr& out)> describer) {
  RT().describer = std::move(describer);
}

bool DescribeHostObjectHook(Animatable* obj, WStr& out) {
  // Reports false when no describer is set, without touching out.
  auto describer = RT().describer;
  return describer && describer(obj, out);
}

void RegisterHostObjectProperties(HostObjectPropertyGetter get, HostObjectPropertySetter set) {
  // Providers are appended in registration order and never removed; registering the same pair
  // twice keeps both.
  RT().propertyProviders.emplace_back(std::move(get), std::move(set));
}

const std::vector<std::pair<HostObjectPropertyGetter, HostObjectPropertySetter>>& HostObjectPropertyProviders() {
  return RT().propertyProviders;
}

// One value: the scene's layer manager keeps it, and the merge reads it there.
bool GetDuplicateLayerWithoutSameHierarchyOnMerge() {
  return GetCOREInterface()->GetLayerManager()->GetDuplicateLayerWithoutSameHierarchyOnMerge();
}
void SetDuplicateLayerWithoutSameHierarchyOnMerge(bool on) {
  GetCOREInterface()->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(on);
}
int ParticleViewResetCount() { return RT().particleViewResets; }

// Built-ins, the path resolver, the describer and property providers survive a reset; only
// globals, the layer merge option (back to true) and the reset counter change.
void ResetScriptRuntimeState() {
  Runtime& rt = RT();
  rt.globals.clear();
  SetDuplicateLayerWithoutSameHierarchyOnMerge(kDuplicateLayerDefault);
  rt.particleViewResets = 0;
}

// ---------------------------------------------------------------- struct objects

ScriptStructObject& ScriptStructObject::Method(const WStr& name, ScriptFunction fn) {
  Member m;
  m.name = name;
  m.method = MakeScriptFunction(name, std::move(fn));
  // A member of the same name, matched with SameScriptName, is overwritten in place, so it keeps
  // its position; a Property replaced this way loses its getter and setter.
  if (Member* existing = Find(name))
    *existing = std::move(m);
  else
    members_.push_back(std::move(m));
  return *this;
}

ScriptStructObject& ScriptStructObject::Property(const WStr& name, ScriptGlobalProvider get,
                                                 std::function<void(const ScriptValue&)> set) {
  Member m;
  m.name = name;
  m.get = std::move(get);
  m.set = std::move(set);
  // Replacing a method with a property clears the method value, because the new Member leaves it
  // default.
  if (Member* existing = Find(name))
    *existing = std::move(m);
  else
    members_.push_back(std::move(m));
  return *this;
}

ScriptStructObject::Member* ScriptStructObject::Find(const WStr& name) {
  for (Member& m : members_)
    if (SameScriptName(m.name, name)) return &m;
  return nullptr;
}

bool ScriptStructObject::GetProperty(const WStr& name, ScriptValue& out) {
  Member* m = Find(name);
  if (!m) return false;
  // A getter takes precedence; a member added by Method has none, so reading it yields the
  // function value itself.
  out = m->get ? m->get() : m->method;
  return true;
}

bool ScriptStructObject::SetProperty(const WStr& name, const ScriptValue& value) {
  Member* m = Find(name);
  if (!m) return false;
  // Methods have no setter either, so assigning to a method name throws here; false is returned
  // only for an unknown name.
  if (!m->set) throw ScriptError(L"Runtime error", WStr(L"Cannot set read-only property: ") + m->name);
  m->set(value);
  return true;
}

}  // namespace host
