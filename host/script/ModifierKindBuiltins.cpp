// Script built-ins of the modifiers that keep the user's work in their
// applications, of the editable poly object and of the cloth modifiers:
//
//   editPoly name:"E"        an Edit Poly modifier
//   polySelect name:"S"      a Poly Select modifier
//   cloth name:"C"           a Cloth modifier (garmentMaker: the other class)
//   editablePoly name:"P" pos:[x,y,z]
//                            a node whose object is an Editable Poly
//   setModVertex node mod i p  gives vertex i (1-based) the value p in mod's
//                            application on node; false when the node's
//                            stack does not hold mod
//   getModVertex node mod i  that value, undefined when there is none
//   setPolyVert node i p     moves vertex i (1-based) of the node's base
//                            Editable Poly; false outside the object
//   getPolyVert node i       the vertex, undefined outside the object
//   clothEdit mod            a user's change of a cloth modifier's settings
//                            (#objectProps: of its object properties)
//   dataChannel name:"D"     a Data Channel modifier
//   dataChannelAddOperator mod        appends a new operator
//   dataChannelRemoveOperator mod i   takes operator i (1-based) out
//   linkedXform name:"L"     a Linked XForm modifier (its node: .control)
//   skin name:"S"            a Skin modifier
//   skinAddBone mod node     appends a bone
//   skinSetWeight node mod point bone w
//                            the weight of bone (1-based in the bone list)
//                            at point (1-based) in mod's application on node
//   skinGetWeight node mod point bone   that weight (0 when unassigned)
//   setModifyPanelObject obj the modify panel's current object (undefined:
//                            none)
//   morpher name:"M"         a Morpher modifier
//   morpherSetTarget mod ch node, morpherAddProgressive mod ch,
//   morpherSetActive mod ch b, morpherSetName mod ch "n",
//   morpherSetTension mod ch t, morpherSetWeight mod ch j w,
//   morpherSetValue mod ch v
//                            a channel's edits (ch, j 1-based); false for a
//                            channel or weight that is not there
//   morpherIsActive mod ch, morpherGetName mod ch, morpherGetTension mod ch,
//   morpherGetWeight mod ch j, morpherHasTarget mod ch,
//   morpherNumProgressive mod ch, morpherGetValue mod ch
//                            a channel's state
//   bevelProfile name:"B"    a Bevel Profile modifier
//   bevelProfilePick mod node      picks the node's object as the profile
//   bevelProfileUses mod node      whether the profile is the node's object
//   bevelProfileSetHeight mod h    the profile editor moves its last point
//                                  to height h
//   bevelProfileHeight mod         that height
#include "BevelProfileModifier.h"
#include "BlockModifiers.h"
#include "ClothModifier.h"
#include "CommandPanelEdit.h"
#include "CreateInstance.h"
#include "EditablePoly.h"
#include "Interface.h"
#include "MaxMorphModifier.h"
#include "SkinModifier.h"
#include "VertexEditModifier.h"
#include "script/NodeProperties.h"
#include "script/ParamBlockScript.h"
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

Modifier* ModifierArg(const ScriptValue& v) {
  auto* mod = dynamic_cast<Modifier*>(v.AsHostObject());
  if (!mod) CannotConvert(v, L"Modifier");
  return mod;
}

int IndexArg(const ScriptValue& v) {
  if (v.kind() != K::Integer) CannotConvert(v, L"Integer");
  return v.AsInt() - 1;
}

const WStr* NameKeyword(ScriptCall& call, const wchar_t* what) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  for (const auto& keyword : call.keywords)
    if (!SameScriptName(keyword.first, L"name") && !SameScriptName(keyword.first, L"pos"))
      throw ScriptError(L"Runtime error", WStr(what) + L" has no keyword " + keyword.first);
  return name ? &name->Text() : nullptr;
}

ScriptValue MakeModifier(ScriptCall& call, const Class_ID& cid, const wchar_t* what) {
  const WStr* name = NameKeyword(call, what);
  auto* mod = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, cid));
  if (!mod) throw ScriptError(L"Runtime error", WStr(what) + L" is not a modifier class");
  if (name) mod->SetName(*name);
  return ScriptValue::HostObject(mod);
}

ScriptValue MakeEditablePoly(ScriptCall& call) {
  const WStr* name = NameKeyword(call, L"EditablePoly");
  auto* obj = new EditablePolyObject;
  Interface* ip = GetCOREInterface();
  INode* node = name ? ip->CreateObjectNode(obj, name->data()) : ip->CreateObjectNode(obj);
  if (!node) return ScriptValue::Undefined();  // a callback deleted it as it was announced
  if (const ScriptValue* pos = call.Keyword(L"pos")) script::SetNodeProperty(node, L"pos", *pos);
  return ScriptValue::HostObject(node);
}

