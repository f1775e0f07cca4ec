// Script built-ins of compound objects, scatter objects and the
// Multi/Sub-Object material:
//
//   booleanObject name:"B", booleanShape name:"S"
//                             a new node with an empty Boolean compound
//   boolAddOperand b op "name"  appends op (an object, or a node whose
//                             object is taken as it stands, modifiers and
//                             all: its derived object when it has one; the
//                             node stays and shares it) as operand
//   boolReplaceOperand b i op  puts op (the same) in place of operand i;
//                             an op that is b or holds it is refused
//   getBoolOperand b i        operand i's object
//   boolOperandModifiers b i  the modifiers of operand i's own stack (its
//                             top derived object), top first
//   addBoolOperandModifier b i mod
//                             puts mod on top of operand i's stack; an
//                             operand without a stack gets one (a derived
//                             object on the operand takes its place)
//   deleteBoolOperandModifier b i j
//                             takes the j-th of those modifiers out
//   getBoolOperandName b i, setBoolOperandName b i "name"
//   getBoolOperandActive b i, setBoolOperandActive b i true|false
//   getBoolSolo b, setBoolSolo b i   (0: no operand shown alone)
//   b.operandCount            (b: the Boolean object or its node)
//   forest name:"F" style:"Pines" area:node
//   railClone name:"R" style:"Fence" rail:node
//                             a new node with a Forest / RailClone object
//   f.style, f.viewportMode, f.areaNode, r.style, r.railNode
//                             (f, r: the object or its node)
//   openStyleEditor(), closeStyleEditor()
//                             the RailClone "Style Editor" window: opened
//                             (and active), closed
//   multiMaterial name:"M" numsubs:3   (also multiSubMaterial)
//   m.numsubs                 the number of slots
//   getSubMtl m i, setSubMtl m i mtl, getSlotName m i, setSlotName m i "n",
//   getSlotID m i, setSlotID m i id, getSlotOn m i, setSlotOn m i bool
//
// Indices are 1-based as in the host's script language. A wrong argument
// is a script error that changes nothing.
#include <unordered_set>
#include <vector>

#include "BooleanObject.h"
#include "BooleanShape.h"
#include "DerivedObject.h"
#include "ForestObject.h"
#include "Hold.h"
#include "Interface.h"
#include "MaxScript.h"
#include "MultiMtl.h"
#include "RailCloneObject.h"
#include "WindowRegistry.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

constexpr const MCHAR* kStyleEditorTitle = L"Style Editor";

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

Animatable* BaseObjectOf(INode* node) {
  Object* obj = node->GetObjectRef();
  return obj ? obj->FindBaseObject() : nullptr;
}

// An object given as itself or by its node.
Animatable* ObjectOf(const ScriptValue& v) {
  if (INode* node = script::ScriptValueNode(v)) return BaseObjectOf(node);
  return v.kind() == K::HostObject ? v.AsHostObject() : nullptr;
}

Animatable* ObjectOf(Animatable* anim) {
  if (auto* node = dynamic_cast<INode*>(anim)) return BaseObjectOf(node);
  return anim;
}

BooleanOperands* OperandsOf(Animatable* obj) {
  if (auto* b = dynamic_cast<BooleanObject*>(obj)) return &b->Operands();
  if (auto* s = dynamic_cast<BooleanShape*>(obj)) return &s->Operands();
  return nullptr;
}

BooleanOperands& OperandsArg(const ScriptValue& v) {
  BooleanOperands* ops = OperandsOf(ObjectOf(v));
  if (!ops) CannotConvert(v, L"Boolean");
  return *ops;
}

int IndexArg(const ScriptValue& v, int count) {
  if (v.kind() != K::Integer) CannotConvert(v, L"Integer");
  const int i = v.AsInt() - 1;
  if (i < 0 || i >= count) throw ScriptError(L"Runtime error", L"index out of range: " + v.ToPrintString());
  return i;
}

// An operand given as an object, or by its node: the node's object with
// its modifiers, as the node shows it.
Object* OperandObjectArg(const ScriptValue& v) {
  Animatable* anim = nullptr;
  if (INode* node = script::ScriptValueNode(v))
    anim = node->GetObjectRef();
  else if (v.kind() == K::HostObject)
    anim = v.AsHostObject();
  auto* obj = dynamic_cast<Object*>(anim);
  if (!obj) CannotConvert(v, L"Object");
  return obj;
}

