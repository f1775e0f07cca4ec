// Script built-ins that build and keep scenes:
//
//   box name:"Box01" pos:[10,0,0] parent:$Root01 layer:"Props" material:m length:20
//   dummy, splineShape, omniLight, directionalLight, freeSpot, freeCamera
//                        a new node with a new object of that class; the
//                        keywords are node properties (NodeProperties.h) and
//                        the object's parameters by internal name (dummy:
//                        boxsize:[x,y,z]); without name: the node gets a
//                        unique name made from the object's (Box, Box001 ...)
//   standardMaterial name:"Red" diffuse:(color 200 30 30)   (also standard)
//   bend angle:30        a modifier (its parameters and name:)
//   addModifier node mod puts mod on top of the node's modifier stack (an
//   object-space modifier on a helper object is refused with an error)
//   projector map:m label:"Logo" tiling:[2,2]   a projector helper node
//   replaceInstances old new  points the references to old at new (same
//                        superclass; nodes refused); the nodes whose
//                        pipeline held old tell of their new structure,
//                        those whose material or controller slot held it
//                        tell what an assignment to the slot tells
//   getTransformLockFlags node, setTransformLockFlags node #(1, 5) | #all | #none
//                        the node's transform locks by number (1 to 9: move,
//                        rotate, scale, each x y z)
//   getUserPropBuffer node, setUserPropBuffer node "text"
//                        the node's user-defined property text
//   delete node          deletes a node or an array of nodes
//   objects              every scene node, depth first in child order
//   selection            the selected nodes, in the order they were selected
//   select v             makes v (a node or an array of nodes) the selection;
//                        the scene's selection-changed event fires every
//                        time, also when the selection stays as it was
//   color r g b, point2 x y, point3 x y z, point4 x y z w
//                        (also written [x,y], [x,y,z], [x,y,z,w])
//   matrix3 row1 row2 row3 row4, matrix3 1, matrix3 0
//                        a matrix of four rows (points), the identity, zero
//   getDir #temp         the host's temporary folder
//   saveMaxFile "f", loadMaxFile "f", mergeMaxFile "f" [#select]
//   [#autoRenameMtlDups]  true on success; false on failure, with the
//                        reason written to the listener (the scene as it was)
//   resetMaxFile [#noPrompt]
//   xrefs.addNewXRefFile "f"  a new XRef scene entry of the scene root with
//                        the file loaded into its tree; false when the file
//                        could not be loaded (the entry stays, unresolved),
//                        with the reason written to the listener
//   xrefs.getXRefFileCount(), xrefs.deleteAllXRefs()
//   xrefs.addNewXRefObject "f" "Box01" [name:"N"]
//                        a new node with an XRef object (XRefObjectBuiltins)
//   container name:"C"   a new node with a Container helper; its content is
//                        changed through the helper's interface:
//                        c.AddNodeToContent n, c.RemoveNodeFromContent n,
//                        c.GetContentNodes recursive
//
// A constructor checks every keyword before it builds anything, so a
// wrong argument is a script error that leaves the scene as it was.
#include <vector>

#include "ContainerHelper.h"
#include "CreateInstance.h"
#include "DependentIterator.h"
#include "Directories.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Modifier.h"
#include "Mtl.h"
#include "Object.h"
#include "ProjectorHelper.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "UIRecorder.h"
#include "script/NodeProperties.h"
#include "script/ParamBlockScript.h"
#include "script/ScriptBuiltins.h"
#include "script/StructureNoticeRestore.h"
#include "script/XRefObjectScript.h"

