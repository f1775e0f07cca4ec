// Script built-ins of CAT rigs, as a user animates a rig:
//
//   catRig name:"Bob"              builds a rig; answers its CAT parent node
//   catAddLayer rig "Walk" #CATMotion
//                                  appends a layer (types #Absolute,
//                                  #RelativeLocal, #RelativeWorld,
//                                  #CATMotion, or their names as strings);
//                                  answers its 1-based index
//   catRemoveLayer rig i, catLayerCount rig
//   catSetLayer rig i #weight 0.5  sets a layer setting: #name, #weight, #enabled,
//                                  #colour, #removeDisp, #transformNodeOn,
//                                  #stepMasks, #walkMode, #pathNode
//   catGetLayer rig i #weight      reads those, and #type, #subLayers
//   catAddSubLayer rig i           adds a sub-layer to a CATMotion layer
//   catSetWelded rig i #("Legs","Motion","Lift") 0
//   catGetWelded rig i #("Legs","Motion","Lift")
//                                  a walk-cycle leaf's welded flag
//   catCreateIKTarget rig "LLeg", catCreateUpNode rig "LArm"
//                                  answer the new (or existing) helper node
//   catSetFootprints rig "LLeg" true
//                                  whether the limb leaves footprints
//   catLayFootprints rig "LLeg" 3  lays footprints from the limb's IK
//                                  target; answers them (empty unless the
//                                  limb leaves footprints and has one)
//   catFootprintKeys node          the keys of a footprint's transform
//   catPoseBone node [x,y,z]       moves a rig part (its CAT transform)
//   catBonePos node                the part's position
//   catSetRig rig #CATUnits 2.0    a rig setting: #CATMode, #CATUnits,
//                                  #colourMode, #lengthAxis, #trackDisplay,
//                                  #layerIndexA, #layerIndexB
//   catGetRig rig #CATUnits
//   catCreateOptionalNode rig      the rig's optional node
//   catAddExtraNode rig            CAT adds a part: a node "CATExtra"
//   catRigNodes rig                the rig's nodes (CAT parent first)
//   catFindPart rig "LLeg1"        the rig's node of that part, or undefined
#include "CATAddedNode.h"
#include "CATAnimLayer.h"
#include "CATFootprintTrans.h"
#include "CATLayerRoot.h"
#include "CATLimbControl.h"
#include "CATMotionBranch.h"
#include "CATParentTrans.h"
#include "CATPartControl.h"
#include "CATRigBuilder.h"
#include "INode.h"
#include "ParamBlock2.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

// Throws a script "Runtime error" with the given message. Because it is [[noreturn]], functions
// such as GetLayerFn and GetRigFn can end in a call to it without a return statement.
[[noreturn]] void Fail(const WStr& message) { throw ScriptError(L"Runtime error", message); }

// ScriptValueNode gives null for any value that is not a node. That case is reported in the same
// words as a failed type conversion.
INode* NodeArg(const ScriptValue& v) {
  INode* node = script::ScriptValueNode(v);
  if (!node) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: node");
  return node;
}

// The first argument must be a node whose transform controller is a CATParentTrans. It checks for
// an empty argument list itself, so args[0] is never read when no arguments were given.
CATParentTrans* RigArg(ScriptCall& call) {
  if (call.args.empty()) Fail(call.name + L" needs a rig");
  INode* node = NodeArg(call.args[0]);
  auto* parent = dynamic_cast<CATParentTrans*>(node->GetTMController());
  if (!parent) Fail(WStr(node->GetName()) + L" is not a CAT rig");
  return parent;
}

// Accepts only a value of Integer kind, so 2.0 fails. The index i is 0-based but the message
// counts from 1: i = 1 reports "argument 2". A missing argument fails the same way.
int IntArg(ScriptCall& call, size_t i) {
  if (call.args.size() <= i || call.args[i].kind() != K::Integer)
    Fail(call.name + L": argument " + WStr(std::to_wstring(i + 1).c_str()) + L" must be an integer");
  return call.args[i].AsInt();
}