// True when target is reached from obj through references (obj itself
// included): a compound that took such an operand would hold itself.
bool Reaches(ReferenceMaker* obj, ReferenceTarget* target) {
  std::vector<ReferenceMaker*> todo{obj};
  std::unordered_set<ReferenceMaker*> seen;
  while (!todo.empty()) {
    ReferenceMaker* m = todo.back();
    todo.pop_back();
    if (!m || !seen.insert(m).second) continue;
    if (m == target) return true;
    for (int r = 0; r < m->NumRefs(); ++r) todo.push_back(m->GetReference(r));
  }
  return false;
}

Object* OperandFor(Animatable* compound, const ScriptValue& v) {
  Object* obj = OperandObjectArg(v);
  if (Reaches(obj, dynamic_cast<ReferenceTarget*>(compound)))
    throw ScriptError(L"Runtime error", L"a Boolean cannot hold itself: " + v.ToPrintString());
  return obj;
}

// The operand's own stack: the operand when it is a derived object.
IDerivedObject* OperandStack(Object* operand) {
  if (!operand || operand->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(operand->GetInterface(I_DERIVEDOBJECT));
}

const WStr& NameKeyword(const ScriptCall& call) {
  static const WStr empty;
  const ScriptValue* name = call.Keyword(L"name");
  if (!name) return empty;
  if (name->kind() != K::String) CannotConvert(*name, L"String");
  return name->Text();
}

void OnlyKeywords(const ScriptCall& call, std::initializer_list<const wchar_t*> allowed) {
  for (const auto& keyword : call.keywords) {
    bool ok = false;
    for (const wchar_t* a : allowed) ok = ok || SameScriptName(keyword.first, a);
    if (!ok) throw ScriptError(L"Unknown property", WStr(L"\"") + keyword.first + L"\" in " + call.name);
  }
}

ScriptValue NodeFor(Object* obj, const WStr& name) {
  Interface* ip = GetCOREInterface();
  INode* node = name.isNull() ? ip->CreateObjectNode(obj) : ip->CreateObjectNode(obj, name.data());
  return ScriptValue::HostObject(node);
}

INode* NodeKeyword(const ScriptCall& call, const wchar_t* keyword) {
  const ScriptValue* v = call.Keyword(keyword);
  if (!v) return nullptr;
  INode* node = script::ScriptValueNode(*v);
  if (!node) CannotConvert(*v, L"node");
  return node;
}

const WStr* StringKeyword(const ScriptCall& call, const wchar_t* keyword) {
  const ScriptValue* v = call.Keyword(keyword);
  if (!v) return nullptr;
  if (v->kind() != K::String) CannotConvert(*v, L"String");
  return &v->Text();
}

// ---- Boolean ----

ScriptValue MakeBoolean(ScriptCall& call, bool shape) {
  call.RequireArgs(0);
  OnlyKeywords(call, {L"name"});
  const WStr& name = NameKeyword(call);
  Object* obj = shape ? static_cast<Object*>(new BooleanShape) : static_cast<Object*>(new BooleanObject);
  return NodeFor(obj, name);
}

ScriptValue BoolAddOperand(ScriptCall& call) {
  call.RequireArgs(3);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  Object* obj = OperandFor(ObjectOf(call.args[0]), call.args[1]);
  const WStr& name = call.StringArg(2);
  return ScriptValue::Integer(ops.AddOperand(obj, name) + 1);
}

ScriptValue BoolReplaceOperand(ScriptCall& call) {
  call.RequireArgs(3);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  const int i = IndexArg(call.args[1], ops.Count());
  ops.ReplaceOperand(i, OperandFor(ObjectOf(call.args[0]), call.args[2]));
  return ScriptValue::Ok();
}

ScriptValue GetBoolOperand(ScriptCall& call) {
  call.RequireArgs(2);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  return ScriptValue::HostObject(ops.GetOperand(IndexArg(call.args[1], ops.Count())));
}

ScriptValue BoolOperandModifiers(ScriptCall& call) {
  call.RequireArgs(2);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  std::vector<ScriptValue> mods;
  if (IDerivedObject* d = OperandStack(ops.GetOperand(IndexArg(call.args[1], ops.Count()))))
    for (int m = 0; m < d->NumModifiers(); ++m) mods.push_back(ScriptValue::HostObject(d->GetModifier(m)));
  return ScriptValue::Array(std::move(mods));
}

ScriptValue AddBoolOperandModifier(ScriptCall& call) {
  call.RequireArgs(3);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  const int i = IndexArg(call.args[1], ops.Count());
  const ScriptValue& v = call.args[2];
  auto* mod = v.kind() == K::HostObject ? dynamic_cast<Modifier*>(v.AsHostObject()) : nullptr;
  if (!mod) CannotConvert(v, L"Modifier");
  Object* operand = ops.GetOperand(i);
  if (IDerivedObject* d = OperandStack(operand)) {
    d->AddModifier(mod, nullptr, 0);
    return ScriptValue::Ok();
  }
  if (!operand) throw ScriptError(L"Runtime error", L"operand has no object: " + call.args[1].ToPrintString());
  IDerivedObject* d = CreateDerivedObject(operand);
  d->AddModifier(mod, nullptr, 0);
  ops.ReplaceOperand(i, d);
  return ScriptValue::Ok();
}

ScriptValue DeleteBoolOperandModifier(ScriptCall& call) {
  call.RequireArgs(3);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  IDerivedObject* d = OperandStack(ops.GetOperand(IndexArg(call.args[1], ops.Count())));
  const int m = IndexArg(call.args[2], d ? d->NumModifiers() : 0);
  d->DeleteModifier(m);
  return ScriptValue::Ok();
}

ScriptValue GetBoolOperandName(ScriptCall& call) {
  call.RequireArgs(2);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  return ScriptValue::String(ops.GetName(IndexArg(call.args[1], ops.Count())));
}

ScriptValue SetBoolOperandName(ScriptCall& call) {
  call.RequireArgs(3);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  const int i = IndexArg(call.args[1], ops.Count());
  ops.SetName(i, call.StringArg(2));
  return ScriptValue::Ok();
}

ScriptValue GetBoolOperandActive(ScriptCall& call) {
  call.RequireArgs(2);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  return ScriptValue::Bool(ops.IsActive(IndexArg(call.args[1], ops.Count())) != FALSE);
}

ScriptValue SetBoolOperandActive(ScriptCall& call) {
  call.RequireArgs(3);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  const int i = IndexArg(call.args[1], ops.Count());
  ops.SetActive(i, call.BoolArg(2) ? TRUE : FALSE);
  return ScriptValue::Ok();
}

ScriptValue GetBoolSolo(ScriptCall& call) {
  call.RequireArgs(1);
  return ScriptValue::Integer(OperandsArg(call.args[0]).GetSoloIndex() + 1);
}

ScriptValue SetBoolSolo(ScriptCall& call) {
  call.RequireArgs(2);
  BooleanOperands& ops = OperandsArg(call.args[0]);
  const ScriptValue& v = call.args[1];
  if (v.kind() != K::Integer) CannotConvert(v, L"Integer");
  if (v.AsInt() != 0) IndexArg(v, ops.Count());  // checks the range
  ops.SetSoloIndex(v.AsInt() - 1);
  return ScriptValue::Ok();
}

// ---- Forest and RailClone ----

ScriptValue MakeForest(ScriptCall& call) {
  call.RequireArgs(0);
  OnlyKeywords(call, {L"name", L"style", L"area"});
  const WStr& name = NameKeyword(call);
  const WStr* style = StringKeyword(call, L"style");
  INode* area = NodeKeyword(call, L"area");
  auto* obj = new ForestObject;
  if (style) obj->SetStyle(*style);
  if (area) obj->SetAreaNode(area);
  return NodeFor(obj, name);
}

ScriptValue MakeRailClone(ScriptCall& call) {
  call.RequireArgs(0);
  OnlyKeywords(call, {L"name", L"style", L"rail"});
  const WStr& name = NameKeyword(call);
  const WStr* style = StringKeyword(call, L"style");
  INode* rail = NodeKeyword(call, L"rail");
  auto* obj = new RailCloneObject;
  if (style) obj->SetStyle(*style);
  if (rail) obj->SetRailNode(rail);
  return NodeFor(obj, name);
}

ScriptValue OpenStyleEditor(ScriptCall& call) {
  call.RequireArgs(0);
  HWND existing = FindWindowW(nullptr, kStyleEditorTitle);
  if (existing) DestroyWindow(existing);  // opening again brings it to the front
  OpenWindow(kStyleEditorTitle, WStr(), GetCOREInterface()->GetMAXHWnd());
  return ScriptValue::Ok();
}

ScriptValue CloseStyleEditor(ScriptCall& call) {
  call.RequireArgs(0);
  bool closed = false;
  while (HWND w = FindWindowW(nullptr, kStyleEditorTitle)) closed = DestroyWindow(w) || closed;
  return ScriptValue::Bool(closed);
}

// ---- Multi/Sub-Object ----

MultiMtl& MultiArg(const ScriptValue& v) {
  auto* m = v.kind() == K::HostObject ? dynamic_cast<MultiMtl*>(v.AsHostObject()) : nullptr;
  if (!m) CannotConvert(v, L"Multi/Sub-Object");
  return *m;
}

int NumSubsValue(const ScriptValue& v) {
  if (v.kind() != K::Integer || v.AsInt() < 0 || v.AsInt() > 1000) CannotConvert(v, L"number of slots (0..1000)");
  return v.AsInt();
}

ScriptValue MakeMulti(ScriptCall& call) {
  call.RequireArgs(0);
  OnlyKeywords(call, {L"name", L"numsubs"});
  const WStr& name = NameKeyword(call);
  const ScriptValue* numsubs = call.Keyword(L"numsubs");
  const int n = numsubs ? NumSubsValue(*numsubs) : 10;
  auto* m = new MultiMtl;
  theHold.Suspend();
  m->SetName(name.isNull() ? WStr(L"Multimaterial") : name);
  m->SetNumSubMtls(n);
  theHold.Resume();
  return ScriptValue::HostObject(m);
}

ScriptValue GetSubMtl(ScriptCall& call) {
  call.RequireArgs(2);
  MultiMtl& m = MultiArg(call.args[0]);
  return ScriptValue::HostObject(m.GetSubMtl(IndexArg(call.args[1], m.NumSubMtls())));
}

ScriptValue SetSubMtl(ScriptCall& call) {
  call.RequireArgs(3);
  MultiMtl& m = MultiArg(call.args[0]);
  const int i = IndexArg(call.args[1], m.NumSubMtls());
  Mtl* sub = nullptr;
  if (call.args[2].kind() != K::Undefined) {
    sub = call.args[2].kind() == K::HostObject ? dynamic_cast<Mtl*>(call.args[2].AsHostObject()) : nullptr;
    if (!sub) CannotConvert(call.args[2], L"Material");
  }
  m.SetSubMtl(i, sub);
  return ScriptValue::Ok();
}

ScriptValue GetSlotName(ScriptCall& call) {
  call.RequireArgs(2);
  MultiMtl& m = MultiArg(call.args[0]);
  return ScriptValue::String(m.GetSlotName(IndexArg(call.args[1], m.NumSubMtls())));
}

ScriptValue SetSlotName(ScriptCall& call) {
  call.RequireArgs(3);
  MultiMtl& m = MultiArg(call.args[0]);
  const int i = IndexArg(call.args[1], m.NumSubMtls());
  m.SetSlotName(i, call.StringArg(2));
  return ScriptValue::Ok();
}

ScriptValue GetSlotID(ScriptCall& call) {
  call.RequireArgs(2);
  MultiMtl& m = MultiArg(call.args[0]);
  return ScriptValue::Integer(m.GetSlotID(IndexArg(call.args[1], m.NumSubMtls())));
}

ScriptValue SetSlotID(ScriptCall& call) {
  call.RequireArgs(3);
  MultiMtl& m = MultiArg(call.args[0]);
  const int i = IndexArg(call.args[1], m.NumSubMtls());
  if (call.args[2].kind() != K::Integer) CannotConvert(call.args[2], L"Integer");
  m.SetSlotID(i, call.args[2].AsInt());
  return ScriptValue::Ok();
}

ScriptValue GetSlotOn(ScriptCall& call) {
  call.RequireArgs(2);
  MultiMtl& m = MultiArg(call.args[0]);
  return ScriptValue::Bool(m.IsSlotOn(IndexArg(call.args[1], m.NumSubMtls())) != FALSE);
}

ScriptValue SetSlotOn(ScriptCall& call) {
  call.RequireArgs(3);
  MultiMtl& m = MultiArg(call.args[0]);
  const int i = IndexArg(call.args[1], m.NumSubMtls());
  m.SetSlotOn(i, call.BoolArg(2) ? TRUE : FALSE);
  return ScriptValue::Ok();
}

// ---- properties ----

bool GetProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  if (auto* m = dynamic_cast<MultiMtl*>(anim)) {
    if (!SameScriptName(name, L"numsubs")) return false;
    out = ScriptValue::Integer(m->NumSubMtls());
    return true;
  }
  Animatable* obj = ObjectOf(anim);
  if (BooleanOperands* ops = OperandsOf(obj)) {
    if (!SameScriptName(name, L"operandCount")) return false;
    out = ScriptValue::Integer(ops->Count());
    return true;
  }
  if (auto* f = dynamic_cast<ForestObject*>(obj)) {
    if (SameScriptName(name, L"style"))
      out = ScriptValue::String(f->GetStyle());
    else if (SameScriptName(name, L"viewportMode"))
      out = ScriptValue::Integer(f->GetViewportMode());
    else if (SameScriptName(name, L"areaNode"))
      out = ScriptValue::HostObject(f->GetAreaNode());
    else
      return false;
    return true;
  }
  if (auto* r = dynamic_cast<RailCloneObject*>(obj)) {
    if (SameScriptName(name, L"style"))
      out = ScriptValue::String(r->GetStyle());
    else if (SameScriptName(name, L"railNode"))
      out = ScriptValue::HostObject(r->GetRailNode());
    else
      return false;
    return true;
  }
  return false;
}

