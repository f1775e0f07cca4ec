/*
 * Converts parameter-block values between the host's stored form and script values, and finds a
 * parameter of an object by name. The public get and set functions first search the object's newer
 * blocks through FindNamedParam, matching each descriptor's internal name. Only when none matches
 * do they search the older blocks in its reference slots, matching the names the blocks give their
 * parameters. Newer values pass through ElementValue and SetElement, one element at a time for
 * tables; older ones pass through OldValue and SetOldValue. A value of the wrong kind throws
 * through CannotConvert, and a setter's FALSE becomes a runtime script error.
 */
#include "ParamBlockScript.h"

#include <cmath>

#include "INode.h"
#include "Mtl.h"
#include "Object.h"
#include "ParamBlock.h"
#include "ParamBlock2.h"
#include "ReferenceTarget.h"

namespace host::script {
namespace {

using K = ScriptValue::Kind;
constexpr double kPi = 3.14159265358979323846;

// Always throws, so callers may go on to read the value as if it had converted.
[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

// Any numeric kind is accepted and read as a double; every other kind is an error naming Float.
double Number(const ScriptValue& v) {
  if (!v.IsNumber()) CannotConvert(v, L"Float");
  return v.AsFloat();
}

// An Integer passes unchanged; a float passes only when whole and within 32-bit range: 3.0 gives
// 3, while 3.5 or 3e10 is an error. The negated range test also rejects NaN, since every
// comparison with NaN is false.
int WholeNumber(const ScriptValue& v) {
  if (v.kind() == K::Integer) return v.AsInt();
  double d = Number(v);
  if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::trunc(d)) CannotConvert(v, L"Integer");
  return static_cast<int>(d);
}

// Blocks of an object: those it lists, else those in its reference slots.
template <typename Visit>
bool ForEachBlock(Animatable* anim, Visit visit) {
  // A null object visits nothing and answers false.
  if (!anim) return false;
  int n = anim->NumParamBlocks();
  // An object that lists blocks is searched only through that list; its reference slots are not
  // scanned, even when the visitor matches nothing.
  if (n > 0) {
    for (int i = 0; i < n; ++i)
      if (IParamBlock2* pb = anim->GetParamBlock(i); pb && visit(pb)) return true;
    return false;
  }
  // Only objects that make references are scanned; each slot holding an IParamBlock2 is visited in
  // slot order.
  auto* maker = dynamic_cast<ReferenceMaker*>(anim);
  if (!maker) return false;
  for (int i = 0; i < maker->NumRefs(); ++i)
    if (auto* pb = dynamic_cast<IParamBlock2*>(maker->GetReference(i)); pb && visit(pb)) return true;
  return false;
}

// Reads element tab (0 for a non-table) at time 0 and converts it to script units. A stored angle
// of 1.5708 reads as about 90.0, a fraction of 0.25 reads as 25.0, and a stored index of 0 reads
// as 1. Base types without a case read as undefined.
ScriptValue ElementValue(IParamBlock2* pb, ParamDef& def, int tab) {
  const ParamID id = def.ID;
  switch (def.BaseType()) {
    case TYPE_FLOAT:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
      return ScriptValue::Float(pb->GetFloat(id, 0, tab));
    case TYPE_ANGLE:
      return ScriptValue::Float(pb->GetFloat(id, 0, tab) * 180.0 / kPi);
    case TYPE_PCNT_FRAC:
      return ScriptValue::Float(pb->GetFloat(id, 0, tab) * 100.0);
    case TYPE_INT:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
      return ScriptValue::Integer(pb->GetInt(id, 0, tab));
    case TYPE_INDEX:
      return ScriptValue::Integer(pb->GetInt(id, 0, tab) + 1);
    case TYPE_BOOL:
      return ScriptValue::Bool(pb->GetInt(id, 0, tab) != 0);
    case TYPE_RGBA:
    case TYPE_COLOR:
    case TYPE_FRGBA:
      return FromHostColor(pb->GetColor(id, 0, tab));
    case TYPE_POINT3:
      return ScriptValue::Point3(pb->GetPoint3(id, 0, tab));
    case TYPE_POINT2:
      return ScriptValue::Point2(pb->GetPoint2(id, 0, tab));
    case TYPE_POINT4:
      return ScriptValue::Point4(pb->GetPoint4(id, 0, tab));
    case TYPE_MATRIX3:
      return ScriptValue::Matrix3(pb->GetMatrix3(id, 0, tab));
    case TYPE_STRING:
    case TYPE_FILENAME: {
      // A null string reads as an empty string.
      const MCHAR* s = pb->GetStr(id, 0, tab);
      return ScriptValue::String(WStr(s ? s : L""));
    }
    case TYPE_BITMAP: {
      PBBitmap* bm = pb->GetBitmap(id, 0, tab);
      // Reads as the bitmap's file name, or undefined when none is set.
      return bm ? ScriptValue::String(WStr(bm->bi.Name())) : ScriptValue::Undefined();
    }
    case TYPE_INODE:
      return ScriptValue::HostObject(pb->GetINode(id, 0, tab));
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_REFTARG:
    case TYPE_PBLOCK2:
      return ScriptValue::HostObject(pb->GetReferenceTarget(id, 0, tab));
    default:
      return ScriptValue::Undefined();
  }
}

// Inverse of ElementValue. Setting 90 on an angle stores 1.5708 radians, 25 on a percentage stores
// 0.25, and index 1 stores 0. It throws on a value of the wrong kind and otherwise answers the
// block's SetValue result.
BOOL SetElement(IParamBlock2* pb, ParamDef& def, const ScriptValue& v, int tab) {
  const ParamID id = def.ID;
  switch (def.BaseType()) {
    case TYPE_FLOAT:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
      return pb->SetValue(id, 0, static_cast<float>(Number(v)), tab);
    case TYPE_ANGLE:
      return pb->SetValue(id, 0, static_cast<float>(Number(v) * kPi / 180.0), tab);
    case TYPE_PCNT_FRAC:
      return pb->SetValue(id, 0, static_cast<float>(Number(v) / 100.0), tab);
    case TYPE_INT:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
      return pb->SetValue(id, 0, WholeNumber(v), tab);
    case TYPE_INDEX:
      return pb->SetValue(id, 0, WholeNumber(v) - 1, tab);
    case TYPE_BOOL:
      // Only a Bool is taken; an integer such as 1 is refused.
      if (v.kind() != K::Bool) CannotConvert(v, L"Boolean");
      return pb->SetValue(id, 0, v.AsBool() ? 1 : 0, tab);
    case TYPE_RGBA:
    case TYPE_COLOR:
    case TYPE_FRGBA:
      return pb->SetValue(id, 0, ToScriptColor(v), tab);
    case TYPE_POINT3:
      return pb->SetValue(id, 0, ToScriptPoint3(v), tab);
    case TYPE_POINT2:
      if (v.kind() != K::Point2) CannotConvert(v, L"Point2");
      return pb->SetValue(id, 0, v.AsPoint2(), tab);
    case TYPE_POINT4:
      if (v.kind() != K::Point4) CannotConvert(v, L"Point4");
      return pb->SetValue(id, 0, v.AsPoint4(), tab);
    case TYPE_MATRIX3:
      if (v.kind() != K::Matrix3) CannotConvert(v, L"Matrix3");
      return pb->SetValue(id, 0, v.AsMatrix3(), tab);
    case TYPE_STRING:
    case TYPE_FILENAME:
      if (v.kind() != K::String) CannotConvert(v, L"String");
      return pb->SetValue(id, 0, v.Text().data(), tab);
    case TYPE_BITMAP: {
      // A bitmap is set from its file name; undefined clears it.
      if (v.IsUndefined()) return pb->SetValue(id, 0, static_cast<PBBitmap*>(nullptr), tab);
      if (v.kind() != K::String) CannotConvert(v, L"Bitmap");
      BitmapInfo info(v.Text().data());
      // The new bitmap is deleted here only when SetValue answers FALSE.
      auto* bm = new PBBitmap(info);
      if (pb->SetValue(id, 0, bm, tab)) return TRUE;
      delete bm;
      return FALSE;
    }
    case TYPE_INODE: {
      // Undefined clears the node slot.
      if (v.IsUndefined()) return pb->SetValue(id, 0, static_cast<INode*>(nullptr), tab);
      INode* n = dynamic_cast<INode*>(v.AsHostObject());
      if (!n) CannotConvert(v, L"node");
      return pb->SetValue(id, 0, n, tab);
    }
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_REFTARG: {
      if (v.IsUndefined()) return pb->SetValue(id, 0, static_cast<ReferenceTarget*>(nullptr), tab);
      auto* r = dynamic_cast<ReferenceTarget*>(v.AsHostObject());
      // A material or map parameter takes only a material or a map: what
      // the block would store elsewhere (an owner's slot) may not take
      // another kind.
      const SClass_ID wanted =
          def.BaseType() == TYPE_MTL ? MATERIAL_CLASS_ID : (def.BaseType() == TYPE_TEXMAP ? TEXMAP_CLASS_ID : 0);
      // For TYPE_REFTARG, wanted is 0, so any reference target passes the superclass test; only a
      // non-target is refused.
      if (!r || (wanted && r->SuperClassID() != wanted))
        CannotConvert(v, def.BaseType() == TYPE_MTL ? L"Material"
                                                    : (def.BaseType() == TYPE_TEXMAP ? L"TextureMap" : L"MAXObject"));
      return pb->SetValue(id, 0, r, tab);
    }
    default:
      // Any base type without a case above is refused with a script error naming the parameter.
      throw ScriptError(L"Runtime error",
                        WStr(L"parameter \"") + WStr(def.int_name) + L"\" cannot be set from scripts");
  }
}

// The older block among anim's references with a parameter given that
// name, or null; index answers the parameter.
IParamBlock* FindNamedOldParam(Animatable* anim, const WStr& name, int& index) {
  // Slots are scanned in order; the first IParamBlock with a parameter of a matching given name
  // wins, and unnamed parameters are skipped.
  auto* maker = dynamic_cast<ReferenceMaker*>(anim);
  if (!maker) return nullptr;
  for (int r = 0; r < maker->NumRefs(); ++r) {
    auto* pb = dynamic_cast<IParamBlock*>(maker->GetReference(r));
    if (!pb) continue;
    for (int i = 0; i < pb->NumParams(); ++i) {
      WStr given = pb->GetParamName(i);
      if (!given.isNull() && SameScriptName(given, name)) {
        index = i;
        return pb;
      }
    }
  }
  return nullptr;
}

// Older blocks convert only these five types, with no unit scaling; any other type reads as
// undefined.
ScriptValue OldValue(IParamBlock* pb, int i) {
  switch (pb->GetParameterType(i)) {
    case TYPE_FLOAT:
      return ScriptValue::Float(pb->GetFloat(i, 0));
    case TYPE_INT:
      return ScriptValue::Integer(pb->GetInt(i, 0));
    case TYPE_BOOL:
      return ScriptValue::Bool(pb->GetInt(i, 0) != 0);
    case TYPE_RGBA:
      return FromHostColor(pb->GetColor(i, 0));
    case TYPE_POINT3:
      return ScriptValue::Point3(pb->GetPoint3(i, 0));
    default:
      return ScriptValue::Undefined();
  }
}

// Answers FALSE for types without a case, which SetParamProperty turns into a runtime error.
BOOL SetOldValue(IParamBlock* pb, int i, const ScriptValue& v) {
  switch (pb->GetParameterType(i)) {
    case TYPE_FLOAT:
      return pb->SetValue(i, 0, static_cast<float>(Number(v)));
    case TYPE_INT:
      return pb->SetValue(i, 0, WholeNumber(v));
    case TYPE_BOOL:
      if (v.kind() != K::Bool) CannotConvert(v, L"Boolean");
      return pb->SetValue(i, 0, v.AsBool() ? 1 : 0);
    case TYPE_RGBA:
      return pb->SetValue(i, 0, ToScriptColor(v));
    case TYPE_POINT3:
      return pb->SetValue(i, 0, ToScriptPoint3(v));
    default:
      return FALSE;
  }
}

}  // namespace

// Stops at the first matching definition, in ForEachBlock's visiting order; blocks without a
// descriptor are skipped. When nothing matches, id is left as the caller set it.
IParamBlock2* FindNamedParam(Animatable* anim, const WStr& name, short& id) {
  IParamBlock2* found = nullptr;
  ForEachBlock(anim, [&](IParamBlock2* pb) {
    ParamBlockDesc2* d = pb->GetDesc();
    if (!d) return false;
    for (int i = 0; i < d->Count(); ++i) {
      ParamDef& def = d->GetParamDefByIndex(i);
      if (def.int_name && SameScriptName(WStr(def.int_name), name)) {
        id = def.ID;
        found = pb;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool GetParamProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  short id = -1;
  IParamBlock2* pb = FindNamedParam(anim, name, id);
  // The older blocks are searched only when no newer block has the name.
  if (!pb) {
    int index = -1;
    IParamBlock* old = FindNamedOldParam(anim, name, index);
    if (!old) return false;
    out = OldValue(old, index);
    return true;
  }
  ParamDef& def = pb->GetParamDef(id);
  // A non-table reads element 0. A table reads as an array of its Count elements in order, so an
  // empty table gives an empty array.
  if (!def.IsTab()) {
    out = ElementValue(pb, def, 0);
    return true;
  }
  std::vector<ScriptValue> items;
  for (int i = 0; i < pb->Count(id); ++i) items.push_back(ElementValue(pb, def, i));
  out = ScriptValue::Array(std::move(items));
  return true;
}

bool SetParamProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  short id = -1;
  IParamBlock2* pb = FindNamedParam(anim, name, id);
  if (!pb) {
    int index = -1;
    IParamBlock* old = FindNamedOldParam(anim, name, index);
    if (!old) return false;
    if (!SetOldValue(old, index, value))
      throw ScriptError(L"Runtime error", WStr(L"cannot set parameter \"") + name + L"\" to " + value.ToPrintString());
    return true;
  }
  ParamDef& def = pb->GetParamDef(id);
  if (def.IsTab()) {
    // A table takes an array: its count, then its elements in order; an
    // element that does not fit the type stops there with the error.
    if (value.kind() != K::Array)
      throw ScriptError(L"Runtime error", WStr(L"parameter \"") + name + L"\" is a table and takes an array");
    const std::vector<ScriptValue>& items = value.Items();
    // The count is set before any element is written. A table of 5 items given #(a, b) ends with 2
    // items; a negative answer means the resize failed.
    if (pb->SetCount(id, static_cast<int>(items.size())) < 0)
      throw ScriptError(L"Runtime error", WStr(L"cannot resize parameter \"") + name + L"\"");
    for (size_t i = 0; i < items.size(); ++i)
      if (!SetElement(pb, def, items[i], static_cast<int>(i)))
        throw ScriptError(L"Runtime error", WStr(L"cannot set parameter \"") + name + L"\" to " + value.ToPrintString());
    return true;
  }
  if (!SetElement(pb, def, value, 0))
    throw ScriptError(L"Runtime error", WStr(L"cannot set parameter \"") + name + L"\" to " + value.ToPrintString());
  return true;
}

bool SetParamItem(Animatable* anim, const WStr& name, const ScriptValue& index, const ScriptValue& value) {
  // A node is redirected to the base object under its object reference. A node with no object
  // leaves anim null, so the call answers false.
  if (auto* node = dynamic_cast<INode*>(anim)) {
    Object* object = node->GetObjectRef();
    anim = object ? object->FindBaseObject() : nullptr;
  }
  short id = -1;
  IParamBlock2* pb = FindNamedParam(anim, name, id);
  if (!pb || !pb->GetParamDef(id).IsTab()) return false;
  // The index must be an Integer and counts from 1: item 1 writes element 0. Count + 1 is out of
  // bounds, so this never appends.
  if (index.kind() != K::Integer) CannotConvert(index, L"Integer");
  const int item = index.AsInt();
  if (item < 1 || item > pb->Count(id))
    throw ScriptError(L"Runtime error", L"Array index out of bounds: " + index.ToPrintString());
  if (!SetElement(pb, pb->GetParamDef(id), value, item - 1))
    throw ScriptError(L"Runtime error", WStr(L"cannot set parameter \"") + name + L"\" to " + value.ToPrintString());
  return true;
}

Point3 ToScriptPoint3(const ScriptValue& v) {
  if (v.kind() != K::Point3) CannotConvert(v, L"Point3");
  return v.AsPoint3();
}

Color ToScriptColor(const ScriptValue& v) {
  // A Color or a Point3 is accepted and each component is divided by 255: (255, 128, 0) becomes
  // (1, about 0.502, 0).
  if (v.kind() != K::Color && v.kind() != K::Point3) CannotConvert(v, L"Color");
  Point3 p = v.AsPoint3();
  return Color{p.x / 255.0f, p.y / 255.0f, p.z / 255.0f};
}

ScriptValue FromHostColor(const Color& c) {
  // Each component is scaled to 0..255 and rounded to three decimals: 0.5 gives 127.5, and 1/3
  // gives 85.0 rather than 84.99999.
  auto component = [](float f) { return std::round(f * 255.0f * 1000.0f) / 1000.0f; };
  return ScriptValue::Color(component(c.r), component(c.g), component(c.b));
}

}  // namespace host::script
