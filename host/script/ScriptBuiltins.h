// The built-ins of the script language: one table of global functions and
// global values, which host areas extend (the scene adds its functions and
// fills in `selection`). A registration replaces a built-in of the same
// name (names are case-insensitive). Also the globals that scripts set,
// and the few host options that built-ins keep.
#pragma once

#include <functional>

#include "ScriptValue.h"

namespace host {

using ScriptFunction = std::function<ScriptValue(ScriptCall&)>;
using ScriptGlobalProvider = std::function<ScriptValue()>;
using ScriptGlobalSetter = std::function<void(const ScriptValue&)>;

// A global function: `name args` or `name()` in scripts.
HOST_API void RegisterScriptFunction(const WStr& name, ScriptFunction fn);
// A global value computed when a script reads the name.
HOST_API void RegisterScriptGlobal(const WStr& name, ScriptGlobalProvider provider);
// A global value that scripts may also set (a host setting shown as a
// global): an assignment goes to setter, which may throw a ScriptError for
// a value it refuses, and never makes a script global of the same name.
HOST_API void RegisterScriptGlobal(const WStr& name, ScriptGlobalProvider provider, ScriptGlobalSetter setter);
HOST_API void UnregisterScriptBuiltin(const WStr& name);
// A function value (for methods of script objects, results of built-ins).
HOST_API ScriptValue MakeScriptFunction(const WStr& name, ScriptFunction fn);

// Globals set by scripts (and by tests). ResetScriptGlobals drops them.
HOST_API void SetScriptGlobal(const WStr& name, const ScriptValue& value);
// Undefined when no script set it.
HOST_API ScriptValue GetScriptGlobal(const WStr& name);

// `$name` in scripts: the scene answers it; undefined until one is set.
HOST_API void SetScriptPathResolver(std::function<ScriptValue(const WStr& path)> resolver);

// Properties of host objects (nodes, controllers ...), tried in the order
// registered before the objects' published interfaces. A getter answers
// false for a name it does not know; so does a setter.
using HostObjectPropertyGetter = std::function<bool(Animatable* obj, const WStr& name, ScriptValue& out)>;
using HostObjectPropertySetter = std::function<bool(Animatable* obj, const WStr& name, const ScriptValue& value)>;
HOST_API void RegisterHostObjectProperties(HostObjectPropertyGetter get, HostObjectPropertySetter set);

// How scripts show a host object (the scene shows nodes by name); the
// describer answers false for objects it leaves to the default form.
HOST_API void SetHostObjectDescriber(std::function<bool(Animatable* obj, WStr& out)> describer);

// An object with named methods and properties (LayerManager, actionMan ...).
class HOST_API ScriptStructObject : public ScriptObject {
 public:
  explicit ScriptStructObject(WStr name) : name_(std::move(name)) {}
  ScriptStructObject& Method(const WStr& name, ScriptFunction fn);
  ScriptStructObject& Property(const WStr& name, ScriptGlobalProvider get,
                               std::function<void(const ScriptValue&)> set = nullptr);
  WStr Describe() const override { return name_; }
  bool GetProperty(const WStr& name, ScriptValue& out) override;
  bool SetProperty(const WStr& name, const ScriptValue& value) override;

 private:
  struct Member {
    WStr name;
    ScriptValue method;
    ScriptGlobalProvider get;
    std::function<void(const ScriptValue&)> set;
  };
  Member* Find(const WStr& name);
  WStr name_;
  std::vector<Member> members_;
};

// The layer manager's option "duplicate layer without same hierarchy on
// merge": the scene's ILayerManager keeps it (the merge reads it there).
// On after start-up and after a test reset; a scene reset keeps it.
HOST_API bool GetDuplicateLayerWithoutSameHierarchyOnMerge();
HOST_API void SetDuplicateLayerWithoutSameHierarchyOnMerge(bool on);
// How often scripts reset Particle View (particleFlow.resetParticleView()).
HOST_API int ParticleViewResetCount();

// Looks a built-in up by name; answers false when there is none.
bool FindScriptBuiltin(const WStr& name, ScriptValue& out);
// Assigns value to a settable built-in global; false when name is none.
bool AssignScriptBuiltin(const WStr& name, const ScriptValue& value);
// Looks a global set by scripts up; answers false when there is none.
bool FindScriptGlobal(const WStr& name, ScriptValue& out);
ScriptValue ResolveScriptPath(const WStr& path);
bool DescribeHostObjectHook(Animatable* obj, WStr& out);
const std::vector<std::pair<HostObjectPropertyGetter, HostObjectPropertySetter>>& HostObjectPropertyProviders();
// Drops the globals and restores the built-ins' host options.
void ResetScriptRuntimeState();

}  // namespace host