namespace host {
namespace {

using K = ScriptValue::Kind;
using script::CheckNodeProperty;
using script::ScriptValueNode;
using script::SetNodeProperty;
using script::SetParamProperty;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

[[noreturn]] void UnknownKeyword(const WStr& keyword, const WStr& what) {
  throw ScriptError(L"Unknown property", WStr(L"\"") + keyword + L"\" in " + what);
}

// A new object of a host class; the caller owns it until something
// references it.
ReferenceTarget* NewObject(SClass_ID sid, Class_ID cid, const WStr& what) {
  auto* obj = static_cast<ReferenceTarget*>(CreateInstance(sid, cid));
  if (!obj) throw ScriptError(L"Runtime error", L"the host has no class for " + what);
  return obj;
}

// Sets the keywords the object takes (its parameters and, through extra,
// anything of its own); a failure deletes the unused object.
void ApplyObjectKeywords(ReferenceTarget* obj, const WStr& what, const ScriptCall& call,
                         const std::function<bool(const WStr&, const ScriptValue&)>& isNodeKeyword,
                         const std::function<bool(const WStr&, const ScriptValue&)>& extra) {
  try {
    for (const auto& [keyword, value] : call.keywords) {
      if (isNodeKeyword && isNodeKeyword(keyword, value)) continue;
      if (extra && extra(keyword, value)) continue;
      if (!SetParamProperty(obj, keyword, value)) UnknownKeyword(keyword, what);
    }
  } catch (...) {
    obj->MaybeAutoDelete();
    throw;
  }
}

struct NodeClass {
  const wchar_t* name;
  SClass_ID sid;
  Class_ID cid;
};

ScriptValue MakeNode(const NodeClass& cls, ScriptCall& call) {
  call.RequireArgs(0);
  // Node properties first: refused before anything is built.
  for (const auto& [keyword, value] : call.keywords) CheckNodeProperty(keyword, value);
  const WStr what = cls.name;
  auto* obj = dynamic_cast<Object*>(NewObject(cls.sid, cls.cid, what));
  if (!obj) throw ScriptError(L"Runtime error", what + L" is not a scene object class");
  auto dummyBox = [obj](const WStr& keyword, const ScriptValue& value) {
    auto* dummy = dynamic_cast<DummyObject*>(obj);
    if (!dummy || !SameScriptName(keyword, L"boxsize")) return false;
    Point3 size = script::ToScriptPoint3(value);
    Box3 box;
    box.pmin = size * -0.5f;
    box.pmax = size * 0.5f;
    dummy->SetBox(box);
    return true;
  };
  ApplyObjectKeywords(
      obj, what, call, [](const WStr& k, const ScriptValue& v) { return CheckNodeProperty(k, v); }, dummyBox);

  Interface* ip = GetCOREInterface();
  const ScriptValue* name = call.Keyword(L"name");
  INode* node = name ? ip->CreateObjectNode(obj, name->Text().data()) : ip->CreateObjectNode(obj);
  if (!node) return ScriptValue::Undefined();  // a callback deleted it as it was announced
  // World position before the parent, so the node keeps it when linked.
  // Each change is announced, and a callback may delete the node: it is
  // looked up again for the next.
  const ScriptValue made = ScriptValue::HostObject(node);
  for (const wchar_t* keyword : {L"pos", L"layer", L"material", L"wirecolor", L"isHidden", L"isFrozen", L"parent"}) {
    const ScriptValue* v = call.Keyword(keyword);
    if (!v) continue;
    node = ScriptValueNode(made);
    if (!node) break;
    SetNodeProperty(node, keyword, *v);
  }
  return made;
}

int g_materialCount = 0;

ScriptValue MakeStandardMaterial(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  WStr materialName;
  if (name) {
    materialName = name->Text();
  } else {
    materialName.printf(L"Material #%d", ++g_materialCount);
  }
  StdMat* mtl = NewDefaultStdMat(materialName);
  ApplyObjectKeywords(mtl, L"Standard", call, nullptr,
                      [](const WStr& keyword, const ScriptValue&) { return SameScriptName(keyword, L"name"); });
  return ScriptValue::HostObject(mtl);
}

ScriptValue MakeBend(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  auto* mod = dynamic_cast<Modifier*>(NewObject(OSM_CLASS_ID, BENDOSM_CLASS_ID, L"Bend"));
  if (!mod) throw ScriptError(L"Runtime error", L"Bend is not a modifier class");
  ApplyObjectKeywords(mod, L"Bend", call, nullptr,
                      [](const WStr& keyword, const ScriptValue&) { return SameScriptName(keyword, L"name"); });
  if (name) mod->SetName(name->Text());
  return ScriptValue::HostObject(mod);
}

INode* NodeArg(const ScriptValue& v) {
  INode* node = ScriptValueNode(v);
  if (!node) CannotConvert(v, L"node");
  return node;
}

// The nine transform locks, numbered 1 to 9: move x, y, z, rotate x, y,
// z, scale x, y, z.
constexpr int kTransformLockCount = 9;
constexpr int kLockAxes = 3;

ScriptValue GetTransformLockFlagsFn(ScriptCall& call) {
  call.RequireArgs(1);
  INode* node = NodeArg(call.args[0]);
  std::vector<ScriptValue> on;
  for (int k = 0; k < kTransformLockCount; ++k)
    if (node->GetTransformLock(k / kLockAxes, k % kLockAxes)) on.push_back(ScriptValue::Integer(k + 1));
  return ScriptValue::Array(std::move(on));
}

ScriptValue SetTransformLockFlagsFn(ScriptCall& call) {
  call.RequireArgs(2);
  INode* node = NodeArg(call.args[0]);
  const ScriptValue& which = call.args[1];
  bool wanted[kTransformLockCount] = {};
  if (which.kind() == K::Name && SameScriptName(which.Text(), L"all")) {
    for (bool& w : wanted) w = true;
  } else if (which.kind() == K::Array) {
    for (const ScriptValue& e : which.Items()) {
      if (e.kind() != K::Integer || e.AsInt() < 1 || e.AsInt() > kTransformLockCount)
        CannotConvert(e, L"transform lock (1 to 9)");
      wanted[e.AsInt() - 1] = true;
    }
  } else if (!(which.kind() == K::Name && SameScriptName(which.Text(), L"none"))) {
    CannotConvert(which, L"Array");
  }
  for (int k = 0; k < kTransformLockCount; ++k)
    if ((node->GetTransformLock(k / kLockAxes, k % kLockAxes) != FALSE) != wanted[k])
      node->SetTransformLock(k / kLockAxes, k % kLockAxes, wanted[k] ? TRUE : FALSE);
  return ScriptValue::Ok();
}

ScriptValue AddModifierFn(ScriptCall& call) {
  call.RequireArgs(2);
  INode* node = NodeArg(call.args[0]);
  auto* mod = dynamic_cast<Modifier*>(call.args[1].AsHostObject());
  if (!mod) CannotConvert(call.args[1], L"Modifier");
  // An object-space modifier works on the geometry the pipeline hands up
  // from the base object; a helper hands up none, so the host refuses it
  // before anything changes.
  Object* base = node->GetObjectRef() ? node->GetObjectRef()->FindBaseObject() : nullptr;
  if (mod->SuperClassID() == OSM_CLASS_ID && base && base->SuperClassID() == HELPER_CLASS_ID)
    throw ScriptError(L"Runtime error", L"Cannot add modifier " + call.args[1].ToPrintString() + L" to " +
                                            call.args[0].ToPrintString() + L": a helper object takes no modifiers");
  GetCOREInterface()->AddModifier(*node, *mod, 0);
  return ScriptValue::Ok();
}

// A node's material or controller slot that held the old target of a swap.
struct HeldSlot {
  AnimHandle node;
  int slot;
};

// The material and controller slots of the nodes that hold target there:
// a swap changes them as an assignment to the slot would.
std::vector<HeldSlot> NodeSlotsHolding(ReferenceTarget* target) {
  std::vector<HeldSlot> slots;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    auto* node = dynamic_cast<INode*>(maker);
    if (!node) continue;
    for (int slot : {NODE_REF_TM, NODE_REF_VISIBILITY, NODE_REF_MATERIAL, NODE_REF_IMAGE_BLUR, NODE_REF_MOTION_BLUR})
      if (node->GetReference(slot) == target) slots.push_back({Animatable::GetHandleByAnim(node), slot});
  }
  return slots;
}

// replaceInstances old new: every reference to old that its maker lets go
// (CanTransferReference) is pointed at new instead; new must be of old's
// superclass, so that no slot comes to hold a kind of thing it does not
// take. Nodes are the scene's structure, not instances, and are refused.
ScriptValue ReplaceInstancesFn(ScriptCall& call) {
  call.RequireArgs(2);
  auto* oldTarget = dynamic_cast<ReferenceTarget*>(call.args[0].AsHostObject());
  auto* newTarget = dynamic_cast<ReferenceTarget*>(call.args[1].AsHostObject());
  if (!oldTarget) CannotConvert(call.args[0], L"MAXObject");
  if (!newTarget) CannotConvert(call.args[1], L"MAXObject");
  if (oldTarget->SuperClassID() == BASENODE_CLASS_ID || newTarget->SuperClassID() == BASENODE_CLASS_ID)
    throw ScriptError(L"Runtime error", L"replaceInstances does not replace nodes");
  if (oldTarget->SuperClassID() != newTarget->SuperClassID())
    throw ScriptError(L"Runtime error", L"replaceInstances needs objects of one superclass, got: " +
                                            call.args[0].ToPrintString() + L" and " + call.args[1].ToPrintString());
  // The nodes whose pipeline held old have another object in it: they
  // tell their dependents, and again when the swap is undone or redone.
  std::vector<AnimHandle> nodes = host::StructureNoticeRestore::NodesStandingOn(oldTarget);
  // A node whose material or controller slot held old tells what an
  // assignment to that slot tells (the undo and redo of the slot's
  // reference tell nothing, as an assignment's do not).
  const std::vector<HeldSlot> slots = NodeSlotsHolding(oldTarget);
  const AnimHandle newHandle = Animatable::GetHandleByAnim(newTarget);
  if (theHold.Holding()) theHold.Put(new host::StructureNoticeRestore(nodes, host::StructureNoticeRestore::kOnUndo));
  // As an assignment to a slot does, the swap lets go of the old object:
  // once nothing really holds it, it is deleted (kept by the undo entry
  // under a hold) instead of lingering unreachable until the host quits.
  newTarget->TransferReferences(oldTarget, TRUE);
  if (theHold.Holding()) theHold.Put(new host::StructureNoticeRestore(nodes, host::StructureNoticeRestore::kOnRedo));
  host::StructureNoticeRestore::Tell(nodes);
  for (const HeldSlot& held : slots) {
    // A handler of an earlier message may have deleted the node or given
    // the slot something else.
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(held.node));
    if (!node || IsAnimDeleted(node)) continue;
    ReferenceTarget* now = node->GetReference(held.slot);
    if (now && Animatable::GetHandleByAnim(now) == newHandle) node->AnnounceSlot(held.slot);
  }
  return ScriptValue::Ok();
}