// Accepts a #name or a string. It returns a reference into call.args, which stays valid only as
// long as the call does.
const WStr& NameArg(ScriptCall& call, size_t i) {
  if (call.args.size() <= i || (call.args[i].kind() != K::Name && call.args[i].kind() != K::String))
    Fail(call.name + L": argument " + WStr(std::to_wstring(i + 1).c_str()) + L" must be a name");
  return call.args[i].Text();
}

// Takes the rig from argument 1 and the layer index from argument 2. Script indices are 1-based
// and GetLayer is 0-based, so index 1 reads GetLayer(0). A rig without a layer root, or an index
// that GetLayer answers null for, fails with "no layer n".
CATAnimLayer* LayerArg(ScriptCall& call) {
  CATParentTrans* rig = RigArg(call);
  CATLayerRoot* root = rig->GetLayerRoot();
  const int index = IntArg(call, 1);
  CATAnimLayer* layer = root ? root->GetLayer(index - 1) : nullptr;
  if (!layer) Fail(call.name + L": no layer " + WStr(std::to_wstring(index).c_str()));
  return layer;
}

// Only a layer with a motion tree (a CATMotion layer) has this block; any other layer fails here.
// It answers the tree's parameter block 0.
IParamBlock2* MotionBlock(CATAnimLayer* layer, ScriptCall& call) {
  CATMotionBranch* tree = layer->GetMotionTree();
  if (!tree) Fail(call.name + L": the layer is not a CATMotion layer");
  return tree->GetParamBlock(0);
}

// A Bool is taken as it is; any other value goes through AsInt and counts as true when nonzero: 0
// gives false, 2 gives true.
bool BoolValue(const ScriptValue& v) { return v.kind() == K::Bool ? v.AsBool() : v.AsInt() != 0; }

// A linear search comparing limb names with ==, so the match is exact. The first match wins, and
// nullptr means no limb has that name.
CATLimbControl* FindLimb(CATParentTrans* rig, const WStr& name) {
  for (CATLimbControl* limb : rig->GetLimbs())
    if (limb->GetName() == name) return limb;
  return nullptr;
}

// Walks down from the layer's motion tree with one FindChild per array item:
// #("Legs","Motion","Lift") goes tree, then Legs, then Motion, then Lift. An empty array answers
// the tree itself. The error names the first step that is not found.
CATMotionBranch* BranchArg(CATAnimLayer* layer, ScriptCall& call, size_t i) {
  CATMotionBranch* level = layer->GetMotionTree();
  if (!level) Fail(call.name + L": the layer is not a CATMotion layer");
  if (call.args.size() <= i || call.args[i].kind() != K::Array) Fail(call.name + L": a path of names is needed");
  for (const ScriptValue& name : call.args[i].Items()) {
    level = level->FindChild(name.Text());
    if (!level) Fail(call.name + L": no branch " + name.Text());
  }
  return level;
}

// Takes no positional arguments. The name: keyword is used only when it is a String; if it is
// absent or a #name, the rig is named "CATParent".
ScriptValue CATRigFn(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  WStr rigName = name && name->kind() == K::String ? name->Text() : WStr(L"CATParent");
  return ScriptValue::HostObject(BuildCATRig(rigName));
}

// Arguments 2 and 3 go to AppendLayer as the layer's name and type. A false result is reported as
// an unknown type. The answer is NumLayers read after the append.
ScriptValue AddLayerFn(ScriptCall& call) {
  call.RequireArgs(3);
  CATLayerRoot* root = RigArg(call)->GetLayerRoot();
  if (!root) Fail(call.name + L": the rig has no layers");
  if (!root->AppendLayer(NameArg(call, 1), NameArg(call, 2))) Fail(L"Unknown layer type " + call.args[2].Text());
  return ScriptValue::Integer(root->NumLayers());
}

// Converts the index to 0-based and answers RemoveLayer's result, or false when there is no layer
// root. Because && short-circuits, IntArg is not evaluated then, so a non-integer index goes
// unreported on such a rig.
ScriptValue RemoveLayerFn(ScriptCall& call) {
  call.RequireArgs(2);
  CATLayerRoot* root = RigArg(call)->GetLayerRoot();
  return ScriptValue::Bool(root && root->RemoveLayer(IntArg(call, 1) - 1));
}