EditablePolyObject* PolyOf(INode* node) {
  Object* obj = node->GetObjectRef();
  return obj ? dynamic_cast<EditablePolyObject*>(obj->FindBaseObject()) : nullptr;
}

ScriptValue SetModVertex(ScriptCall& call) {
  call.RequireArgs(4);
  Point3 p = script::ToScriptPoint3(call.args[3]);
  return ScriptValue::Bool(
      SetModifierVertexValue(*NodeArg(call.args[0]), *ModifierArg(call.args[1]), IndexArg(call.args[2]), p) != FALSE);
}

ScriptValue GetModVertex(ScriptCall& call) {
  call.RequireArgs(3);
  Point3 p;
  if (!GetModifierVertexValue(*NodeArg(call.args[0]), *ModifierArg(call.args[1]), IndexArg(call.args[2]), p))
    return ScriptValue::Undefined();
  return ScriptValue::Point3(p);
}

ScriptValue SetPolyVert(ScriptCall& call) {
  call.RequireArgs(3);
  EditablePolyObject* poly = PolyOf(NodeArg(call.args[0]));
  if (!poly) throw ScriptError(L"Runtime error", L"setPolyVert needs a node of an Editable Poly");
  Point3 p = script::ToScriptPoint3(call.args[2]);
  return ScriptValue::Bool(poly->SetVert(IndexArg(call.args[1]), p) != FALSE);
}

ScriptValue GetPolyVert(ScriptCall& call) {
  call.RequireArgs(2);
  EditablePolyObject* poly = PolyOf(NodeArg(call.args[0]));
  if (!poly) throw ScriptError(L"Runtime error", L"getPolyVert needs a node of an Editable Poly");
  const int i = IndexArg(call.args[1]);
  if (i < 0 || i >= poly->NumVerts()) return ScriptValue::Undefined();
  return ScriptValue::Point3(poly->GetVert(i));
}

ScriptValue ClothEdit(ScriptCall& call) {
  if (call.args.empty() || call.args.size() > 2) call.RequireArgs(1);
  auto* cloth = dynamic_cast<ClothModifier*>(call.args[0].AsHostObject());
  if (!cloth) CannotConvert(call.args[0], L"Cloth");
  PartID part = CLOTH_PART_SETTINGS;
  if (call.args.size() == 2) {
    const ScriptValue& which = call.args[1];
    if (which.kind() != K::Name || !SameScriptName(which.Text(), L"objectProps"))
      throw ScriptError(L"Runtime error", L"clothEdit takes only #objectProps, got: " + which.ToPrintString());
    part = CLOTH_PART_OBJECT_PROPS;
  }
  cloth->UserEdit(part);
  return ScriptValue::Ok();
}

ScriptValue AddOperator(ScriptCall& call) {
  call.RequireArgs(1);
  return ScriptValue::Bool(AddDataChannelOperator(*ModifierArg(call.args[0])) != FALSE);
}

ScriptValue RemoveOperator(ScriptCall& call) {
  call.RequireArgs(2);
  return ScriptValue::Bool(RemoveDataChannelOperator(*ModifierArg(call.args[0]), IndexArg(call.args[1])) != FALSE);
}

ScriptValue DeleteOperator(ScriptCall& call) {
  call.RequireArgs(2);
  return ScriptValue::Bool(DeleteDataChannelOperator(*ModifierArg(call.args[0]), IndexArg(call.args[1])) != FALSE);
}

// The name the modifier's block gives operator entry i (1-based).
ScriptValue OperatorName(ScriptCall& call) {
  call.RequireArgs(2);
  Modifier* mod = ModifierArg(call.args[0]);
  IParamBlock2* pb = mod->ClassID() == DATA_CHANNEL_MOD_CLASS_ID ? mod->GetParamBlock(0) : nullptr;
  if (!pb) CannotConvert(call.args[0], L"DataChannel");
  return ScriptValue::String(pb->GetLocalName(dc_operators, IndexArg(call.args[1])));
}

float FloatArg(const ScriptValue& v) {
  if (v.kind() != K::Integer && v.kind() != K::Float) CannotConvert(v, L"Float");
  return static_cast<float>(v.AsFloat());
}

ScriptValue SkinAddBoneFn(ScriptCall& call) {
  call.RequireArgs(2);
  return ScriptValue::Bool(SkinAddBone(*ModifierArg(call.args[0]), NodeArg(call.args[1])) != FALSE);
}

ScriptValue SkinSetWeightFn(ScriptCall& call) {
  call.RequireArgs(5);
  return ScriptValue::Bool(SkinSetWeight(*NodeArg(call.args[0]), *ModifierArg(call.args[1]), IndexArg(call.args[2]),
                                         IndexArg(call.args[3]), FloatArg(call.args[4])) != FALSE);
}