ScriptValue GetUserPropBufferFn(ScriptCall& call) {
  call.RequireArgs(1);
  MSTR buffer;
  NodeArg(call.args[0])->GetUserPropBuffer(buffer);
  return ScriptValue::String(buffer);
}

ScriptValue SetUserPropBufferFn(ScriptCall& call) {
  call.RequireArgs(2);
  INode* node = NodeArg(call.args[0]);
  node->SetUserPropBuffer(call.StringArg(1));
  return ScriptValue::Ok();
}

ScriptValue DeleteFn(ScriptCall& call) {
  call.RequireArgs(1);
  const ScriptValue& v = call.args[0];
  INodeTab nodes;
  if (v.kind() == K::Array) {
    for (const ScriptValue& e : v.Items()) nodes.Append(NodeArg(e));
  } else {
    nodes.Append(NodeArg(v));
  }
  GetCOREInterface()->DeleteNodes(nodes);
  return ScriptValue::Ok();
}

void CollectNodes(INode* parent, std::vector<ScriptValue>& out) {
  for (int i = 0; i < parent->NumberOfChildren(); ++i) {
    if (INode* c = parent->GetChildNode(i)) {
      out.push_back(ScriptValue::HostObject(c));
      CollectNodes(c, out);
    }
  }
}

ScriptValue Objects() {
  std::vector<ScriptValue> all;
  CollectNodes(GetCOREInterface()->GetRootNode(), all);
  return ScriptValue::Array(std::move(all));
}