// A rig without a layer root counts zero layers instead of failing.
ScriptValue LayerCountFn(ScriptCall& call) {
  call.RequireArgs(1);
  CATLayerRoot* root = RigArg(call)->GetLayerRoot();
  return ScriptValue::Integer(root ? root->NumLayers() : 0);
}

// The arguments are rig, layer index, setting name and value. Weight goes through SetWeight; the
// other plain settings are written to the layer's block 0 at time 0, with booleans stored as 1 or
// 0. walkMode and pathNode go to the motion block, so they fail on a layer that is not a CATMotion
// layer.
ScriptValue SetLayerFn(ScriptCall& call) {
  call.RequireArgs(4);
  CATAnimLayer* layer = LayerArg(call);
  IParamBlock2* pb = layer->GetParamBlock(0);
  const WStr& prop = NameArg(call, 2);
  const ScriptValue& v = call.args[3];
  if (SameScriptName(prop, L"weight")) {
    layer->SetWeight(static_cast<float>(v.AsFloat()));
  } else if (SameScriptName(prop, L"name")) {
    if (v.kind() != K::String) Fail(call.name + L": a layer's name is a string");
    pb->SetValue(catlayer_name, 0, v.Text().data());
  } else if (SameScriptName(prop, L"enabled")) {
    pb->SetValue(catlayer_enabled, 0, BoolValue(v) ? 1 : 0);
  } else if (SameScriptName(prop, L"removeDisp")) {
    pb->SetValue(catlayer_remove_disp, 0, BoolValue(v) ? 1 : 0);
  } else if (SameScriptName(prop, L"transformNodeOn")) {
    pb->SetValue(catlayer_transform_node_on, 0, BoolValue(v) ? 1 : 0);
  } else if (SameScriptName(prop, L"stepMasks")) {
    pb->SetValue(catlayer_step_masks, 0, BoolValue(v) ? 1 : 0);
  } else if (SameScriptName(prop, L"colour") || SameScriptName(prop, L"color")) {
    pb->SetValue(catlayer_colour, 0, v.AsPoint3());
  } else if (SameScriptName(prop, L"walkMode")) {
    MotionBlock(layer, call)->SetValue(catmotion_walk_mode, 0, v.AsInt());
  } else if (SameScriptName(prop, L"pathNode")) {
    // undefined clears the path node; any other value must convert to a node.
    MotionBlock(layer, call)->SetValue(catmotion_path_node, 0, v.kind() == K::Undefined ? nullptr : NodeArg(v));
  } else {
    Fail(L"CAT layers have no setting " + prop);
  }
  return ScriptValue::Ok();
}

// Mirrors SetLayerFn's settings, adding the read-only #type and #subLayers. The name and weight
// come from the layer object itself, and the type is answered as TypeName's string.
ScriptValue GetLayerFn(ScriptCall& call) {
  call.RequireArgs(3);
  CATAnimLayer* layer = LayerArg(call);
  IParamBlock2* pb = layer->GetParamBlock(0);
  const WStr& prop = NameArg(call, 2);
  if (SameScriptName(prop, L"name")) return ScriptValue::String(layer->GetName());
  if (SameScriptName(prop, L"type")) return ScriptValue::String(CATAnimLayer::TypeName(layer->GetType()));
  if (SameScriptName(prop, L"weight")) return ScriptValue::Float(layer->GetWeight());
  if (SameScriptName(prop, L"enabled")) return ScriptValue::Bool(pb->GetInt(catlayer_enabled) != 0);
  if (SameScriptName(prop, L"removeDisp")) return ScriptValue::Bool(pb->GetInt(catlayer_remove_disp) != 0);
  if (SameScriptName(prop, L"transformNodeOn")) return ScriptValue::Bool(pb->GetInt(catlayer_transform_node_on) != 0);
  if (SameScriptName(prop, L"stepMasks")) return ScriptValue::Bool(pb->GetInt(catlayer_step_masks) != 0);
  if (SameScriptName(prop, L"colour") || SameScriptName(prop, L"color")) {
    Point3 c = pb->GetPoint3(catlayer_colour);
    return ScriptValue::Color(c.x, c.y, c.z);
  }
  if (SameScriptName(prop, L"walkMode"))
    return ScriptValue::Integer(MotionBlock(layer, call)->GetInt(catmotion_walk_mode));
  if (SameScriptName(prop, L"pathNode"))
    return ScriptValue::HostObject(MotionBlock(layer, call)->GetINode(catmotion_path_node));
  // Counts the subs of the tree's child 0's child 0. Any missing level answers 0, so a layer that
  // is not a CATMotion layer gives 0 here instead of an error.
  if (SameScriptName(prop, L"subLayers")) {
    CATMotionBranch* tree = layer->GetMotionTree();
    CATMotionBranch* globals = tree ? tree->GetChild(0) : nullptr;
    CATMotionBranch* sublayers = globals ? globals->GetChild(0) : nullptr;
    return ScriptValue::Integer(sublayers ? sublayers->NumSubs() : 0);
  }
  Fail(L"CAT layers have no setting " + prop);
}

