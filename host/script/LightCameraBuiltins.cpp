// Script access to lights, cameras, their targets and the viewports:
//
//   light.on, .castShadows (on the light object: node.baseObject), and the
//   other switches of a standard light: .useGlobalShadowSettings,
//   .useNearAtten, .showNearAtten, .useFarAtten, .showFarAtten, .showCone,
//   .overShoot, .affectDiffuse, .affectSpecular, .ambientOnly, .projector
//   light.coneShape     1 circle, 2 rectangle
//   light.type          #omni #targetSpot #freeDirect #freeSpot #targetDirect
//   light.attenDecay    1 none, 2 inverse, 3 inverse square
//   light.projectorMap  a map or undefined
//   light.excludeList, light.includeList
//                       the exclusion list's nodes (an array); setting one
//                       sets the list's mode (exclude / include) and nodes
//   camera.orthoProjection, .showCone, .showHorizon, .showRanges,
//   .clipManually       the switches of a standard camera
//   camera.type         #free / #target
//   node.target         the node a camera or light looks at; setting a node
//                       gives the camera or light an aiming (look-at)
//                       transform controller pointed at it and makes it a
//                       target camera / spot / direct; undefined makes it
//                       free again and deletes the old target
//   targetObject name: pos:   a target node (what a look-at aims at)
//   bitmapTexture name: filename:   a bitmap map
//   viewport.activeViewport   1 to 4
//   viewport.setCamera node   the active viewport looks through a camera
//                             (camera view) or a light (spotlight view);
//                             undefined: a plain view again
//   viewport.getCamera()      the node it looks through, or undefined
//
// Colour ("rgb"), multiplier and a camera's fov / clipping planes are
// parameters of the objects' parameter blocks (see ParamBlockScript).
#include <memory>
#include <vector>

#include "Control.h"
#include "CreateInstance.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "Mtl.h"
#include "StdObjects.h"
#include "ViewExp.h"
#include "script/NodeProperties.h"
#include "script/ParamBlockScript.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

bool ToBool(const ScriptValue& v) {
  if (v.kind() != K::Bool) CannotConvert(v, L"Boolean");
  return v.AsBool();
}

int ToInt(const ScriptValue& v) {
  if (v.kind() != K::Integer) CannotConvert(v, L"Integer");
  return v.AsInt();
}

// Resolves what a script names to the object whose light or camera settings are read: a node gives
// the base object under its object reference, and the scene root node gives null. Anything else
// counts only if it is an Object itself. A null answer makes GetProperty and SetProperty return
// false.
Object* BaseObjectOf(Animatable* anim) {
  if (auto* node = dynamic_cast<INode*>(anim)) {
    if (node->IsRootNode()) return nullptr;
    Object* obj = node->GetObjectRef();
    return obj ? obj->FindBaseObject() : nullptr;
  }
  return dynamic_cast<Object*>(anim);
}

// ---------------------------------------------------------------- lights

struct LightSwitch {
  // The setter is a plain function rather than a member pointer so that setters taking an extra
  // argument, such as SetConeDisplay(b, TRUE), fit one signature.
  const wchar_t* name;
  BOOL (GenLight::*get)();
  void (*set)(GenLight*, bool);
};

// Both GetLightProperty and SetLightProperty scan this table in order with SameScriptName, so the
// first entry whose name matches wins.
const LightSwitch kLightSwitches[] = {
    {L"on", &GenLight::GetUseLight, [](GenLight* l, bool b) { l->SetUseLight(b); }},
    {L"castShadows", &GenLight::GetShadow, [](GenLight* l, bool b) { l->SetShadow(b); }},
    {L"useGlobalShadowSettings", &GenLight::GetUseGlobal, [](GenLight* l, bool b) { l->SetUseGlobal(b); }},
    {L"useNearAtten", &GenLight::GetUseAttenNear, [](GenLight* l, bool b) { l->SetUseAttenNear(b); }},
    {L"showNearAtten", &GenLight::GetAttenNearDisplay, [](GenLight* l, bool b) { l->SetAttenNearDisplay(b); }},
    {L"useFarAtten", &GenLight::GetUseAtten, [](GenLight* l, bool b) { l->SetUseAtten(b); }},
    {L"showFarAtten", &GenLight::GetAttenDisplay, [](GenLight* l, bool b) { l->SetAttenDisplay(b); }},
    {L"showCone", &GenLight::GetConeDisplay, [](GenLight* l, bool b) { l->SetConeDisplay(b, TRUE); }},
    {L"overShoot", &GenLight::GetOvershoot, [](GenLight* l, bool b) { l->SetOvershoot(b); }},
    {L"affectDiffuse", &GenLight::GetAffectDiffuse, [](GenLight* l, bool b) { l->SetAffectDiffuse(b); }},
    {L"affectSpecular", &GenLight::GetAffectSpecular, [](GenLight* l, bool b) { l->SetAffectSpecular(b); }},
    {L"ambientOnly", &GenLight::GetAmbientOnly, [](GenLight* l, bool b) { l->SetAmbientOnly(b); }},
    {L"projector", &GenLight::GetProjector, [](GenLight* l, bool b) { l->SetProjector(b); }},
};

