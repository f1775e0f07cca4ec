// Controllers in scripts: constructors of the host's controllers
// (`float_list()`, `position_list()`, `rotation_list()`, `scale_list()`,
// `point3_list()`, `euler_xyz()`, `position_constraint()`,
// `orientation_constraint()`, `bezier_float()`, `float_layer()`, `lookat()`),
// a node's `.controller`
// (its transform controller, settable), a look-at controller's `.target`
// (the node it aims at, settable; undefined unaims it), a controller's
// sub-anims by name
// (`$Box01.controller.rotation`, spaces as underscores, settable), a float
// controller's `.value` (at the current time, settable) and a
// list's `.available` (assigning a controller to it appends an item). The
// list, constraint and layer interfaces (`setActive`, `getName`, `setName`,
// `deleteItem`, `getCount`, `appendTarget`, `getNumTargets`,
// `getActiveLayer` ...) are found through the classes' published
// interfaces. An Euler controller's `.axisOrder` (1..6, settable, undoable)
// and a node's inheritance (`getInheritanceFlags node`,
// `setInheritanceFlags node #(bits)`: the 1-based numbers of the inherited
// parts among x/y/z position, rotation, scale) and a reactor's reactions
// (`float_reaction()` .. `scale_reaction()`, `reactTo`, `createReaction`,
// `getReactionCount`, `getReactionValue`, `setReactionValue`) complete what
// a user edits.
#include <cwctype>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ConstraintControl.h"
#include "Control.h"
#include "CreateInstance.h"
#include "EulerXYZControl.h"
#include "INode.h"
#include "Interface.h"
#include "LayerController.h"
#include "ListControl.h"
#include "PluginLoader.h"
#include "ReactionControl.h"
#include "RotationValue.h"
#include "ScriptBuiltins.h"
#include "ScriptValue.h"
#include "script/NodeProperties.h"