ScriptValue SkinGetWeightFn(ScriptCall& call) {
  call.RequireArgs(4);
  return ScriptValue::Float(SkinGetWeight(*NodeArg(call.args[0]), *ModifierArg(call.args[1]), IndexArg(call.args[2]),
                                          IndexArg(call.args[3])));
}

ScriptValue SetModifyPanelObjectFn(ScriptCall& call) {
  call.RequireArgs(1);
  const ScriptValue& v = call.args[0];
  BaseObject* obj = nullptr;
  if (v.kind() != K::Undefined) {
    obj = dynamic_cast<BaseObject*>(v.AsHostObject());
    if (!obj) CannotConvert(v, L"object or modifier");
  }
  SetModifyPanelObject(obj);
  return ScriptValue::Ok();
}

MorpherModifier* MorpherArg(const ScriptValue& v) {
  auto* mod = dynamic_cast<MorpherModifier*>(v.AsHostObject());
  if (!mod) CannotConvert(v, L"Morpher");
  return mod;
}

bool BoolArg(const ScriptValue& v) {
  if (v.kind() != K::Bool) CannotConvert(v, L"Boolean");
  return v.AsBool();
}

void RegisterMorpherFunctions() {
  RegisterScriptFunction(L"morpher", [](ScriptCall& call) { return MakeModifier(call, MORPHER_CLASS_ID, L"Morpher"); });
  RegisterScriptFunction(L"morpherSetTarget", [](ScriptCall& call) {
    call.RequireArgs(3);
    return ScriptValue::Bool(MorpherArg(call.args[0])->SetTarget(IndexArg(call.args[1]), NodeArg(call.args[2])) !=
                             FALSE);
  });
  RegisterScriptFunction(L"morpherAddProgressive", [](ScriptCall& call) {
    call.RequireArgs(2);
    return ScriptValue::Bool(MorpherArg(call.args[0])->AddProgressiveTarget(IndexArg(call.args[1])) != FALSE);
  });
  RegisterScriptFunction(L"morpherSetActive", [](ScriptCall& call) {
    call.RequireArgs(3);
    return ScriptValue::Bool(MorpherArg(call.args[0])->SetActive(IndexArg(call.args[1]), BoolArg(call.args[2])) !=
                             FALSE);
  });
  RegisterScriptFunction(L"morpherSetName", [](ScriptCall& call) {
    call.RequireArgs(3);
    return ScriptValue::Bool(MorpherArg(call.args[0])->SetChannelName(IndexArg(call.args[1]), call.StringArg(2)) !=
                             FALSE);
  });
  RegisterScriptFunction(L"morpherSetTension", [](ScriptCall& call) {
    call.RequireArgs(3);
    return ScriptValue::Bool(MorpherArg(call.args[0])->SetTension(IndexArg(call.args[1]), FloatArg(call.args[2])) !=
                             FALSE);
  });
  RegisterScriptFunction(L"morpherSetWeight", [](ScriptCall& call) {
    call.RequireArgs(4);
    return ScriptValue::Bool(
        MorpherArg(call.args[0])->SetWeight(IndexArg(call.args[1]), IndexArg(call.args[2]), FloatArg(call.args[3])) !=
        FALSE);
  });
  RegisterScriptFunction(L"morpherSetValue", [](ScriptCall& call) {
    call.RequireArgs(3);
    return ScriptValue::Bool(MorpherArg(call.args[0])->SetValue(IndexArg(call.args[1]), FloatArg(call.args[2])) !=
                             FALSE);
  });
  RegisterScriptFunction(L"morpherGetValue", [](ScriptCall& call) {
    call.RequireArgs(2);
    return ScriptValue::Float(MorpherArg(call.args[0])->GetValue(IndexArg(call.args[1])));
  });
  auto channel = [](ScriptCall& call, int args) {
    call.RequireArgs(args);
    return MaxMorphModifier(MorpherArg(call.args[0])).GetMorphChannel(IndexArg(call.args[1]));
  };
  RegisterScriptFunction(L"morpherIsActive",
                         [channel](ScriptCall& call) { return ScriptValue::Bool(channel(call, 2).IsActive()); });
  RegisterScriptFunction(L"morpherGetName",
                         [channel](ScriptCall& call) { return ScriptValue::String(channel(call, 2).GetName()); });
  RegisterScriptFunction(L"morpherGetTension", [channel](ScriptCall& call) {
    return ScriptValue::Float(channel(call, 2).GetProgressiveMorphTension());
  });
  RegisterScriptFunction(L"morpherGetWeight", [channel](ScriptCall& call) {
    return ScriptValue::Float(channel(call, 3).GetProgressiveMorphWeight(IndexArg(call.args[2])));
  });
  RegisterScriptFunction(L"morpherHasTarget", [channel](ScriptCall& call) {
    return ScriptValue::Bool(channel(call, 2).GetMorphTarget() != nullptr);
  });
  RegisterScriptFunction(L"morpherNumProgressive", [channel](ScriptCall& call) {
    return ScriptValue::Integer(channel(call, 2).NumProgressiveMorphTargets());
  });
}

