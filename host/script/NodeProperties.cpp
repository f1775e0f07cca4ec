/*
 * Connects scene nodes to the script language through three hooks: a property provider for reads
 * and writes on host objects, a path resolver that turns `$name` into one node or an array of
 * matches, and a describer that prints nodes as `$name`. InstallNodeScripting registers all three,
 * and a static initializer below calls it when the library loads. For a non-root node, a property
 * name is tried first against the fixed node properties here, then against the switch table in
 * NodeSwitchProperties, and last against the base object's parameters. Other host objects, root
 * nodes included, get a name property for materials, modifiers and layers, and otherwise their own
 * parameters. A write checks the value with CheckNodeProperty before anything on the node changes.
 */
#include "NodeProperties.h"

#include <cwctype>
#include <vector>

#include "DerivedObject.h"
#include "Interface.h"
#include "Layer.h"
#include "Modifier.h"
#include "Mtl.h"
#include "NodeSwitchProperties.h"
#include "Object.h"
#include "ParamBlockScript.h"
#include "ScriptBuiltins.h"

namespace host::script {
namespace {

using K = ScriptValue::Kind;

// Throws the same "Unable to convert" error the rest of the script layer uses, so a bad value
// reads the same whatever property refused it.
[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

// The current scene time; pos reads and writes, and detaching, all happen at this time.
TimeValue Now() { return GetCOREInterface()->GetTime(); }

// Appends every descendant of parent in depth-first pre-order, but never parent itself, so the
// scene root is never among the results.
void CollectNodes(INode* parent, std::vector<INode*>& out) {
  for (int i = 0; i < parent->NumberOfChildren(); ++i) {
    if (INode* c = parent->GetChildNode(i)) {
      out.push_back(c);
      CollectNodes(c, out);
    }
  }
}

// `$name` patterns: * any run, ? one character; letter case does not count.
// Greedy with one backtrack point, so time stays within pattern x text.
bool Matches(const std::wstring& pattern, const std::wstring& text) {
  auto same = [](wchar_t a, wchar_t b) {
    return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
  };
  // star is the pattern index of the last `*` seen, and resume is the text index that `*` is now
  // taken to have consumed up to.
  size_t p = 0, t = 0, star = std::wstring::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star != std::wstring::npos) {
      // On a mismatch after a `*`, that `*` swallows one more text character and the match
      // restarts just after it. Tracing "b*1" against "Box01": b matches B, `*` starts at t=1,
      // then o, x and 0 each fail and advance resume, and 1 matches at t=4.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // A match needs both the whole text and the whole pattern used up; trailing stars match an empty
  // rest.
  return p == pattern.size();
}

bool IsWildcard(const WStr& path) { return path.str().find_first_of(L"*?") != std::wstring::npos; }

// A pattern is at most this long, so matching stays cheap whatever a
// script writes.
constexpr size_t kMaxPattern = 256;

// A plain name gives one node or undefined, while a pattern always gives an array, which may be
// empty.
ScriptValue ResolvePath(const WStr& path) {
  // The name as written is a look-up of the scene's name index; only
  // another letter case or a pattern walks the scene.
  if (!IsWildcard(path) && path.Length() > 0)
    if (INode* exact = GetCOREInterface()->GetINodeByName(path.data())) return ScriptValue::HostObject(exact);
  // Reached for an empty name, for a pattern, or when the exact look-up found nothing.
  std::vector<INode*> all;
  CollectNodes(GetCOREInterface()->GetRootNode(), all);
  if (IsWildcard(path)) {
    // The length is checked only after the walk, and only for patterns.
    if (path.str().size() > kMaxPattern) throw ScriptError(L"Runtime error", L"path pattern too long");
    std::vector<ScriptValue> found;
    for (INode* n : all)
      if (Matches(path.str(), n->GetName())) found.push_back(ScriptValue::HostObject(n));
    return ScriptValue::Array(std::move(found));
  }
  // The first node in depth-first order that SameScriptName accepts wins.
  for (INode* n : all)
    if (SameScriptName(WStr(n->GetName()), path)) return ScriptValue::HostObject(n);
  return ScriptValue::Undefined();
}

// $Box01, or $'Box 01' for a name that is not one word.
bool DescribeNode(Animatable* anim, WStr& out) {
  auto* node = dynamic_cast<INode*>(anim);
  if (!node || node->IsRootNode()) return false;
  std::wstring name = node->GetName();
  // A name is plain only if it is non-empty, does not start with a digit, and holds only letters,
  // digits and underscores. "Box01" prints as $Box01, while "Box 01" and "01Box" print quoted as
  // $'Box 01' and $'01Box'.
  bool plain = !name.empty() && !(name[0] >= L'0' && name[0] <= L'9');
  for (wchar_t c : name)
    if (!(c == L'_' || std::iswalnum(static_cast<wint_t>(c)))) plain = false;
  out = plain ? WStr(L"$") + WStr(name) : WStr(L"$'") + WStr(name) + L"'";
  return true;
}

DWORD ToWireColor(const ScriptValue& v) {
  Color c = ToScriptColor(v);
  auto byte = [](float f) {
    // Each channel is scaled, rounded half up and clamped to 0..255: 1.0 gives 255.5, which
    // becomes 255, and 0.5 gives exactly 128.
    float x = f * 255.0f + 0.5f;
    return static_cast<DWORD>(x < 0 ? 0 : (x > 255 ? 255 : x));
  };
  // Red sits in the low byte, then green, then blue; (1, 0.5, 0) packs to 0x80FF. GetNodeProperty
  // unpacks in the same order.
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

bool ToBool(const ScriptValue& v) {
  if (v.kind() != K::Bool) CannotConvert(v, L"Boolean");
  return v.AsBool();
}

Mtl* ToMaterial(const ScriptValue& v) {
  // Undefined is accepted and means "no material".
  if (v.IsUndefined()) return nullptr;
  auto* m = dynamic_cast<Mtl*>(v.AsHostObject());
  if (!m) CannotConvert(v, L"Material");
  return m;
}

// The node a value gives as a parent: a scene node, or null for undefined.
INode* ToParent(const ScriptValue& v) {
  if (v.IsUndefined()) return nullptr;
  INode* n = ScriptValueNode(v);
  if (!n) CannotConvert(v, L"node");
  return n;
}

// Yields a derived object only when the node's object reference is one; a node without modifiers
// gets null, and its modifiers read as an empty array.
IDerivedObject* NodeDerivedObject(INode* node) {
  Object* obj = node->GetObjectRef();
  if (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) return dynamic_cast<IDerivedObject*>(obj);
  return nullptr;
}

// Null when the node has no object reference at all.
Object* BaseObjectOf(INode* node) {
  Object* obj = node->GetObjectRef();
  return obj ? obj->FindBaseObject() : nullptr;
}

bool Is(const WStr& name, const wchar_t* property) { return SameScriptName(name, property); }

// Names of modifiers and materials (the node's name is a node property).
bool GetOtherProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  // The cast order matters: a value that is a MtlBase reports that name even if it is also one of
  // the later kinds.
  if (Is(name, L"name")) {
    if (auto* m = dynamic_cast<MtlBase*>(anim)) {
      out = ScriptValue::String(m->GetName());
      return true;
    }
    if (auto* mod = dynamic_cast<Modifier*>(anim)) {
      out = ScriptValue::String(mod->GetName(false));
      return true;
    }
    if (auto* layer = dynamic_cast<ILayer*>(anim)) {
      out = ScriptValue::String(layer->GetName());
      return true;
    }
  }
  // Names other than name, and name on any other kind of object, fall through to the object's
  // parameters.
  return GetParamProperty(anim, name, out);
}

bool SetOtherProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  if (Is(name, L"name")) {
    auto* m = dynamic_cast<MtlBase*>(anim);
    auto* mod = dynamic_cast<Modifier*>(anim);
    // Materials and modifiers rename unconditionally, while a layer rename can be refused by the
    // layer and then raises a script error.
    if (m || mod) {
      if (value.kind() != K::String) CannotConvert(value, L"String");
      if (m)
        m->SetName(value.Text());
      else
        mod->SetName(value.Text());
      return true;
    }
    if (auto* layer = dynamic_cast<ILayer*>(anim)) {
      if (value.kind() != K::String) CannotConvert(value, L"String");
      if (!layer->SetName(value.Text()))
        throw ScriptError(L"Runtime error",
                          L"cannot rename layer \"" + layer->GetName() + L"\" to " + value.ToPrintString());
      return true;
    }
  }
  return SetParamProperty(anim, name, value);
}

// Every node a script reaches has the skin pose (root nodes are not
// reachable).
INodeSkinPose* SkinPoseOf(INode* node) {
  // Throws rather than returning null, so the skinPos getter and setter never touch a missing
  // interface.
  auto* pose = dynamic_cast<INodeSkinPose*>(node->GetInterface(SKINPOSE_INTERFACE));
  if (!pose) throw ScriptError(L"Runtime error", L"the node has no skin pose");
  return pose;
}

}  // namespace

INode* ScriptValueNode(const ScriptValue& v) {
  // Root nodes count as "not a node" here, which keeps them out of node properties and out of
  // parent values.
  auto* n = dynamic_cast<INode*>(v.AsHostObject());
  return n && !n->IsRootNode() ? n : nullptr;
}

ILayer* ScriptValueLayer(const ScriptValue& v, bool create) {
  // A layer object is returned as it is; only strings and names are looked up.
  if (auto* layer = dynamic_cast<ILayer*>(v.AsHostObject())) return layer;
  if (v.kind() != K::String && v.kind() != K::Name) CannotConvert(v, L"Layer");
  if (v.Text().Length() == 0) throw ScriptError(L"Runtime error", L"a layer name cannot be empty");
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  ILayer* layer = lm->GetLayer(v.Text());
  // Null is returned only when no layer has that name and create is false, or when creation fails.
  if (!layer && create) layer = lm->CreateLayer(v.Text());
  return layer;
}

// The conversions run only for their throws, and their results are dropped. The layer branch
// repeats ScriptValueLayer's checks without looking up or creating a layer, so checking never
// changes the scene.
bool CheckNodeProperty(const WStr& name, const ScriptValue& value) {
  if (Is(name, L"name")) {
    if (value.kind() != K::String) CannotConvert(value, L"String");
  } else if (Is(name, L"pos")) {
    ToScriptPoint3(value);
  } else if (Is(name, L"parent")) {
    ToParent(value);
  } else if (Is(name, L"layer")) {
    if (!dynamic_cast<ILayer*>(value.AsHostObject())) {
      if (value.kind() != K::String && value.kind() != K::Name) CannotConvert(value, L"Layer");
      if (value.Text().Length() == 0) throw ScriptError(L"Runtime error", L"a layer name cannot be empty");
    }
  } else if (Is(name, L"material")) {
    ToMaterial(value);
  } else if (Is(name, L"isHidden") || Is(name, L"isFrozen")) {
    ToBool(value);
  } else if (Is(name, L"wirecolor")) {
    ToWireColor(value);
  } else if (Is(name, L"objectOffsetPos") || Is(name, L"skinPos")) {
    ToScriptPoint3(value);
  } else {
    // Read-only names such as children are not listed, so they reach the switch table and, not
    // found there, are reported as not node properties.
    return CheckNodeSwitchProperty(name, value);
  }
  return true;
}

bool GetNodeProperty(INode* node, const WStr& name, ScriptValue& out) {
  if (Is(name, L"name")) {
    out = ScriptValue::String(node->NodeName());
  } else if (Is(name, L"pos")) {
    // The translation of the node's world transform at the current time.
    out = ScriptValue::Point3(node->GetNodeTM(Now()).GetTrans());
  } else if (Is(name, L"parent")) {
    INode* p = node->GetParentNode();
    // A top-level node's parent is the scene root, which is reported as undefined.
    out = p && !p->IsRootNode() ? ScriptValue::HostObject(p) : ScriptValue::Undefined();
  } else if (Is(name, L"children")) {
    std::vector<ScriptValue> kids;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
      if (INode* c = node->GetChildNode(i)) kids.push_back(ScriptValue::HostObject(c));
    out = ScriptValue::Array(std::move(kids));
  } else if (Is(name, L"layer")) {
    ILayer* layer = node->GetLayer();
    // Reads give the layer's name, not the layer object, even though a write accepts either.
    out = layer ? ScriptValue::String(layer->GetName()) : ScriptValue::Undefined();
  } else if (Is(name, L"material")) {
    out = ScriptValue::HostObject(node->GetMtl());
  } else if (Is(name, L"isHidden")) {
    out = ScriptValue::Bool(node->IsHidden() != FALSE);
  } else if (Is(name, L"isFrozen")) {
    out = ScriptValue::Bool(node->IsFrozen() != FALSE);
  } else if (Is(name, L"wirecolor")) {
    DWORD c = node->GetWireColor();
    out = ScriptValue::Color(static_cast<float>(c & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                             static_cast<float>((c >> 16) & 0xFF));
  } else if (Is(name, L"objectOffsetPos")) {
    out = ScriptValue::Point3(node->GetObjOffsetPos());
  } else if (Is(name, L"skinPos")) {
    out = ScriptValue::Point3(SkinPoseOf(node)->SkinPos());
  } else if (Is(name, L"baseObject")) {
    out = ScriptValue::HostObject(BaseObjectOf(node));
  } else if (Is(name, L"modifiers")) {
    std::vector<ScriptValue> mods;
    if (IDerivedObject* d = NodeDerivedObject(node))
      for (int i = 0; i < d->NumModifiers(); ++i) mods.push_back(ScriptValue::HostObject(d->GetModifier(i)));
    out = ScriptValue::Array(std::move(mods));
  } else if (GetNodeSwitchProperty(node, name, out)) {
    return true;
  } else {
    // Any remaining name is read from the base object, so a modifier's parameters are not
    // reachable through the node.
    return GetParamProperty(BaseObjectOf(node), name, out);
  }
  return true;
}

bool SetNodeProperty(INode* node, const WStr& name, const ScriptValue& value) {
  // These names are readable only; they are refused before any value check.
  if (Is(name, L"children") || Is(name, L"baseObject") || Is(name, L"modifiers"))
    throw ScriptError(L"Runtime error", WStr(L"Cannot set read-only property: ") + name);
  // Every node property, including the switch-table ones, is validated here first, so a bad value
  // throws before any change.
  if (!CheckNodeProperty(name, value)) return SetParamProperty(BaseObjectOf(node), name, value);
  if (Is(name, L"name")) {
    node->SetName(value.Text().data());
  } else if (Is(name, L"pos")) {
    Matrix3 tm = node->GetNodeTM(Now());
    tm.SetTrans(ToScriptPoint3(value));
    node->SetNodeTM(Now(), tm);
  } else if (Is(name, L"parent")) {
    INode* parent = ToParent(value);
    if (!parent) {
      node->Detach(Now(), TRUE);
      return true;
    }
    // Walks up from the new parent; meeting node means the link would make a cycle. With A above B
    // above C, setting A's parent to C visits C, B, then A, and throws.
    for (INode* p = parent; p; p = p->GetParentNode())
      if (p == node)
        throw ScriptError(L"Runtime error", L"cannot link " + ScriptValue::HostObject(node).ToDisplayString() +
                                                L" to itself or to a node below it");
    parent->AttachChild(node, TRUE);
  } else if (Is(name, L"layer")) {
    // A layer name is created on demand, so assigning an unknown name makes a new layer before the
    // node is added.
    ILayer* layer = ScriptValueLayer(value, true);
    if (!layer || !layer->AddToLayer(node))
      throw ScriptError(L"Runtime error", L"cannot put the node on layer " + value.ToPrintString());
  } else if (Is(name, L"material")) {
    node->SetMtl(ToMaterial(value));
  } else if (Is(name, L"isHidden")) {
    node->Hide(ToBool(value) ? TRUE : FALSE);
  } else if (Is(name, L"isFrozen")) {
    node->Freeze(ToBool(value) ? TRUE : FALSE);
  } else if (Is(name, L"wirecolor")) {
    node->SetWireColor(ToWireColor(value));
  } else if (Is(name, L"objectOffsetPos")) {
    node->SetObjOffsetPos(ToScriptPoint3(value));
  } else if (Is(name, L"skinPos")) {
    SkinPoseOf(node)->SetSkinPos(ToScriptPoint3(value));
  } else {
    SetNodeSwitchProperty(node, name, value);
  }
  return true;
}

void InstallNodeScripting() {
  RegisterHostObjectProperties(
      [](Animatable* anim, const WStr& name, ScriptValue& out) {
        // Root nodes are sent to the generic path, so they expose only parameters, never node
        // properties.
        if (INode* node = dynamic_cast<INode*>(anim); node && !node->IsRootNode())
          return GetNodeProperty(node, name, out);
        return GetOtherProperty(anim, name, out);
      },
      [](Animatable* anim, const WStr& name, const ScriptValue& value) {
        if (INode* node = dynamic_cast<INode*>(anim); node && !node->IsRootNode())
          return SetNodeProperty(node, name, value);
        return SetOtherProperty(anim, name, value);
      });
  SetScriptPathResolver(ResolvePath);
  SetHostObjectDescriber(DescribeNode);
}

namespace {
// Runs InstallNodeScripting during static initialization, so the hooks are in place before any
// script runs.
[[maybe_unused]] const bool kInstalled = [] {
  InstallNodeScripting();
  return true;
}();
}  // namespace

}  // namespace host::script