ScriptValue Selection() {
  Interface* ip = GetCOREInterface();
  std::vector<ScriptValue> selected;
  for (int i = 0; i < ip->GetSelNodeCount(); ++i) selected.push_back(ScriptValue::HostObject(ip->GetSelNode(i)));
  return ScriptValue::Array(std::move(selected));
}

// Every argument is checked before the selection changes, so a wrong one
// leaves the selection as it was.
ScriptValue SelectFn(ScriptCall& call) {
  call.RequireArgs(1);
  const ScriptValue& v = call.args[0];
  INodeTab nodes;
  if (v.kind() == K::Array) {
    for (const ScriptValue& e : v.Items()) nodes.Append(NodeArg(e));
  } else if (v.kind() == K::HostObject) {
    nodes.Append(NodeArg(v));
  } else {
    throw ScriptError(L"Runtime error", L"select needs a node or a collection of nodes, got: " + v.ToPrintString());
  }
  Interface* ip = GetCOREInterface();
  ip->ClearNodeSelection(FALSE);
  ip->SelectNodeTab(nodes, TRUE, FALSE);
  return ScriptValue::Ok();
}

float Component(const ScriptValue& v) {
  if (!v.IsNumber()) CannotConvert(v, L"Float");
  return static_cast<float>(v.AsFloat());
}