// The motion tree is checked before AddSubLayer is called, so only CATMotion layers are asked to
// add one.
ScriptValue AddSubLayerFn(ScriptCall& call) {
  call.RequireArgs(2);
  CATAnimLayer* layer = LayerArg(call);
  if (!layer->GetMotionTree()) Fail(call.name + L": the layer is not a CATMotion layer");
  layer->AddSubLayer();
  return ScriptValue::Ok();
}

// The arguments are rig, layer index, branch path and flag. The flag goes through IntArg, so it
// must be an Integer: true fails. It is written to the leaf's block 0 at time 0.
ScriptValue SetWeldedFn(ScriptCall& call) {
  call.RequireArgs(4);
  CATMotionBranch* leaf = BranchArg(LayerArg(call), call, 2);
  leaf->GetParamBlock(0)->SetValue(catmotion_welded, 0, IntArg(call, 3));
  return ScriptValue::Ok();
}

// Reads the same leaf flag back as an integer, resolving the path the same way as SetWeldedFn.
ScriptValue GetWeldedFn(ScriptCall& call) {
  call.RequireArgs(3);
  CATMotionBranch* leaf = BranchArg(LayerArg(call), call, 2);
  return ScriptValue::Integer(leaf->GetParamBlock(0)->GetInt(catmotion_welded));
}

// Shared by catCreateIKTarget and catCreateUpNode; ikTarget selects which limb method makes the
// helper. The limb is found by its name in argument 2.
ScriptValue CreateLimbNode(ScriptCall& call, bool ikTarget) {
  call.RequireArgs(2);
  CATLimbControl* limb = FindLimb(RigArg(call), NameArg(call, 1));
  if (!limb) Fail(call.name + L": no limb " + call.args[1].Text());
  return ScriptValue::HostObject(ikTarget ? limb->CreateIKTarget() : limb->CreateUpNode());
}

// Does not call RequireArgs, so each caller does that first. A missing argument 2 still fails
// inside NameArg.
CATLimbControl* LimbArg(ScriptCall& call) {
  CATLimbControl* limb = FindLimb(RigArg(call), NameArg(call, 1));
  if (!limb) Fail(call.name + L": no limb " + call.args[1].Text());
  return limb;
}

// Stores the footprints flag as 1 or 0 in the limb's block 0 at time 0.
ScriptValue SetFootprintsFn(ScriptCall& call) {
  call.RequireArgs(3);
  LimbArg(call)->GetParamBlock(0)->SetValue(catlimb_footprints, 0, BoolValue(call.args[2]) ? 1 : 0);
  return ScriptValue::Ok();
}

// Argument 3 must be an integer and goes straight to LayFootprints. Each node that call returns is
// wrapped in order, so an empty result gives an empty array.
ScriptValue LayFootprintsFn(ScriptCall& call) {
  call.RequireArgs(3);
  CATLimbControl* limb = LimbArg(call);
  std::vector<ScriptValue> items;
  for (INode* node : limb->LayFootprints(IntArg(call, 2))) items.push_back(ScriptValue::HostObject(node));
  return ScriptValue::Array(std::move(items));
}

