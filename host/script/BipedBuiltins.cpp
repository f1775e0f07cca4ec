// Script built-ins of the host's Biped:
//
//   bipedCreate "Bip01"          a small biped: the root node "Bip01" (part
//                                id 12) with four parts below it:
//                                "Bip01LThigh" (0), "Bip01RThigh" (1),
//                                "Bip01Head" (10) with its nub
//                                "Bip01HeadNub" (10, link 1) below it,
//                                and the free prop "Bip01Prop1" (19);
//                                answers the root node
//   bipedSetPos node [x,y,z]     a part's biped position (world)
//   bipedSetRotZ node degrees    a part's biped rotation about z (before
//                                its twist)
//   bipedGetPos node             the part's biped position
//   bipedGetRotZ node            the part's node rotation about z, in
//                                degrees (its twist included)
//                                The setters act at the current time; with
//                                animate mode on they key what they set.
//   bipedAddKey node [#track]    a key at the current time at the part's
//                                pose; on the root every track, or only
//                                #vertical, #horizontal or #turning
//   bipedNumKeys node [#track]   the part's key count (the root: all its
//                                tracks, or the one named)
//   bipedSetTwistZ node degrees  the part's twist about z
//   bipedSetLayer node n         the current layer by number (1 = base)
//   bipedGetLayer node           the current layer's index (0 = base)
//   bipedFigureMode node on      figure mode on/off
//   bipedGetFigureMode node      true while in figure mode
//   bipedMixerMode node on       the motion mixer mode on/off
//   bipedSetMixerClip node "t"   the motion mixer's clip text
//   bipedGetMixerClip node
//   bipedInPlace node on         the in-place setting; bipedGetInPlace node
#include <cmath>
#include <cwctype>
#include <string>

#include "BipedControl.h"
#include "CreateInstance.h"
#include "INode.h"
#include "Interface.h"
#include "StdObjects.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kHeadPartId = 10;

INode* NodeArg(const ScriptValue& v) {
  INode* node = script::ScriptValueNode(v);
  if (!node) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: node");
  return node;
}

BipedControl* PartArg(const ScriptValue& v) {
  INode* node = NodeArg(v);
  auto* c = dynamic_cast<BipedControl*>(node->GetTMController());
  if (!c) throw ScriptError(L"Runtime error", WStr(node->GetName()) + L" is not a biped part");
  return c;
}

// The part made, named by its handle: a callback on a part's announcement
// or linking may delete it or a part made before it.
AnimHandle MakePart(const WStr& name, bool root, int id, AnimHandle parent, int link = 0) {
  auto* obj = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
  INode* node = GetCOREInterface()->CreateObjectNode(obj, name.data());
  if (!node) throw ScriptError(L"Runtime error", L"bipedCreate: a callback deleted " + name + L" as it was made");
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  node->SetTMController(new BipedControl(root, id, link));
  if (parent) {
    // The controller's change reaches the node's dependents: both nodes
    // are looked up again, and one deleted meanwhile (an undo may still
    // keep it, out of the scene) takes no child.
    auto* parentNode = dynamic_cast<INode*>(Animatable::GetAnimByHandle(parent));
    node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!parentNode || !node || !host::NodeStillLinked(*parentNode) || !host::NodeStillLinked(*node))
      throw ScriptError(L"Runtime error", L"bipedCreate: a callback deleted a part of " + name);
    parentNode->AttachChild(node, FALSE);
  }
  return handle;
}

ScriptValue Create(ScriptCall& call) {
  call.RequireArgs(1);
  const WStr base = call.args[0].Text();
  if (base.isNull()) throw ScriptError(L"Runtime error", L"bipedCreate needs a name");
  const AnimHandle root = MakePart(base, true, BIPED_ROOT_PART_ID, 0);
  MakePart(base + L"LThigh", false, 0, root);
  MakePart(base + L"RThigh", false, 1, root);
  const AnimHandle head = MakePart(base + L"Head", false, kHeadPartId, root);
  // The end of the head's chain, as every biped chain ends in a nub.
  MakePart(base + L"HeadNub", false, kHeadPartId, head, 1);
  MakePart(base + L"Prop1", false, 19, root);
  return ScriptValue::HostObject(Animatable::GetAnimByHandle(root));
}

TimeValue Now() { return GetCOREInterface()->GetTime(); }