namespace host::script {
namespace {

struct Constructor {
  const wchar_t* name;
  SClass_ID sc;
  Class_ID cid;
};

const Constructor kConstructors[] = {
    {L"float_list", CTRL_FLOAT_CLASS_ID, FLOAT_LIST_CLASS_ID},
    {L"point3_list", CTRL_POINT3_CLASS_ID, POINT3_LIST_CLASS_ID},
    {L"position_list", CTRL_POSITION_CLASS_ID, POSITION_LIST_CLASS_ID},
    {L"rotation_list", CTRL_ROTATION_CLASS_ID, ROTATION_LIST_CLASS_ID},
    {L"scale_list", CTRL_SCALE_CLASS_ID, SCALE_LIST_CLASS_ID},
    {L"euler_xyz", CTRL_ROTATION_CLASS_ID, EULER_CONTROL_CLASS_ID},
    {L"position_constraint", CTRL_POSITION_CLASS_ID, POSITION_CONSTRAINT_CLASS_ID},
    {L"orientation_constraint", CTRL_ROTATION_CLASS_ID, ORIENTATION_CONSTRAINT_CLASS_ID},
    {L"path_constraint", CTRL_POSITION_CLASS_ID, PATH_CONSTRAINT_CLASS_ID},
    {L"lookat_constraint", CTRL_ROTATION_CLASS_ID, LOOKAT_CONSTRAINT_CLASS_ID},
    {L"bezier_float", CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID},
    {L"float_layer", CTRL_FLOAT_CLASS_ID, FLOAT_LAYER_CONTROL_CLASS_ID},
    {L"lookat", CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID},
    {L"float_reaction", CTRL_FLOAT_CLASS_ID, FLOAT_REACTION_CLASS_ID},
    {L"point3_reaction", CTRL_POINT3_CLASS_ID, POINT3_REACTION_CLASS_ID},
    {L"position_reaction", CTRL_POSITION_CLASS_ID, POSITION_REACTION_CLASS_ID},
    {L"rotation_reaction", CTRL_ROTATION_CLASS_ID, ROTATION_REACTION_CLASS_ID},
    {L"scale_reaction", CTRL_SCALE_CLASS_ID, SCALE_REACTION_CLASS_ID},
};

// A sub-anim name as scripts write it: spaces become underscores.
bool SameSubName(const WStr& subName, const WStr& name) {
  std::wstring s = subName.data();
  for (wchar_t& c : s)
    if (c == L' ') c = L'_';
  return SameScriptName(WStr(s.c_str()), name);
}

bool IsListClass(const Class_ID& cid) {
  for (const Class_ID& list :
       {FLOAT_LIST_CLASS_ID, POINT3_LIST_CLASS_ID, POSITION_LIST_CLASS_ID, ROTATION_LIST_CLASS_ID, SCALE_LIST_CLASS_ID})
    if (cid == list) return true;
  return false;
}

int SubNumByName(Animatable* anim, const WStr& name) {
  for (int i = 0; i < anim->NumSubs(); ++i)
    if (SameSubName(anim->SubAnimName(i), name)) return i;
  return -1;
}

Control* ControlArg(const ScriptValue& v) {
  auto* c = dynamic_cast<Control*>(v.AsHostObject());
  if (!c) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: Controller");
  return c;
}

// A float controller's value at the current time; a sub-anim of that name
// comes first.
bool IsFloatValue(Control* ctrl, const WStr& name) {
  return ctrl->SuperClassID() == CTRL_FLOAT_CLASS_ID && SameScriptName(name, L"value");
}

bool IsLookAtTarget(Control* ctrl, const WStr& name) {
  return ctrl->ClassID() == LOOKAT_CONTROL_CLASS_ID && SameScriptName(name, L"target");
}

// True when from reaches to through references: the node a look-at
// controller aims at must not stand above the controller (the node it
// drives, or a node aimed back at it), or the references would run in a
// loop. Weak references make no loop. Without recursion: a scene's chains
// can be long.
bool Reaches(ReferenceTarget* from, ReferenceMaker* to) {
  std::vector<ReferenceMaker*> pending{from};
  std::unordered_set<ReferenceMaker*> seen{from};
  while (!pending.empty()) {
    ReferenceMaker* maker = pending.back();
    pending.pop_back();
    if (maker == to) return true;
    for (int i = 0; i < maker->NumRefs(); ++i) {
      ReferenceTarget* t = maker->GetReference(i);
      if (t && maker->IsRealDependency(t) && seen.insert(t).second) pending.push_back(t);
    }
  }
  return false;
}

void SetLookAtTarget(Control* ctrl, const ScriptValue& value) {
  if (value.kind() == ScriptValue::Kind::Undefined) {
    ctrl->SetTarget(nullptr);
    return;
  }
  INode* target = ScriptValueNode(value);
  if (!target) throw ScriptError(L"Unable to convert", value.ToPrintString() + L" to type: node");
  if (Reaches(target, ctrl))
    throw ScriptError(L"Runtime error", L"the target depends on the controller: a node cannot aim at itself");
  if (ctrl->SetTarget(target) != REF_SUCCEED) throw ScriptError(L"Runtime error", L"the controller cannot aim");
}

// The script numbers the six orders of three distinct axes 1..6 in the
// controller's own sequence (XYZ, XZY, YZX, YXZ, ZXY, ZYX); the orders that
// repeat an axis (7..9 in other hosts) do not exist here.
IEulerControl* EulerOf(Control* ctrl, const WStr& name) {
  if (!SameScriptName(name, L"axisOrder")) return nullptr;
  return static_cast<IEulerControl*>(ctrl->GetInterface(I_EULERCTRL));
}

int AxisOrderArg(const ScriptValue& value) {
  if (value.kind() != ScriptValue::Kind::Integer)
    throw ScriptError(L"Unable to convert", value.ToPrintString() + L" to type: Integer");
  const int v = value.AsInt();
  if (v < RotationValue::kXYZ + 1 || v > RotationValue::kZYX + 1)
    throw ScriptError(L"Runtime error", L"axisOrder must be 1..6 (XYZ, XZY, YZX, YXZ, ZXY, ZYX), got " +
                                            value.ToPrintString());
  return v - 1;
}

bool GetControllerProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  if (auto* node = dynamic_cast<INode*>(anim)) {
    if (!SameScriptName(name, L"controller")) return false;
    out = ScriptValue::HostObject(node->GetTMController());
    return true;
  }
  auto* ctrl = dynamic_cast<Control*>(anim);
  if (!ctrl) return false;
  if (IsLookAtTarget(ctrl, name)) {
    out = ScriptValue::HostObject(ctrl->GetTarget());
    return true;
  }
  if (IEulerControl* euler = EulerOf(ctrl, name)) {
    out = ScriptValue::Integer(euler->GetOrder() + 1);
    return true;
  }
  if (dynamic_cast<ListControl*>(ctrl) && SameScriptName(name, L"available")) {
    out = ScriptValue::Undefined();
    return true;
  }
  int sub = SubNumByName(ctrl, name);
  if (sub >= 0) {
    out = ScriptValue::HostObject(ctrl->SubAnim(sub));
    return true;
  }
  if (!IsFloatValue(ctrl, name)) return false;
  float value = 0.0f;
  Interval valid = FOREVER;
  ctrl->GetValue(GetCOREInterface()->GetTime(), &value, valid, CTRL_ABSOLUTE);
  out = ScriptValue::Float(value);
  return true;
}

bool SetControllerProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  if (auto* node = dynamic_cast<INode*>(anim)) {
    if (!SameScriptName(name, L"controller")) return false;
    if (!node->SetTMController(ControlArg(value)))
      throw ScriptError(L"Runtime error", L"the controller cannot drive a transform");
    return true;
  }
  auto* ctrl = dynamic_cast<Control*>(anim);
  if (!ctrl) return false;
  if (IsLookAtTarget(ctrl, name)) {
    SetLookAtTarget(ctrl, value);
    return true;
  }
  if (IEulerControl* euler = EulerOf(ctrl, name)) {
    euler->SetOrder(AxisOrderArg(value));
    return true;
  }
  if (auto* list = dynamic_cast<ListControl*>(ctrl); list && SameScriptName(name, L"available")) {
    if (!list->AssignController(ControlArg(value), list->NumSubs() - 2))
      throw ScriptError(L"Runtime error", L"the controller does not fit the list");
    return true;
  }
  int sub = SubNumByName(ctrl, name);
  if (sub >= 0) {
    if (!ctrl->AssignController(ControlArg(value), sub))
      throw ScriptError(L"Runtime error", WStr(L"cannot assign a controller to ") + name);
    return true;
  }
  if (!IsFloatValue(ctrl, name)) return false;
  if (!value.IsNumber()) throw ScriptError(L"Unable to convert", value.ToPrintString() + L" to type: Float");
  float f = static_cast<float>(value.AsFloat());
  ctrl->SetValue(GetCOREInterface()->GetTime(), &f, 1, CTRL_ABSOLUTE);
  return true;
}