ScriptValue ColorFn(ScriptCall& call) {
  call.RequireArgs(3);
  return ScriptValue::Color(Component(call.args[0]), Component(call.args[1]), Component(call.args[2]));
}

ScriptValue Point3Fn(ScriptCall& call) {
  call.RequireArgs(3);
  return ScriptValue::Point3(Point3(Component(call.args[0]), Component(call.args[1]), Component(call.args[2])));
}

ScriptValue Point2Fn(ScriptCall& call) {
  call.RequireArgs(2);
  return ScriptValue::Point2(Point2(Component(call.args[0]), Component(call.args[1])));
}

ScriptValue Point4Fn(ScriptCall& call) {
  call.RequireArgs(4);
  return ScriptValue::Point4(
      Point4{Component(call.args[0]), Component(call.args[1]), Component(call.args[2]), Component(call.args[3])});
}

// matrix3 row1 row2 row3 row4 (four points), matrix3 1 (the identity) or
// matrix3 0 (all zero).
ScriptValue Matrix3Fn(ScriptCall& call) {
  if (call.args.size() == 1) {
    const ScriptValue& v = call.args[0];
    if (v.kind() == K::Integer && (v.AsInt() == 0 || v.AsInt() == 1)) {
      Matrix3 m;
      if (v.AsInt() == 0) {
        for (int i = 0; i < 4; ++i) m.SetRow(i, Point3(0, 0, 0));
      }
      return ScriptValue::Matrix3(m);
    }
    CannotConvert(v, L"Matrix3 (1 or 0)");
  }
  call.RequireArgs(4);
  return ScriptValue::Matrix3(Matrix3(script::ToScriptPoint3(call.args[0]), script::ToScriptPoint3(call.args[1]),
                                      script::ToScriptPoint3(call.args[2]), script::ToScriptPoint3(call.args[3])));
}

ScriptValue GetDirFn(ScriptCall& call) {
  call.RequireArgs(1);
  const ScriptValue& which = call.args[0];
  if (which.kind() != K::Name) CannotConvert(which, L"Name");
  if (!SameScriptName(which.Text(), L"temp"))
    throw ScriptError(L"Runtime error", L"getDir: this host has no folder " + which.ToPrintString());
  return ScriptValue::String(WStr(GetCOREInterface()->GetDir(APP_TEMP_DIR)));
}