// The node's transform controller must be a CATFootprintTrans. The answer is its key count.
ScriptValue FootprintKeysFn(ScriptCall& call) {
  call.RequireArgs(1);
  INode* node = NodeArg(call.args[0]);
  auto* footprint = dynamic_cast<CATFootprintTrans*>(node->GetTMController());
  if (!footprint) Fail(WStr(node->GetName()) + L" is not a CAT footprint");
  return ScriptValue::Integer(footprint->NumKeys());
}

// Works like RigArg, but the controller must be a CATPartControl.
CATPartControl* PartArg(ScriptCall& call) {
  if (call.args.empty()) Fail(call.name + L" needs a rig part");
  INode* node = NodeArg(call.args[0]);
  auto* part = dynamic_cast<CATPartControl*>(node->GetTMController());
  if (!part) Fail(WStr(node->GetName()) + L" is not a CAT rig part");
  return part;
}

// Only a Point3 is accepted. The part's current transform is read and only its translation is
// replaced, so its rotation and scale are written back unchanged.
ScriptValue PoseBoneFn(ScriptCall& call) {
  call.RequireArgs(2);
  CATPartControl* part = PartArg(call);
  if (call.args[1].kind() != K::Point3) Fail(call.name + L": a position [x,y,z] is needed");
  Matrix3 tm = part->GetTransform();
  tm.SetTrans(call.args[1].AsPoint3());
  part->SetTransform(tm);
  return ScriptValue::Ok();
}

// Answers the translation of the part's current transform, the value PoseBoneFn sets.
ScriptValue BonePosFn(ScriptCall& call) {
  call.RequireArgs(1);
  return ScriptValue::Point3(PartArg(call)->GetTransform().GetTrans());
}

// Settings live in two blocks: the rig's settings and the layer root's block 0. The layer root
// settings are matched only when the rig has a layer root; otherwise their names fall through to
// "no setting". Values are written at time 0.
ScriptValue SetRigFn(ScriptCall& call) {
  call.RequireArgs(3);
  CATParentTrans* rig = RigArg(call);
  IParamBlock2* pb = rig->GetSettings();
  IParamBlock2* layers = rig->GetLayerRoot() ? rig->GetLayerRoot()->GetParamBlock(0) : nullptr;
  const WStr& prop = NameArg(call, 1);
  const ScriptValue& v = call.args[2];
  if (SameScriptName(prop, L"CATMode")) {
    pb->SetValue(catparent_mode, 0, v.AsInt());
  } else if (SameScriptName(prop, L"CATUnits")) {
    pb->SetValue(catparent_units, 0, static_cast<float>(v.AsFloat()));
  } else if (SameScriptName(prop, L"colourMode")) {
    pb->SetValue(catparent_colour_mode, 0, v.AsInt());
  } else if (SameScriptName(prop, L"lengthAxis")) {
    // The check uses ==, so the axis must be exactly "X" or "Z"; "x" fails.
    if (!(v.Text() == WStr(L"X") || v.Text() == WStr(L"Z"))) Fail(L"The length axis is \"X\" or \"Z\"");
    pb->SetValue(catparent_length_axis, 0, v.Text().data());
  } else if (layers && SameScriptName(prop, L"trackDisplay")) {
    layers->SetValue(catroot_track_display, 0, v.AsInt());
  } else if (layers && SameScriptName(prop, L"layerIndexA")) {
    layers->SetValue(catroot_index_a, 0, v.AsInt());
  } else if (layers && SameScriptName(prop, L"layerIndexB")) {
    layers->SetValue(catroot_index_b, 0, v.AsInt());
  } else {
    Fail(L"CAT rigs have no setting " + prop);
  }
  return ScriptValue::Ok();
}

