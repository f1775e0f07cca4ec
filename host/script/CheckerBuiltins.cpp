// Script built-ins of the Checker map:
//
//   checker name:"Tiles" color1:(color 200 30 30) color2:white tiling:4 map1:m
//                        a new Checker map; the keywords are its name, its
//                        parameters by internal name (color1, color2,
//                        tiling) and the maps of its colours (map1, map2);
//                        without name it is called "Map #n"
//   c.map1, c.map2       the map of colour 1 / 2 (undefined for none); set
//                        to a map or to undefined (a map that is or holds
//                        the checker is refused)
//   c.color1, c.color2, c.tiling
//                        its parameters (through its block)
//
// A wrong keyword is a script error that builds nothing.
#include "Checker.h"
#include "Hold.h"
#include "script/ParamBlockScript.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

int g_checkerCount = 0;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

// The map slot a property names (map1 is slot 0), or -1.
int MapSlot(const WStr& name) {
  if (SameScriptName(name, L"map1")) return 0;
  if (SameScriptName(name, L"map2")) return 1;
  return -1;
}

// A map, or null for undefined; anything else is a script error.
Texmap* MapValue(const ScriptValue& v) {
  if (v.kind() == K::Undefined) return nullptr;
  auto* map = v.kind() == K::HostObject ? dynamic_cast<Texmap*>(v.AsHostObject()) : nullptr;
  if (!map) CannotConvert(v, L"TextureMap");
  return map;
}

ScriptValue MakeChecker(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  Texmap* maps[Checker::kNumMaps] = {};
  for (const auto& [keyword, value] : call.keywords)
    if (const int slot = MapSlot(keyword); slot >= 0) maps[slot] = MapValue(value);

  // A map being built has nothing to undo.
  HoldSuspendScope quiet;
  auto* map = new Checker();
  try {
    for (const auto& [keyword, value] : call.keywords) {
      if (SameScriptName(keyword, L"name") || MapSlot(keyword) >= 0) continue;
      if (!script::SetParamProperty(map, keyword, value))
        throw ScriptError(L"Unknown property", WStr(L"\"") + keyword + L"\" in checker");
    }
  } catch (...) {
    map->MaybeAutoDelete();
    throw;
  }
  WStr mapName;
  if (name)
    mapName = name->Text();
  else
    mapName.printf(L"Map #%d", ++g_checkerCount);
  map->SetName(mapName);
  for (int i = 0; i < Checker::kNumMaps; ++i)
    if (maps[i]) map->SetSubTexmap(i, maps[i]);
  return ScriptValue::HostObject(map);
}

bool GetProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  auto* checker = dynamic_cast<Checker*>(anim);
  const int slot = MapSlot(name);
  if (!checker || slot < 0) return false;
  out = ScriptValue::HostObject(checker->GetSubTexmap(slot));
  return true;
}

bool SetProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  auto* checker = dynamic_cast<Checker*>(anim);
  const int slot = MapSlot(name);
  if (!checker || slot < 0) return false;
  Texmap* map = MapValue(value);
  checker->SetSubTexmap(slot, map);
  if (checker->GetSubTexmap(slot) != map)
    throw ScriptError(L"Runtime error", L"a map cannot hold a map that holds it: " + name);
  return true;
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"checker", MakeChecker);
  RegisterHostObjectProperties(GetProperty, SetProperty);
  return true;
}();

}  // namespace
}  // namespace host