// Indexed directly by a light's type value, both on reading (gen->Type()) and on setting (the loop
// from OMNI_LIGHT to TDIR_LIGHT). Each name's position must therefore equal the numeric value of
// its type constant.
const wchar_t* const kLightTypeNames[] = {L"omni", L"targetSpot", L"freeDirect", L"freeSpot", L"targetDirect"};

// Null entries of the list are skipped, so the array can be shorter than list.Count().
ScriptValue NodeArray(const ExclList& list) {
  std::vector<ScriptValue> items;
  for (int i = 0; i < list.Count(); ++i)
    if (INode* n = list[i]) items.push_back(ScriptValue::HostObject(n));
  return ScriptValue::Array(std::move(items));
}

// The two list properties answer only when the light has an exclusion list. The one that does not
// match the list's NT_INCLUDE mode reads undefined: in include mode includeList gives the nodes
// and excludeList gives undefined. Every other name needs a GenLight.
bool GetLightProperty(LightObject* light, const WStr& name, ScriptValue& out) {
  if (ExclList* excl = light->GetExclList()) {
    if (SameScriptName(name, L"excludeList")) {
      out = excl->TestFlag(NT_INCLUDE) ? ScriptValue::Undefined() : NodeArray(*excl);
      return true;
    }
    if (SameScriptName(name, L"includeList")) {
      out = excl->TestFlag(NT_INCLUDE) ? NodeArray(*excl) : ScriptValue::Undefined();
      return true;
    }
  }
  auto* gen = dynamic_cast<GenLight*>(light);
  if (!gen) return false;
  for (const LightSwitch& s : kLightSwitches)
    if (SameScriptName(name, s.name)) {
      out = ScriptValue::Bool((gen->*s.get)() != FALSE);
      return true;
    }
  if (SameScriptName(name, L"coneShape")) {
    // The light stores the shape 0-based and the script sees it 1-based: a stored 0 reads as 1
    // (circle).
    out = ScriptValue::Integer(gen->GetSpotShape() + 1);
  } else if (SameScriptName(name, L"type")) {
    out = ScriptValue::Name(kLightTypeNames[gen->Type()]);
  } else if (SameScriptName(name, L"attenDecay")) {
    out = ScriptValue::Integer(gen->GetDecayType() + 1);
  } else if (SameScriptName(name, L"projectorMap")) {
    out = ScriptValue::HostObject(gen->GetProjMap());
  } else {
    return false;
  }
  return true;
}

// Builds a separate list and only assigns it over the light's own list at the end. Because of
// this, an item that is not a node throws before the light's list changes.
void SetExclusion(LightObject* light, const ScriptValue& value, bool include) {
  ExclList* own = light->GetExclList();
  if (!own) throw ScriptError(L"Runtime error", L"this light has no exclusion list");
  if (value.kind() != K::Array && value.kind() != K::Undefined) CannotConvert(value, L"Array");
  ExclList list;  // a copy of no light: plain pointers
  // Carries over the old list's flags first, then sets or clears only the include bit. The list's
  // other settings therefore survive a change of mode.
  list.SetFlag(own->GetFlags(), TRUE);
  list.SetFlag(NT_INCLUDE, include ? TRUE : FALSE);
  for (const ScriptValue& item : value.Items()) {
    INode* node = script::ScriptValueNode(item);
    if (!node) CannotConvert(item, L"node");
    list.AddNode(node);
  }
  *own = list;
}