INode* InheritanceNodeArg(const ScriptValue& v) {
  INode* node = ScriptValueNode(v);
  if (!node) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: node");
  return node;
}

// The controller keeps the parts NOT inherited (a set bit drops a part);
// scripts speak of the parts that are inherited, bit i+1 for flag bit i.
ScriptValue GetInheritanceFlagsFn(ScriptCall& call) {
  call.RequireArgs(1);
  Control* tm = InheritanceNodeArg(call.args[0])->GetTMController();
  const DWORD dropped = tm ? tm->GetInheritanceFlags() : 0;
  std::vector<ScriptValue> bits;
  for (int i = 0; i < 9; ++i)
    if (!(dropped & (1u << i))) bits.push_back(ScriptValue::Integer(i + 1));
  return ScriptValue::Array(std::move(bits));
}

ScriptValue SetInheritanceFlagsFn(ScriptCall& call) {
  call.RequireArgs(2);
  INode* node = InheritanceNodeArg(call.args[0]);
  const ScriptValue& v = call.args[1];
  if (v.kind() != ScriptValue::Kind::Array)
    throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: BitArray");
  DWORD inherited = 0;
  for (const ScriptValue& e : v.Items()) {
    if (e.kind() != ScriptValue::Kind::Integer || e.AsInt() < 1 || e.AsInt() > 9)
      throw ScriptError(L"Runtime error", L"an inheritance bit is 1..9, got " + e.ToPrintString());
    inherited |= 1u << (e.AsInt() - 1);
  }
  Control* tm = node->GetTMController();
  if (!tm || !tm->SetInheritanceFlags(INHERIT_ALL & ~inherited, FALSE))
    throw ScriptError(L"Runtime error", L"the node's transform controller keeps no inheritance");
  return ScriptValue::Ok();
}

ReactionControl* ReactionArg(const ScriptValue& v) {
  auto* r = dynamic_cast<ReactionControl*>(v.kind() == ScriptValue::Kind::HostObject ? v.AsHostObject() : nullptr);
  if (!r || !r->GetReactions()) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: Reactor");
  return r;
}

// A reaction's 1-based index among the entries of the first item.
int ReactionIndexArg(ReactionControl* r, const ScriptValue& v) {
  const int count = r->GetReactions()->FirstItemEntryCount();
  if (v.kind() != ScriptValue::Kind::Integer || v.AsInt() < 1 || v.AsInt() > count)
    throw ScriptError(L"Runtime error", L"no reaction " + v.ToPrintString() + L" (the controller has " +
                                            WStr(std::to_wstring(count).c_str()) + L")");
  return v.AsInt() - 1;
}

// The value a script gives or reads: a number for a float reaction, a
// point (rotation: XYZ Euler angles in radians, as kept) for the others.
Point3 ReactionValueArg(ReactionControl* r, const ScriptValue& v) {
  if (r->SuperClassID() == CTRL_FLOAT_CLASS_ID) {
    if (!v.IsNumber()) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: Float");
    return Point3(static_cast<float>(v.AsFloat()), 0, 0);
  }
  if (v.kind() != ScriptValue::Kind::Point3)
    throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: Point3");
  return v.AsPoint3();
}