// The track a script names: a part's own for any name; on the root, the
// named one of its three.
BipedTrack* TrackArg(BipedControl* c, const ScriptValue& v) {
  if (!c->IsRoot()) return c->KeyTrack(0);
  std::wstring name(v.Text().data());
  for (wchar_t& ch : name) ch = static_cast<wchar_t>(std::towlower(ch));
  static const MCHAR* const kNames[BIPED_NUM_ROOT_TRACKS] = {L"vertical", L"horizontal", L"turning"};
  for (int i = 0; i < BIPED_NUM_ROOT_TRACKS; ++i)
    if (name == kNames[i]) return c->KeyTrack(i);
  throw ScriptError(L"Runtime error", L"no biped track " + v.ToPrintString());
}

Quat RotZ(double degrees) {
  const double half = degrees / kDegreesPerRadian / 2;
  return Quat{0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"bipedCreate", Create);
  RegisterScriptFunction(L"bipedSetPos", [](ScriptCall& call) {
    call.RequireArgs(2);
    BipedControl* c = PartArg(call.args[0]);
    c->SetBipedPos(call.args[1].AsPoint3(), Now(), NodeArg(call.args[0]));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedSetRotZ", [](ScriptCall& call) {
    call.RequireArgs(2);
    BipedControl* c = PartArg(call.args[0]);
    c->SetBipedRot(RotZ(call.args[1].AsFloat()), Now(), NodeArg(call.args[0]));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedGetPos", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::Point3(PartArg(call.args[0])->GetBipedPos(Now(), NodeArg(call.args[0])));
  });
  RegisterScriptFunction(L"bipedGetRotZ", [](ScriptCall& call) {
    call.RequireArgs(1);
    const Quat q = PartArg(call.args[0])->GetBipedRot(Now(), NodeArg(call.args[0]));
    return ScriptValue::Float(2 * std::atan2(q.z, q.w) * kDegreesPerRadian);
  });
  RegisterScriptFunction(L"bipedAddKey", [](ScriptCall& call) {
    if (call.args.size() < 2) {
      call.RequireArgs(1);
      PartArg(call.args[0])->AddKey(Now());
    } else {
      call.RequireArgs(2);
      if (BipedTrack* track = TrackArg(PartArg(call.args[0]), call.args[1])) track->AddKey(Now());
    }
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedNumKeys", [](ScriptCall& call) {
    if (call.args.size() < 2) {
      call.RequireArgs(1);
      return ScriptValue::Integer(PartArg(call.args[0])->NumKeys());
    }
    call.RequireArgs(2);
    BipedTrack* track = TrackArg(PartArg(call.args[0]), call.args[1]);
    return ScriptValue::Integer(track ? track->NumKeys() : 0);
  });
  RegisterScriptFunction(L"bipedSetTwistZ", [](ScriptCall& call) {
    call.RequireArgs(2);
    PartArg(call.args[0])->SetTwist(RotZ(call.args[1].AsFloat()));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedSetLayer", [](ScriptCall& call) {
    call.RequireArgs(2);
    PartArg(call.args[0])->SetCurrentLayer(call.args[1].AsInt());
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedGetLayer", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::Integer(PartArg(call.args[0])->GetCurrentLayer());
  });
  RegisterScriptFunction(L"bipedFigureMode", [](ScriptCall& call) {
    call.RequireArgs(2);
    BipedControl* c = PartArg(call.args[0]);
    if (call.args[1].AsBool()) c->BeginModes(BMODE_FIGURE, TRUE);
    else c->EndModes(BMODE_FIGURE, TRUE);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedMixerMode", [](ScriptCall& call) {
    call.RequireArgs(2);
    BipedControl* c = PartArg(call.args[0]);
    if (call.args[1].AsBool()) c->BeginModes(BMODE_MIXER, TRUE);
    else c->EndModes(BMODE_MIXER, TRUE);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedGetFigureMode", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::Bool((PartArg(call.args[0])->GetActiveModes() & BMODE_FIGURE) != 0);
  });
  RegisterScriptFunction(L"bipedSetMixerClip", [](ScriptCall& call) {
    call.RequireArgs(2);
    PartArg(call.args[0])->SetMixerClip(call.args[1].Text().ToUTF8());
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedGetMixerClip", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::String(WStr::FromUTF8(PartArg(call.args[0])->MixerClip()));
  });
  RegisterScriptFunction(L"bipedInPlace", [](ScriptCall& call) {
    call.RequireArgs(2);
    PartArg(call.args[0])->SetInPlaceMode(call.args[1].AsBool() ? TRUE : FALSE);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"bipedGetInPlace", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::Bool(PartArg(call.args[0])->GetInPlaceMode() != FALSE);
  });
  return true;
}();

}  // namespace
}  // namespace host