// The list names are handled before the GenLight check, so any LightObject with an exclusion list
// can set them.
bool SetLightProperty(LightObject* light, const WStr& name, const ScriptValue& value) {
  if (SameScriptName(name, L"excludeList") || SameScriptName(name, L"includeList")) {
    SetExclusion(light, value, SameScriptName(name, L"includeList"));
    return true;
  }
  auto* gen = dynamic_cast<GenLight*>(light);
  if (!gen) return false;
  for (const LightSwitch& s : kLightSwitches)
    if (SameScriptName(name, s.name)) {
      s.set(gen, ToBool(value));
      return true;
    }
  if (SameScriptName(name, L"coneShape")) {
    int shape = ToInt(value);
    // A script value of 2 (rectangle) is stored as 1. Values outside 1..2 are refused before
    // anything is set.
    if (shape < 1 || shape > 2) throw ScriptError(L"Runtime error", L"coneShape must be 1 or 2");
    gen->SetSpotShape(shape - 1);
  } else if (SameScriptName(name, L"type")) {
    if (value.kind() != K::Name) CannotConvert(value, L"Name");
    // Returns from inside the loop on a match, so reaching the throw below means no type name
    // matched.
    for (int type = OMNI_LIGHT; type <= TDIR_LIGHT; ++type)
      if (SameScriptName(value.Text(), kLightTypeNames[type])) {
        gen->SetType(type);
        return true;
      }
    throw ScriptError(L"Runtime error", L"unknown light type " + value.ToPrintString());
  } else if (SameScriptName(name, L"attenDecay")) {
    int decay = ToInt(value);
    // The script's 1..3 is stored as 0..2: 3 (inverse square) becomes 2.
    if (decay < 1 || decay > 3) throw ScriptError(L"Runtime error", L"attenDecay must be 1, 2 or 3");
    gen->SetDecayType(decay - 1);
  } else if (SameScriptName(name, L"projectorMap")) {
    // Undefined clears the projector map by passing null. Any other value must be a Texmap host
    // object, or the set is a conversion error.
    Texmap* map = nullptr;
    if (value.kind() != K::Undefined) {
      map = dynamic_cast<Texmap*>(value.AsHostObject());
      if (!map) CannotConvert(value, L"TextureMap");
    }
    gen->SetProjMap(map);
  } else {
    return false;
  }
  return true;
}

// --------------------------------------------------------------- cameras

struct CameraSwitch {
  const wchar_t* name;
  BOOL (*get)(GenCamera*);
  void (*set)(GenCamera*, bool);
};

// Lambdas for both directions let getters and setters of differing shapes share one signature,
// such as SetEnvDisplay with its extra argument.
const CameraSwitch kCameraSwitches[] = {
    {L"orthoProjection", [](GenCamera* c) { return c->IsOrtho(); }, [](GenCamera* c, bool b) { c->SetOrtho(b); }},
    {L"showCone", [](GenCamera* c) { return c->GetConeState(); }, [](GenCamera* c, bool b) { c->SetConeState(b); }},
    {L"showHorizon", [](GenCamera* c) { return c->GetHorzLineState(); },
     [](GenCamera* c, bool b) { c->SetHorzLineState(b); }},
    {L"showRanges", [](GenCamera* c) { return c->GetEnvDisplay(); },
     [](GenCamera* c, bool b) { c->SetEnvDisplay(b, TRUE); }},
    {L"clipManually", [](GenCamera* c) { return c->GetManualClip(); },
     [](GenCamera* c, bool b) { c->SetManualClip(b); }},
};

// A camera whose type is TARGETED_CAMERA reads #target; every other type reads #free.
bool GetCameraProperty(GenCamera* cam, const WStr& name, ScriptValue& out) {
  for (const CameraSwitch& s : kCameraSwitches)
    if (SameScriptName(name, s.name)) {
      out = ScriptValue::Bool(s.get(cam) != FALSE);
      return true;
    }
  if (!SameScriptName(name, L"type")) return false;
  out = ScriptValue::Name(cam->Type() == TARGETED_CAMERA ? L"target" : L"free");
  return true;
}

bool SetCameraProperty(GenCamera* cam, const WStr& name, const ScriptValue& value) {
  for (const CameraSwitch& s : kCameraSwitches)
    if (SameScriptName(name, s.name)) {
      s.set(cam, ToBool(value));
      return true;
    }
  if (!SameScriptName(name, L"type")) return false;
  if (value.kind() != K::Name) CannotConvert(value, L"Name");
  if (SameScriptName(value.Text(), L"target"))
    cam->SetType(TARGETED_CAMERA);
  else if (SameScriptName(value.Text(), L"free"))
    cam->SetType(FREE_CAMERA);
  else
    throw ScriptError(L"Runtime error", L"unknown camera type " + value.ToPrintString());
  return true;
}