ProfileData* ProfileDataArg(const ScriptValue& v) {
  ProfileData* data = GetBevelProfileData(*ModifierArg(v));
  if (!data) CannotConvert(v, L"Bevel Profile");
  return data;
}

void RegisterBevelProfileFunctions() {
  RegisterScriptFunction(L"bevelProfile",
                         [](ScriptCall& call) { return MakeModifier(call, BEVEL_PROFILE_CLASS_ID, L"BevelProfile"); });
  RegisterScriptFunction(L"bevelProfilePick", [](ScriptCall& call) {
    call.RequireArgs(2);
    return ScriptValue::Bool(PickBevelProfileCurve(*ModifierArg(call.args[0]), NodeArg(call.args[1])->GetObjectRef()) !=
                             FALSE);
  });
  RegisterScriptFunction(L"bevelProfileUses", [](ScriptCall& call) {
    call.RequireArgs(2);
    Modifier* mod = ModifierArg(call.args[0]);
    return ScriptValue::Bool(mod->GetReference(1) && mod->GetReference(1) == NodeArg(call.args[1])->GetObjectRef());
  });
  RegisterScriptFunction(L"bevelProfileSetHeight", [](ScriptCall& call) {
    call.RequireArgs(2);
    ProfileData* data = ProfileDataArg(call.args[0]);
    std::vector<Point3> points = data->Points();
    if (points.empty()) points.emplace_back(0.0f, 0.0f, 0.0f);
    points.back().y = FloatArg(call.args[1]);
    data->SetPoints(points);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bevelProfileHeight", [](ScriptCall& call) {
    call.RequireArgs(1);
    ProfileData* data = ProfileDataArg(call.args[0]);
    return ScriptValue::Float(data->Points().empty() ? 0.0 : data->Points().back().y);
  });
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterBevelProfileFunctions();
  RegisterMorpherFunctions();
  RegisterScriptFunction(L"skin", [](ScriptCall& call) { return MakeModifier(call, SKIN_CLASS_ID, L"Skin"); });
  RegisterScriptFunction(L"skinAddBone", SkinAddBoneFn);
  RegisterScriptFunction(L"skinSetWeight", SkinSetWeightFn);
  RegisterScriptFunction(L"skinGetWeight", SkinGetWeightFn);
  RegisterScriptFunction(L"setModifyPanelObject", SetModifyPanelObjectFn);
  RegisterScriptFunction(
      L"dataChannel", [](ScriptCall& call) { return MakeModifier(call, DATA_CHANNEL_MOD_CLASS_ID, L"DataChannel"); });
  RegisterScriptFunction(
      L"linkedXform", [](ScriptCall& call) { return MakeModifier(call, LINKED_XFORM_MOD_CLASS_ID, L"LinkedXform"); });
  RegisterScriptFunction(L"dataChannelAddOperator", AddOperator);
  RegisterScriptFunction(L"dataChannelRemoveOperator", RemoveOperator);
  RegisterScriptFunction(L"dataChannelDeleteOperator", DeleteOperator);
  RegisterScriptFunction(L"dataChannelOperatorName", OperatorName);
  RegisterScriptFunction(L"editPoly",
                         [](ScriptCall& call) { return MakeModifier(call, EDIT_POLY_MOD_CLASS_ID, L"EditPoly"); });
  RegisterScriptFunction(L"polySelect",
                         [](ScriptCall& call) { return MakeModifier(call, POLY_SELECT_MOD_CLASS_ID, L"PolySelect"); });
  RegisterScriptFunction(L"cloth", [](ScriptCall& call) { return MakeModifier(call, CLOTH_MOD_CLASS_ID, L"Cloth"); });
  RegisterScriptFunction(L"garmentMaker",
                         [](ScriptCall& call) { return MakeModifier(call, GARMENT_MOD_CLASS_ID, L"GarmentMaker"); });
  RegisterScriptFunction(L"editablePoly", MakeEditablePoly);
  RegisterScriptFunction(L"setModVertex", SetModVertex);
  RegisterScriptFunction(L"getModVertex", GetModVertex);
  RegisterScriptFunction(L"setPolyVert", SetPolyVert);
  RegisterScriptFunction(L"getPolyVert", GetPolyVert);
  RegisterScriptFunction(L"clothEdit", ClothEdit);
  return true;
}();

}  // namespace
}  // namespace host
