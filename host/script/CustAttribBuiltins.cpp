// Custom attributes in scripts:
//
//   def = attributes "Rig" #(#amount, #float, 1.5) #(#count, #integer, 3)
//                        an attribute definition: its name and one array per
//                        parameter (name, #float or #integer, default; the
//                        default may be left out: 0)
//   custAttributes.add obj def
//                        appends a new attribute of def to obj's attributes
//                        (obj: a node stands for its base object; a
//                        modifier, a material, any host object); false,
//                        changing nothing, when obj has an attribute of that
//                        name already
//   custAttributes.count obj
//   custAttributes.get obj i | "Rig"
//                        the i-th attribute (1-based) or the one of that
//                        name; undefined when there is none
//   custAttributes.delete obj i | def | "Rig"
//                        removes that attribute; false when there is none
//   a.amount, a.count    an attribute's parameters (read and set through
//                        its block: undoable, announced); a.name its name
//
// Adding and removing go through the owner's attribute container (undoable
// inside `undo on`, announced as the owner's sub-anim structure change). A
// wrong argument is a script error that changes nothing.
#include <memory>
#include <vector>

#include "CustAttrib.h"
#include "INode.h"
#include "MaxScript.h"
#include "Object.h"
#include "ScriptedCustAttrib.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

class AttributeDefinition : public ScriptObject {
 public:
  AttributeDefinition(WStr name, std::vector<AttributeParamSpec> params)
      : name_(std::move(name)), params_(std::move(params)) {}
  WStr Describe() const override { return L"<AttributeDef:" + name_ + L">"; }
  bool GetProperty(const WStr& name, ScriptValue& out) override {
    if (!SameScriptName(name, L"name")) return false;
    out = ScriptValue::String(name_);
    return true;
  }
  const WStr& Name() const { return name_; }
  const std::vector<AttributeParamSpec>& Params() const { return params_; }

 private:
  WStr name_;
  std::vector<AttributeParamSpec> params_;
};

std::shared_ptr<AttributeDefinition> DefinitionOf(const ScriptValue& v) {
  return v.kind() == K::Object ? std::dynamic_pointer_cast<AttributeDefinition>(v.AsObject()) : nullptr;
}

AttributeParamSpec ParamSpecOf(const ScriptValue& v) {
  const auto& items = v.Items();
  if (v.kind() != K::Array || items.size() < 2 || items.size() > 3)
    throw ScriptError(L"Runtime error", L"attributes: a parameter is #(name, type[, default]), got " + v.ToPrintString());
  AttributeParamSpec spec;
  if ((items[0].kind() != K::Name && items[0].kind() != K::String) || items[0].Text().Length() == 0)
    ThrowCannotConvert(items[0], L"Name");
  spec.name = items[0].Text();
  if (items[1].kind() != K::Name) ThrowCannotConvert(items[1], L"Name");
  if (SameScriptName(items[1].Text(), L"float"))
    spec.type = TYPE_FLOAT;
  else if (SameScriptName(items[1].Text(), L"integer"))
    spec.type = TYPE_INT;
  else
    throw ScriptError(L"Runtime error", L"attributes: unknown parameter type " + items[1].ToPrintString());
  if (items.size() == 3) {
    const ScriptValue& d = items[2];
    if (spec.type == TYPE_INT ? d.kind() != K::Integer : !d.IsNumber())
      ThrowCannotConvert(d, spec.type == TYPE_INT ? L"Integer" : L"Float");
    spec.defaultValue = static_cast<float>(d.AsFloat());
  }
  return spec;
}

ScriptValue AttributesFn(ScriptCall& call) {
  if (call.args.size() < 2) throw ScriptError(L"Argument count error", L"attributes wanted a name and parameters");
  if (!call.keywords.empty()) throw ScriptError(L"Unknown property", L"\"" + call.keywords[0].first + L"\"");
  const WStr& name = call.StringArg(0);
  if (name.Length() == 0) throw ScriptError(L"Runtime error", L"attributes: the definition needs a name");
  std::vector<AttributeParamSpec> params;
  for (size_t i = 1; i < call.args.size(); ++i) {
    AttributeParamSpec spec = ParamSpecOf(call.args[i]);
    for (const AttributeParamSpec& earlier : params)
      if (SameScriptName(earlier.name, spec.name))
        throw ScriptError(L"Runtime error", L"attributes: parameter " + spec.name + L" is named twice");
    params.push_back(std::move(spec));
  }
  return ScriptValue::Object(std::make_shared<AttributeDefinition>(name, std::move(params)));
}

// The animatable whose attributes a script names: a node's base object, or
// the object itself.
Animatable* OwnerArg(const ScriptValue& v) {
  if (INode* node = script::ScriptValueNode(v)) {
    Object* obj = node->GetObjectRef();
    if (!obj) throw ScriptError(L"Runtime error", L"the node has no object");
    return obj->FindBaseObject();
  }
  Animatable* anim = v.kind() == K::HostObject ? v.AsHostObject() : nullptr;
  if (!anim) ThrowCannotConvert(v, L"MAXWrapper");
  return anim;
}

int FindByName(ICustAttribContainer* container, const WStr& name) {
  for (int i = 0; container && i < container->GetNumCustAttribs(); ++i)
    if (CustAttrib* a = container->GetCustAttrib(i); a && SameScriptName(WStr(a->GetName(false)), name)) return i;
  return -1;
}