// ---------------------------------------------------------------- targets

// The type an aiming light or camera takes with a target, and without.
void TakeTargetedType(Object* obj, bool targeted) {
  // Cameras switch directly between targeted and free. Lights change only between free and
  // targeted spot or directional, and an omni light is left as it is. Each test uses the type read
  // before any change, so at most one of them fires.
  if (auto* cam = dynamic_cast<GenCamera*>(obj)) {
    cam->SetType(targeted ? TARGETED_CAMERA : FREE_CAMERA);
  } else if (auto* light = dynamic_cast<GenLight*>(obj)) {
    int type = light->Type();
    if (targeted && type == FSPOT_LIGHT) light->SetType(TSPOT_LIGHT);
    if (targeted && type == DIR_LIGHT) light->SetType(TDIR_LIGHT);
    if (!targeted && type == TSPOT_LIGHT) light->SetType(FSPOT_LIGHT);
    if (!targeted && type == TDIR_LIGHT) light->SetType(DIR_LIGHT);
  }
}

// The node the node aims at: its look-at controller's target, else the
// node it is paired with.
INode* TargetOf(INode* node) {
  // The look-at controller's target takes precedence, and the node's own paired target is the
  // fallback when the controller has none.
  Control* tm = node->GetTMController();
  INode* target = tm ? tm->GetTarget() : nullptr;
  return target ? target : node->GetTarget();
}

// Swaps the node's transform controller while keeping its world placement. With undefined it
// returns to a position/rotation/scale controller; with a node it gets a look-at controller bound
// to that node.
void SetTarget(INode* node, Object* obj, const ScriptValue& value) {
  Interface* ip = GetCOREInterface();
  // Read before either branch replaces the controller, so SetNodeTM can put the node back where it
  // was at time 0 under the new controller.
  Matrix3 tm = node->GetNodeTM(0);
  if (value.kind() == K::Undefined) {
    INode* old = TargetOf(node);
    // A node with no target is left untouched, its type included.
    if (!old) return;
    node->SetTarget(nullptr);
    node->SetTMController(static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)));
    node->SetNodeTM(0, tm);
    TakeTargetedType(obj, false);
    // Deleted last, after the node has dropped its pairing and its look-at controller.
    ip->DeleteNode(old);
    return;
  }
  INode* target = script::ScriptValueNode(value);
  if (!target) CannotConvert(value, L"node");
  // A node aiming at itself is refused before any controller is created.
  if (target == node) throw ScriptError(L"Runtime error", L"a node cannot aim at itself");
  auto* lookAt = static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID));
  node->SetTMController(lookAt);
  node->SetNodeTM(0, tm);
  ip->BindToTarget(node, target);
  TakeTargetedType(obj, true);
}

// "target" is answered only for a node, not its base object, and only when that object's
// superclass is light or camera. Other names go to the light or camera handler, and any other
// object answers false.
bool GetProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  Object* obj = BaseObjectOf(anim);
  if (!obj) return false;
  auto* node = dynamic_cast<INode*>(anim);
  if (node && SameScriptName(name, L"target") &&
      (obj->SuperClassID() == LIGHT_CLASS_ID || obj->SuperClassID() == CAMERA_CLASS_ID)) {
    out = ScriptValue::HostObject(TargetOf(node));
    return true;
  }
  if (auto* light = dynamic_cast<LightObject*>(obj)) return GetLightProperty(light, name, out);
  if (auto* cam = dynamic_cast<GenCamera*>(obj)) return GetCameraProperty(cam, name, out);
  return false;
}

// Mirrors GetProperty's routing, so the same names are readable and settable on the same objects.
bool SetProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  Object* obj = BaseObjectOf(anim);
  if (!obj) return false;
  auto* node = dynamic_cast<INode*>(anim);
  if (node && SameScriptName(name, L"target") &&
      (obj->SuperClassID() == LIGHT_CLASS_ID || obj->SuperClassID() == CAMERA_CLASS_ID)) {
    SetTarget(node, obj, value);
    return true;
  }
  if (auto* light = dynamic_cast<LightObject*>(obj)) return SetLightProperty(light, name, value);
  if (auto* cam = dynamic_cast<GenCamera*>(obj)) return SetCameraProperty(cam, name, value);
  return false;
}

// ------------------------------------------------------------ constructors