// The outcome of a file operation: true, or false with the reason in the
// listener.
ScriptValue FileOutcome(const ScriptCall& call, BOOL ok) {
  if (!ok) ListenerPrint(WStr(L"-- ") + call.name + L" failed: " + LastSceneFileError() + L"\n");
  return ScriptValue::Bool(ok != FALSE);
}

void CheckQuiet(const ScriptCall& call) {
  if (const ScriptValue* quiet = call.Keyword(L"quiet"); quiet && quiet->kind() != K::Bool)
    CannotConvert(*quiet, L"Boolean");
}

ScriptValue SaveMaxFileFn(ScriptCall& call) {
  call.RequireArgs(1);
  CheckQuiet(call);
  return FileOutcome(call, GetCOREInterface()->SaveToFile(call.StringArg(0).data()));
}

// saveNodes <node or array of nodes> <file>: writes just those nodes.
ScriptValue SaveNodesFn(ScriptCall& call) {
  call.RequireArgs(2);
  const ScriptValue& v = call.args[0];
  INodeTab nodes;
  if (v.kind() == K::Array) {
    for (const ScriptValue& e : v.Items()) nodes.Append(NodeArg(e));
  } else {
    nodes.Append(NodeArg(v));
  }
  CheckQuiet(call);
  return FileOutcome(call, GetCOREInterface()->SaveNodes(&nodes, call.StringArg(1).data()));
}

ScriptValue LoadMaxFileFn(ScriptCall& call) {
  call.RequireArgs(1);
  CheckQuiet(call);
  return FileOutcome(call, GetCOREInterface()->LoadFromFile(call.StringArg(0).data()));
}

ScriptValue MergeMaxFileFn(ScriptCall& call) {
  if (call.args.empty()) call.RequireArgs(1);
  const WStr& path = call.StringArg(0);
  CheckQuiet(call);
  BOOL select = FALSE;
  int dupMtlAction = MERGE_DUP_MTL_KEEP_BOTH;
  for (size_t i = 1; i < call.args.size(); ++i) {
    const ScriptValue& option = call.args[i];
    if (option.kind() != K::Name) CannotConvert(option, L"Name");
    const WStr& o = option.Text();
    if (SameScriptName(o, L"select")) {
      select = TRUE;
    } else if (SameScriptName(o, L"autoRenameMtlDups")) {
      dupMtlAction = MERGE_DUP_MTL_AUTO_RENAME;
    } else if (SameScriptName(o, L"mergeDups") || SameScriptName(o, L"noRedraw") ||
               SameScriptName(o, L"useMergedMtlDups")) {
      // Kept both, as this host's merge always does; nothing to redraw.
    } else {
      throw ScriptError(L"Runtime error", L"mergeMaxFile: this host does not offer " + option.ToPrintString());
    }
  }
  return FileOutcome(call, GetCOREInterface()->MergeFromFile(path.data(), TRUE, select, TRUE, MERGE_DUPS_KEEP_BOTH,
                                                             nullptr, dupMtlAction));
}