ScriptValue ReactionValueOf(ReactionControl* r, const Point3& p) {
  return r->SuperClassID() == CTRL_FLOAT_CLASS_ID ? ScriptValue::Float(p.x) : ScriptValue::Point3(p);
}

// reactTo reactor driver: the float controller the reactor follows.
ScriptValue ReactToFn(ScriptCall& call) {
  call.RequireArgs(2);
  ReactionControl* r = ReactionArg(call.args[0]);
  Control* driver = ControlArg(call.args[1]);
  if (Reaches(driver, r))
    throw ScriptError(L"Runtime error", L"the driver depends on the reactor: a reactor cannot follow itself");
  if (!r->SetDriver(driver))
    throw ScriptError(L"Runtime error", L"a reactor's driver is a float controller");
  return ScriptValue::Ok();
}

// createReaction reactor: a reaction at the driver's current state, with
// the reactor's current value; answers its index.
ScriptValue CreateReactionFn(ScriptCall& call) {
  call.RequireArgs(1);
  ReactionControl* r = ReactionArg(call.args[0]);
  const TimeValue t = GetCOREInterface()->GetTime();
  float state = 0;
  Interval valid = FOREVER;
  if (Control* driver = r->GetDriverLink() ? r->GetDriverLink()->GetDriver() : nullptr)
    driver->GetValue(t, &state, valid, CTRL_ABSOLUTE);
  ReactionSet* set = r->GetReactions();
  const int entry = set->FirstItemEntryCount();
  const Point3 value = entry > 0 ? set->Items()[0][static_cast<size_t>(entry - 1)].value : Point3();
  if (!set->AddEntry(0, state, value)) throw ScriptError(L"Runtime error", L"the reactor holds no more reactions");
  return ScriptValue::Integer(entry + 1);
}

ScriptValue GetReactionCountFn(ScriptCall& call) {
  call.RequireArgs(1);
  return ScriptValue::Integer(ReactionArg(call.args[0])->GetReactions()->FirstItemEntryCount());
}

ScriptValue GetReactionValueFn(ScriptCall& call) {
  call.RequireArgs(2);
  ReactionControl* r = ReactionArg(call.args[0]);
  const int i = ReactionIndexArg(r, call.args[1]);
  return ReactionValueOf(r, r->GetReactions()->Items()[0][static_cast<size_t>(i)].value);
}

ScriptValue SetReactionValueFn(ScriptCall& call) {
  call.RequireArgs(3);
  ReactionControl* r = ReactionArg(call.args[0]);
  const int i = ReactionIndexArg(r, call.args[1]);
  const Point3 value = ReactionValueArg(r, call.args[2]);
  r->GetReactions()->SetEntryValue(0, i, value);
  return ScriptValue::Ok();
}

// The list and constraint interfaces belong to their classes, so scripts
// find their functions on the controllers.
void PublishInterfaces() {
  for (const Constructor& c : kConstructors) {
    const ClassEntry* e = FindClass(c.sc, c.cid);
    if (!e || !e->desc) continue;
    if (IsListClass(c.cid))
      e->desc->AddInterface(IListControl::ListInterfaceDesc());
    else if (c.cid == FLOAT_LAYER_CONTROL_CLASS_ID)
      e->desc->AddInterface(ILayerControl::LayerInterfaceDesc());
    else if (FPInterfaceDesc* d = ConstraintControl::TargetsInterfaceDesc(c.cid))
      e->desc->AddInterface(d);
  }
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterStdClasses();
  RegisterEulerControlClass();
  RegisterListControlClasses();
  RegisterConstraintClasses();
  RegisterLayerControlClass();
  RegisterReactionClasses();
  for (const Constructor& c : kConstructors) {
    const SClass_ID sc = c.sc;
    const Class_ID cid = c.cid;
    RegisterScriptFunction(c.name, [sc, cid](ScriptCall&) {
      return ScriptValue::HostObject(static_cast<Animatable*>(CreateInstance(sc, cid)));
    });
  }
  PublishInterfaces();
  RegisterScriptFunction(L"getInheritanceFlags", GetInheritanceFlagsFn);
  RegisterScriptFunction(L"setInheritanceFlags", SetInheritanceFlagsFn);
  RegisterScriptFunction(L"reactTo", ReactToFn);
  RegisterScriptFunction(L"createReaction", CreateReactionFn);
  RegisterScriptFunction(L"getReactionCount", GetReactionCountFn);
  RegisterScriptFunction(L"getReactionValue", GetReactionValueFn);
  RegisterScriptFunction(L"setReactionValue", SetReactionValueFn);
  RegisterHostObjectProperties(GetControllerProperty, SetControllerProperty);
  return true;
}();

}  // namespace
}  // namespace host::script