// Reads the same settings as SetRigFn, plus optionalNode, which has no setter here. A null
// length-axis string is answered as an empty string.
ScriptValue GetRigFn(ScriptCall& call) {
  call.RequireArgs(2);
  CATParentTrans* rig = RigArg(call);
  IParamBlock2* pb = rig->GetSettings();
  IParamBlock2* layers = rig->GetLayerRoot() ? rig->GetLayerRoot()->GetParamBlock(0) : nullptr;
  const WStr& prop = NameArg(call, 1);
  if (SameScriptName(prop, L"CATMode")) return ScriptValue::Integer(pb->GetInt(catparent_mode));
  if (SameScriptName(prop, L"CATUnits")) return ScriptValue::Float(pb->GetFloat(catparent_units));
  if (SameScriptName(prop, L"colourMode")) return ScriptValue::Integer(pb->GetInt(catparent_colour_mode));
  if (SameScriptName(prop, L"lengthAxis")) {
    const MCHAR* axis = pb->GetStr(catparent_length_axis);
    return ScriptValue::String(WStr(axis ? axis : L""));
  }
  if (layers && SameScriptName(prop, L"trackDisplay"))
    return ScriptValue::Integer(layers->GetInt(catroot_track_display));
  if (layers && SameScriptName(prop, L"layerIndexA")) return ScriptValue::Integer(layers->GetInt(catroot_index_a));
  if (layers && SameScriptName(prop, L"layerIndexB")) return ScriptValue::Integer(layers->GetInt(catroot_index_b));
  if (SameScriptName(prop, L"optionalNode")) return ScriptValue::HostObject(pb->GetINode(catparent_optional_node));
  Fail(L"CAT rigs have no setting " + prop);
}

// Keeps the order that GetRigNodes gives.
ScriptValue RigNodesFn(ScriptCall& call) {
  call.RequireArgs(1);
  std::vector<ScriptValue> items;
  for (INode* node : RigArg(call)->GetRigNodes()) items.push_back(ScriptValue::HostObject(node));
  return ScriptValue::Array(std::move(items));
}

// Only nodes whose controller is a CATPartControl are considered. The part name is compared with
// == against the controller's name, not the node's name. The first match is answered, and
// undefined when none matches.
ScriptValue FindPartFn(ScriptCall& call) {
  call.RequireArgs(2);
  const WStr& part = NameArg(call, 1);
  for (INode* node : RigArg(call)->GetRigNodes()) {
    auto* ctrl = dynamic_cast<CATPartControl*>(node->GetTMController());
    if (ctrl && ctrl->GetName() == part) return ScriptValue::HostObject(node);
  }
  return ScriptValue::Undefined();
}

// Runs once, when this file's statics are initialized, and maps each script name to its function.
// kRegistered exists only to force that initialization.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"catRigNodes", RigNodesFn);
  RegisterScriptFunction(L"catAddExtraNode", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::HostObject(AddCATExtraNode(RigArg(call)));
  });
  RegisterScriptFunction(L"catFindPart", FindPartFn);
  RegisterScriptFunction(L"catRig", CATRigFn);
  RegisterScriptFunction(L"catAddLayer", AddLayerFn);
  RegisterScriptFunction(L"catRemoveLayer", RemoveLayerFn);
  RegisterScriptFunction(L"catLayerCount", LayerCountFn);
  RegisterScriptFunction(L"catSetLayer", SetLayerFn);
  RegisterScriptFunction(L"catGetLayer", GetLayerFn);
  RegisterScriptFunction(L"catAddSubLayer", AddSubLayerFn);
  RegisterScriptFunction(L"catSetWelded", SetWeldedFn);
  RegisterScriptFunction(L"catGetWelded", GetWeldedFn);
  RegisterScriptFunction(L"catCreateIKTarget", [](ScriptCall& call) { return CreateLimbNode(call, true); });
  RegisterScriptFunction(L"catCreateUpNode", [](ScriptCall& call) { return CreateLimbNode(call, false); });
  RegisterScriptFunction(L"catSetFootprints", SetFootprintsFn);
  RegisterScriptFunction(L"catLayFootprints", LayFootprintsFn);
  RegisterScriptFunction(L"catFootprintKeys", FootprintKeysFn);
  RegisterScriptFunction(L"catPoseBone", PoseBoneFn);
  RegisterScriptFunction(L"catBonePos", BonePosFn);
  RegisterScriptFunction(L"catSetRig", SetRigFn);
  RegisterScriptFunction(L"catGetRig", GetRigFn);
  RegisterScriptFunction(L"catCreateOptionalNode", [](ScriptCall& call) {
    call.RequireArgs(1);
    return ScriptValue::HostObject(RigArg(call)->CreateOptionalNode());
  });
  return true;
}();

}  // namespace
}  // namespace host