// Without #noPrompt the user is asked first (the recorder answers; in quiet
// mode nobody is asked). Answers false when the user said no.
ScriptValue ResetMaxFileFn(ScriptCall& call) {
  bool prompt = true;
  for (const ScriptValue& option : call.args) {
    if (option.kind() != K::Name || !SameScriptName(option.Text(), L"noPrompt"))
      throw ScriptError(L"Runtime error", L"resetMaxFile takes only #noPrompt, got: " + option.ToPrintString());
    prompt = false;
  }
  Interface* ip = GetCOREInterface();
  if (prompt && !ip->GetQuietMode() &&
      MessageBoxW(ip->GetMAXHWnd(), L"Do you really want to reset?", L"3ds Max", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return ScriptValue::Bool(false);
  ResetScene(true);
  return ScriptValue::Ok();
}

ScriptValue AddNewXRefFileFn(ScriptCall& call) {
  call.RequireArgs(1);
  const WStr& path = call.StringArg(0);
  GetCOREInterface()->GetRootNode()->AddNewXRefFile(path.data(), TRUE);
  return FileOutcome(call, LastSceneFileError().Length() == 0 ? TRUE : FALSE);
}

std::shared_ptr<ScriptStructObject> MakeXRefs() {
  auto xrefs = std::make_shared<ScriptStructObject>(L"<Interface:xrefs>");
  xrefs->Method(L"addNewXRefFile", AddNewXRefFileFn);
  xrefs->Method(L"addNewXRefObject", script::AddNewXRefObjectFn);
  xrefs->Method(L"getXRefFileCount", [](ScriptCall& call) {
    call.RequireArgs(0);
    return ScriptValue::Integer(GetCOREInterface()->GetRootNode()->GetXRefFileCount());
  });
  xrefs->Method(L"deleteAllXRefs", [](ScriptCall& call) {
    call.RequireArgs(0);
    INode* root = GetCOREInterface()->GetRootNode();
    while (root->GetXRefFileCount() > 0) root->DeleteXRefFile(root->GetXRefFileCount() - 1);
    return ScriptValue::Ok();
  });
  return xrefs;
}

const NodeClass kNodeClasses[] = {
    {L"box", GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID},
    {L"dummy", HELPER_CLASS_ID, DUMMY_CLASS_ID},
    {L"container", HELPER_CLASS_ID, CONTAINER_CLASS_ID},
    {L"projector", HELPER_CLASS_ID, PROJECTOR_HELPER_CLASS_ID},
    {L"splineShape", SHAPE_CLASS_ID, SPLINESHAPE_CLASS_ID},
    {L"omniLight", LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID},
    {L"directionalLight", LIGHT_CLASS_ID, DIR_LIGHT_CLASS_ID},
    {L"freeSpot", LIGHT_CLASS_ID, FSPOT_LIGHT_CLASS_ID},
    {L"freeCamera", CAMERA_CLASS_ID, SIMPLE_CAM_CLASS_ID},
};

[[maybe_unused]] const bool kRegistered = [] {
  for (const NodeClass& cls : kNodeClasses)
    RegisterScriptFunction(cls.name, [&cls](ScriptCall& call) { return MakeNode(cls, call); });
  RegisterScriptFunction(L"standardMaterial", MakeStandardMaterial);
  RegisterScriptFunction(L"standard", MakeStandardMaterial);
  RegisterScriptFunction(L"bend", MakeBend);
  RegisterScriptFunction(L"addModifier", AddModifierFn);
  RegisterScriptFunction(L"replaceInstances", ReplaceInstancesFn);
  RegisterScriptFunction(L"getTransformLockFlags", GetTransformLockFlagsFn);
  RegisterScriptFunction(L"setTransformLockFlags", SetTransformLockFlagsFn);
  RegisterScriptFunction(L"getUserPropBuffer", GetUserPropBufferFn);
  RegisterScriptFunction(L"setUserPropBuffer", SetUserPropBufferFn);
  RegisterScriptFunction(L"delete", DeleteFn);
  RegisterScriptGlobal(L"objects", Objects);
  RegisterScriptGlobal(L"selection", Selection);
  RegisterScriptFunction(L"select", SelectFn);
  RegisterScriptFunction(L"color", ColorFn);
  RegisterScriptFunction(L"point3", Point3Fn);
  RegisterScriptFunction(L"point2", Point2Fn);
  RegisterScriptFunction(L"point4", Point4Fn);
  RegisterScriptFunction(L"matrix3", Matrix3Fn);
  RegisterScriptFunction(L"getDir", GetDirFn);
  RegisterScriptFunction(L"saveMaxFile", SaveMaxFileFn);
  RegisterScriptFunction(L"saveNodes", SaveNodesFn);
  RegisterScriptFunction(L"loadMaxFile", LoadMaxFileFn);
  RegisterScriptFunction(L"mergeMaxFile", MergeMaxFileFn);
  RegisterScriptFunction(L"resetMaxFile", ResetMaxFileFn);
  auto xrefs = MakeXRefs();
  RegisterScriptGlobal(L"xrefs", [xrefs] { return ScriptValue::Object(xrefs); });
  return true;
}();

}  // namespace
}  // namespace host