const WStr* OptionalString(ScriptCall& call, const wchar_t* keyword) {
  const ScriptValue* v = call.Keyword(keyword);
  if (v && v->kind() != K::String) CannotConvert(*v, L"String");
  return v ? &v->Text() : nullptr;
}

// Takes keywords only. Without pos: the target sits at the origin, and the position is set as the
// translation of the node's transform at time 0.
ScriptValue MakeTargetObject(ScriptCall& call) {
  call.RequireArgs(0);
  const WStr* name = OptionalString(call, L"name");
  const ScriptValue* pos = call.Keyword(L"pos");
  Point3 at = pos ? script::ToScriptPoint3(*pos) : Point3(0, 0, 0);
  auto* obj = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, TARGET_CLASS_ID));
  Interface* ip = GetCOREInterface();
  INode* node = name ? ip->CreateObjectNode(obj, name->data()) : ip->CreateObjectNode(obj);
  if (!node) return ScriptValue::Undefined();  // a callback deleted it as it was announced
  Matrix3 tm;
  tm.SetTrans(at);
  node->SetNodeTM(0, tm);
  return ScriptValue::HostObject(node);
}

// The name and filename keywords are each applied only when given. A null from CreateInstance is a
// script error rather than a crash.
ScriptValue MakeBitmapTexture(ScriptCall& call) {
  call.RequireArgs(0);
  const WStr* name = OptionalString(call, L"name");
  const WStr* file = OptionalString(call, L"filename");
  auto* map = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID));
  if (!map) throw ScriptError(L"Runtime error", L"Bitmap is not a map class");
  if (name) map->SetName(*name);
  if (file) map->SetMapName(file->data());
  return ScriptValue::HostObject(map);
}

// -------------------------------------------------------------- viewports

int g_activeViewport = 0;
// The active viewport is stored 0-based and shown 1-based. A host reset returns it to the first
// viewport.
[[maybe_unused]] const int kViewportResetHook = AddResetHook([] { g_activeViewport = 0; });

// Which view to use is decided by the superclass of the node's base object: a camera gives a
// camera view and a light gives a spotlight view. Anything else, a non-node included, is a
// conversion error.
ScriptValue ViewportSetCamera(ScriptCall& call) {
  call.RequireArgs(1);
  ViewExp& view = GetCOREInterface()->getViewExp(g_activeViewport);
  const ScriptValue& v = call.args[0];
  if (v.kind() == K::Undefined) {
    view.ClearView();
    return ScriptValue::Ok();
  }
  INode* node = script::ScriptValueNode(v);
  Object* obj = node ? BaseObjectOf(node) : nullptr;
  if (obj && obj->SuperClassID() == CAMERA_CLASS_ID)
    view.SetViewCamera(node);
  else if (obj && obj->SuperClassID() == LIGHT_CLASS_ID)
    view.SetViewSpot(node);
  else
    CannotConvert(v, L"camera or light node");
  return ScriptValue::Ok();
}

// A camera view takes precedence; otherwise the spotlight node is returned, which may be null when
// the view looks through neither.
ScriptValue ViewportGetCamera(ScriptCall& call) {
  call.RequireArgs(0);
  ViewExp& view = GetCOREInterface()->getViewExp(g_activeViewport);
  INode* node = view.GetViewCamera();
  return ScriptValue::HostObject(node ? node : view.GetViewSpot());
}

// Runs once during static initialisation and registers the light and camera property handlers, the
// two constructors and the viewport global.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterHostObjectProperties(GetProperty, SetProperty);
  RegisterScriptFunction(L"targetObject", MakeTargetObject);
  RegisterScriptFunction(L"bitmapTexture", MakeBitmapTexture);
  auto viewport = std::make_shared<ScriptStructObject>(L"<Interface:viewport>");
  viewport->Method(L"setCamera", ViewportSetCamera);
  viewport->Method(L"getCamera", ViewportGetCamera);
  viewport->Property(
      L"activeViewport", [] { return ScriptValue::Integer(g_activeViewport + 1); },
      [](const ScriptValue& v) {
        // Only an integer from 1 to NUM_VIEWPORTS is accepted: setting 3 stores 2, and 0 throws
        // without changing the active viewport.
        int index = ToInt(v);
        if (index < 1 || index > NUM_VIEWPORTS)
          throw ScriptError(L"Runtime error", L"no viewport " + v.ToPrintString());
        g_activeViewport = index - 1;
      });
  RegisterScriptGlobal(L"viewport", [viewport] { return ScriptValue::Object(viewport); });
  return true;
}();

}  // namespace
}  // namespace host