// The index (0-based) of the attribute that which names on owner, -1 when
// none; an index outside the attributes is an error.
int AttributeIndex(Animatable* owner, const ScriptValue& which) {
  ICustAttribContainer* container = owner->GetCustAttribContainer();
  const int count = container ? container->GetNumCustAttribs() : 0;
  if (which.kind() == K::Integer) {
    const int i = which.AsInt() - 1;
    if (i < 0 || i >= count) throw ScriptError(L"Runtime error", L"attribute index out of range: " + which.ToPrintString());
    return i;
  }
  if (which.kind() == K::String) return FindByName(container, which.Text());
  if (auto def = DefinitionOf(which)) return FindByName(container, def->Name());
  ThrowCannotConvert(which, L"Integer");
}

ScriptValue AddFn(ScriptCall& call) {
  call.RequireArgs(2);
  Animatable* owner = OwnerArg(call.args[0]);
  auto def = DefinitionOf(call.args[1]);
  if (!def) ThrowCannotConvert(call.args[1], L"AttributeDef");
  if (FindByName(owner->GetCustAttribContainer(), def->Name()) >= 0) return ScriptValue::Bool(false);
  owner->AllocCustAttribContainer();
  ICustAttribContainer* container = owner->GetCustAttribContainer();
  if (!container) throw ScriptError(L"Runtime error", L"the object takes no custom attributes");
  container->AppendCustAttrib(new ScriptedCustAttrib(def->Name(), def->Params()));
  return ScriptValue::Bool(true);
}

ScriptValue CountFn(ScriptCall& call) {
  call.RequireArgs(1);
  ICustAttribContainer* container = OwnerArg(call.args[0])->GetCustAttribContainer();
  return ScriptValue::Integer(container ? container->GetNumCustAttribs() : 0);
}

ScriptValue GetFn(ScriptCall& call) {
  call.RequireArgs(2);
  Animatable* owner = OwnerArg(call.args[0]);
  const int i = AttributeIndex(owner, call.args[1]);
  return i < 0 ? ScriptValue::Undefined() : ScriptValue::HostObject(owner->GetCustAttribContainer()->GetCustAttrib(i));
}

ScriptValue DeleteFn(ScriptCall& call) {
  call.RequireArgs(2);
  Animatable* owner = OwnerArg(call.args[0]);
  const int i = AttributeIndex(owner, call.args[1]);
  if (i < 0) return ScriptValue::Bool(false);
  owner->GetCustAttribContainer()->RemoveCustAttrib(i);
  return ScriptValue::Bool(true);
}

// The index of the parameter of a's block that a script names, -1 when
// there is none.
int FindParam(ScriptedCustAttrib* a, const WStr& name) {
  IParamBlock* block = a->Block();
  for (int i = 0; block && i < block->NumParams(); ++i)
    if (SameScriptName(block->GetParamName(i), name)) return i;
  return -1;
}

bool GetAttributeProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  auto* a = dynamic_cast<ScriptedCustAttrib*>(anim);
  if (!a) return false;
  const int i = FindParam(a, name);
  if (i < 0) {
    if (!SameScriptName(name, L"name")) return false;
    out = ScriptValue::String(WStr(a->GetName(false)));
    return true;
  }
  IParamBlock* block = a->Block();
  out = block->GetParameterType(i) == TYPE_INT ? ScriptValue::Integer(block->GetInt(i))
                                               : ScriptValue::Float(block->GetFloat(i));
  return true;
}

bool SetAttributeProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  auto* a = dynamic_cast<ScriptedCustAttrib*>(anim);
  if (!a) return false;
  const int i = FindParam(a, name);
  if (i < 0) return false;
  IParamBlock* block = a->Block();
  BOOL stored = FALSE;
  if (block->GetParameterType(i) == TYPE_INT) {
    if (value.kind() != K::Integer) ThrowCannotConvert(value, L"Integer");
    stored = block->SetValue(i, 0, value.AsInt());
  } else {
    if (!value.IsNumber()) ThrowCannotConvert(value, L"Float");
    stored = block->SetValue(i, 0, static_cast<float>(value.AsFloat()));
  }
  // A block read from a file may hold a parameter of a type no script
  // definition makes (a point, a colour): such a set stores nothing.
  if (!stored)
    throw ScriptError(L"Runtime error", L"The attribute's parameter " + name + L" is neither a float nor an integer");
  return true;
}

std::shared_ptr<ScriptStructObject> MakeCustAttributes() {
  auto ca = std::make_shared<ScriptStructObject>(L"<Interface:custAttributes>");
  ca->Method(L"add", AddFn);
  ca->Method(L"count", CountFn);
  ca->Method(L"get", GetFn);
  ca->Method(L"delete", DeleteFn);
  return ca;
}

[[maybe_unused]] const bool kCustAttribScriptingRegistered = [] {
  RegisterScriptFunction(L"attributes", AttributesFn);
  auto ca = MakeCustAttributes();
  RegisterScriptGlobal(L"custAttributes", [ca] { return ScriptValue::Object(ca); });
  RegisterHostObjectProperties(GetAttributeProperty, SetAttributeProperty);
  return true;
}();

}  // namespace
}  // namespace host
