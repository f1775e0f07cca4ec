// Script built-ins of materials and texture maps:
//
//   bitmapTexture name:"Wood" filename:"wood.png"   a new Bitmap map
//   showTextureMap mtl map true|false   shows map in the viewport for mtl
//                             (hides it with false, when it is the one shown)
//   m.activeTexmap            the map shown for material m (read only)
//   m.effectsChannel          the effects channel of a material or map
//   m.sampleType, m.sampleUVTiling
//                             the material editor's sample settings (0..7)
//   m.diffuseMap              a standard material's diffuse map (its
//                             parameter, through the block)
//   getMtlFlag m mask, setMtlFlag m mask true|false
//                             a material's editor and display flags
#include "Hold.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Mtl.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

// Bits 10..12 of mtlFlags hold the sample type and bits 13..15 hold the UV tiling. 0x1C00 >> 10
// and 0xE000 >> 13 are both 7, so each field fits exactly 0..kMaxSampleSetting.
constexpr ULONG kSampleTypeMask = 0x1C00;
constexpr int kSampleTypeShift = 10;
constexpr ULONG kSampleTilingMask = 0xE000;
constexpr int kSampleTilingShift = 13;
constexpr int kMaxSampleSetting = 7;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

template <class T>
T& Arg(const ScriptValue& v, const wchar_t* type) {
  // Only a host object whose dynamic type is T passes. Any other kind, or an object of another
  // class, throws with the requested type name in the message.
  auto* obj = v.kind() == K::HostObject ? dynamic_cast<T*>(v.AsHostObject()) : nullptr;
  if (!obj) CannotConvert(v, type);
  return *obj;
}

ULONG MaskArg(const ScriptValue& v) {
  // Zero is rejected. A negative integer is cast to ULONG, so -1 becomes a mask with every bit
  // set.
  if (v.kind() != K::Integer || v.AsInt() == 0) CannotConvert(v, L"flag mask");
  return static_cast<ULONG>(v.AsInt());
}

ScriptValue MakeBitmapTexture(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  const ScriptValue* file = call.Keyword(L"filename");
  // An unknown keyword or a non-string value throws before any map is created, so a bad call
  // leaves nothing behind.
  for (const auto& keyword : call.keywords)
    if (!SameScriptName(keyword.first, L"name") && !SameScriptName(keyword.first, L"filename"))
      throw ScriptError(L"Unknown property", WStr(L"\"") + keyword.first + L"\" in bitmapTexture");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  if (file && file->kind() != K::String) CannotConvert(*file, L"String");
  auto* map = new BitmapTex();
  // The hold stays suspended for the rest of this scope, so naming the new map and setting its
  // file are not recorded as undoable steps.
  HoldSuspendScope quiet;
  // Without a name keyword, every map made here is named "Map #1".
  map->SetName(name ? name->Text() : WStr(L"Map #1"));
  if (file) map->SetMapName(file->Text().data());
  return ScriptValue::HostObject(map);
}

ScriptValue ShowTextureMap(ScriptCall& call) {
  call.RequireArgs(3);
  Mtl& mtl = Arg<Mtl>(call.args[0], L"Material");
  Texmap& map = Arg<Texmap>(call.args[1], L"TextureMap");
  if (call.BoolArg(2))
    GetCOREInterface()->ActivateTexture(&map, &mtl);
  else
    GetCOREInterface()->DeActivateTexture(&map, &mtl);
  return ScriptValue::Ok();
}

ScriptValue GetMtlFlagFn(ScriptCall& call) {
  call.RequireArgs(2);
  // The result is true whenever TestMtlFlag returns nonzero, so what counts as set for a mask of
  // several bits depends on TestMtlFlag.
  return ScriptValue::Bool(Arg<MtlBase>(call.args[0], L"Material").TestMtlFlag(MaskArg(call.args[1])) != FALSE);
}

ScriptValue SetMtlFlagFn(ScriptCall& call) {
  call.RequireArgs(3);
  MtlBase& m = Arg<MtlBase>(call.args[0], L"Material");
  const ULONG mask = MaskArg(call.args[1]);
  m.SetMtlFlag(mask, call.BoolArg(2) ? TRUE : FALSE);
  return ScriptValue::Ok();
}

// Gives the mask and shift for the two sample property names. For any other name it returns false
// and leaves mask and shift untouched.
bool SampleField(const WStr& name, ULONG& mask, int& shift) {
  if (SameScriptName(name, L"sampleType")) {
    mask = kSampleTypeMask;
    shift = kSampleTypeShift;
    return true;
  }
  if (SameScriptName(name, L"sampleUVTiling")) {
    mask = kSampleTilingMask;
    shift = kSampleTilingShift;
    return true;
  }
  return false;
}

bool GetProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  auto* m = dynamic_cast<MtlBase*>(anim);
  // Returning false means this handler does not know the property. That happens for a non-MtlBase
  // object or an unhandled name.
  if (!m) return false;
  ULONG mask = 0;
  int shift = 0;
  if (SameScriptName(name, L"effectsChannel")) {
    out = ScriptValue::Integer(static_cast<int>(m->GetGBufID()));
  } else if (SampleField(name, mask, shift) && m->SuperClassID() == MATERIAL_CLASS_ID) {
    // Example: mtlFlags 0x2400 gives sampleType (0x2400 & 0x1C00) >> 10 = 1 and sampleUVTiling
    // (0x2400 & 0xE000) >> 13 = 1.
    out = ScriptValue::Integer(static_cast<int>((m->mtlFlags & mask) >> shift));
  } else if (SameScriptName(name, L"activeTexmap") && m->SuperClassID() == MATERIAL_CLASS_ID) {
    out = ScriptValue::HostObject(static_cast<Mtl*>(m)->GetActiveTexmap());
  } else {
    return false;
  }
  return true;
}

bool SetProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  auto* m = dynamic_cast<MtlBase*>(anim);
  if (!m) return false;
  ULONG mask = 0;
  int shift = 0;
  if (SameScriptName(name, L"effectsChannel")) {
    if (value.kind() != K::Integer || value.AsInt() < 0) CannotConvert(value, L"effects channel");
    m->SetGBufID(static_cast<ULONG>(value.AsInt()));
  } else if (SampleField(name, mask, shift) && m->SuperClassID() == MATERIAL_CLASS_ID) {
    if (value.kind() != K::Integer || value.AsInt() < 0 || value.AsInt() > kMaxSampleSetting)
      CannotConvert(value, L"sample setting (0..7)");
    // The editor writes the field in place; nobody is told.
    m->mtlFlags = (m->mtlFlags & ~mask) | (static_cast<ULONG>(value.AsInt()) << shift);
  } else if (SameScriptName(name, L"activeTexmap")) {
    // This throws for every MtlBase, including texmaps, which cannot read activeTexmap either.
    throw ScriptError(L"Runtime error", L"Cannot set read-only property: activeTexmap");
  } else {
    return false;
  }
  return true;
}

// Runs once during static initialisation. It registers the four script functions and one
// getter/setter pair for material and map properties.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"bitmapTexture", MakeBitmapTexture);
  RegisterScriptFunction(L"showTextureMap", ShowTextureMap);
  RegisterScriptFunction(L"getMtlFlag", GetMtlFlagFn);
  RegisterScriptFunction(L"setMtlFlag", SetMtlFlagFn);
  RegisterHostObjectProperties(GetProperty, SetProperty);
  return true;
}();

}  // namespace
}  // namespace host