INode* NodeValue(const ScriptValue& v) {
  if (v.kind() == K::Undefined) return nullptr;
  INode* node = script::ScriptValueNode(v);
  if (!node) CannotConvert(v, L"node");
  return node;
}

bool SetProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  if (auto* m = dynamic_cast<MultiMtl*>(anim)) {
    if (!SameScriptName(name, L"numsubs")) return false;
    m->SetNumSubMtls(NumSubsValue(value));
    return true;
  }
  Animatable* obj = ObjectOf(anim);
  if (auto* f = dynamic_cast<ForestObject*>(obj)) {
    if (SameScriptName(name, L"style")) {
      if (value.kind() != K::String) CannotConvert(value, L"String");
      f->SetStyle(value.Text());
    } else if (SameScriptName(name, L"viewportMode")) {
      if (value.kind() != K::Integer) CannotConvert(value, L"Integer");
      f->SetViewportMode(value.AsInt());
    } else if (SameScriptName(name, L"areaNode")) {
      f->SetAreaNode(NodeValue(value));
    } else {
      return false;
    }
    return true;
  }
  if (auto* r = dynamic_cast<RailCloneObject*>(obj)) {
    if (SameScriptName(name, L"style")) {
      if (value.kind() != K::String) CannotConvert(value, L"String");
      r->SetStyle(value.Text());
    } else if (SameScriptName(name, L"railNode")) {
      r->SetRailNode(NodeValue(value));
    } else {
      return false;
    }
    return true;
  }
  return false;
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"booleanObject", [](ScriptCall& call) { return MakeBoolean(call, false); });
  RegisterScriptFunction(L"booleanShape", [](ScriptCall& call) { return MakeBoolean(call, true); });
  RegisterScriptFunction(L"boolAddOperand", BoolAddOperand);
  RegisterScriptFunction(L"boolReplaceOperand", BoolReplaceOperand);
  RegisterScriptFunction(L"getBoolOperand", GetBoolOperand);
  RegisterScriptFunction(L"boolOperandModifiers", BoolOperandModifiers);
  RegisterScriptFunction(L"addBoolOperandModifier", AddBoolOperandModifier);
  RegisterScriptFunction(L"deleteBoolOperandModifier", DeleteBoolOperandModifier);
  RegisterScriptFunction(L"getBoolOperandName", GetBoolOperandName);
  RegisterScriptFunction(L"setBoolOperandName", SetBoolOperandName);
  RegisterScriptFunction(L"getBoolOperandActive", GetBoolOperandActive);
  RegisterScriptFunction(L"setBoolOperandActive", SetBoolOperandActive);
  RegisterScriptFunction(L"getBoolSolo", GetBoolSolo);
  RegisterScriptFunction(L"setBoolSolo", SetBoolSolo);
  RegisterScriptFunction(L"forest", MakeForest);
  RegisterScriptFunction(L"railClone", MakeRailClone);
  RegisterScriptFunction(L"openStyleEditor", OpenStyleEditor);
  RegisterScriptFunction(L"closeStyleEditor", CloseStyleEditor);
  RegisterScriptFunction(L"multiMaterial", MakeMulti);
  RegisterScriptFunction(L"multiSubMaterial", MakeMulti);
  RegisterScriptFunction(L"getSubMtl", GetSubMtl);
  RegisterScriptFunction(L"setSubMtl", SetSubMtl);
  RegisterScriptFunction(L"getSlotName", GetSlotName);
  RegisterScriptFunction(L"setSlotName", SetSlotName);
  RegisterScriptFunction(L"getSlotID", GetSlotID);
  RegisterScriptFunction(L"setSlotID", SetSlotID);
  RegisterScriptFunction(L"getSlotOn", GetSlotOn);
  RegisterScriptFunction(L"setSlotOn", SetSlotOn);
  RegisterHostObjectProperties(GetProperty, SetProperty);
  return true;
}();

}  // namespace
}  // namespace host
