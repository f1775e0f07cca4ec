/*
 * Exposes a table of node flags and numbers as script properties, each held as a name, a value
 * type and a getter and setter that pass the value as a double. Properties builds the table once,
 * on first use, as a function-local static, and Find searches it in order with SameScriptName.
 * Check refuses a value of the wrong kind; the get path turns the double back into a Bool, Integer
 * or Float script value, and the set path turns the script value into a double for the setter.
 * NodeProperties calls the three public functions after its own fixed names, and each answers
 * false when the name is not in the table.
 */
#include "NodeSwitchProperties.h"

#include <functional>
#include <vector>

#include "ScriptBuiltins.h"

namespace host::script {
namespace {

using K = ScriptValue::Kind;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

// The script kind each entry accepts and returns; all values travel through the get and set
// lambdas as doubles.
enum class Type { kBool, kInt, kFloat };

struct SwitchProperty {
  const wchar_t* name;
  Type type;
  // Booleans travel as 1.0 or 0.0; integers and floats travel as their numeric value.
  std::function<double(INode*)> get;
  std::function<void(INode*, double)> set;
};

template <class I>
I* Iface(INode* node, Interface_ID id) {
  return dynamic_cast<I*>(node->GetInterface(id));
}

// Builds a boolean entry for one render switch, reading and writing through the node's render
// switch calls.
SwitchProperty Render(const wchar_t* name, NodeRenderSwitch which) {
  return {name, Type::kBool, [which](INode* n) { return n->GetRenderSwitch(which, 0) ? 1.0 : 0.0; },
          [which](INode* n, double v) { n->SetRenderSwitch(which, v != 0 ? TRUE : FALSE, 0); }};
}
SwitchProperty Display(const wchar_t* name, NodeDisplaySwitch which) {
  return {name, Type::kBool, [which](INode* n) { return n->GetDisplaySwitch(which) ? 1.0 : 0.0; },
          [which](INode* n, double v) { n->SetDisplaySwitch(which, v != 0 ? TRUE : FALSE); }};
}
// Builds a boolean entry from a pair of member functions on the node's layer-properties interface.
// When the node lacks that interface, the getter reports false and the setter does nothing.
SwitchProperty ByLayer(const wchar_t* name, BOOL (INodeLayerProperties::*get)(),
                       void (INodeLayerProperties::*set)(BOOL)) {
  return {name, Type::kBool,
          [get](INode* n) {
            auto* p = Iface<INodeLayerProperties>(n, NODELAYERPROPERTIES_INTERFACE);
            return p && (p->*get)() ? 1.0 : 0.0;
          },
          [set](INode* n, double v) {
            if (auto* p = Iface<INodeLayerProperties>(n, NODELAYERPROPERTIES_INTERFACE)) (p->*set)(v != 0);
          }};
}

// Names must stay distinct under SameScriptName, since Find returns the first match.
const std::vector<SwitchProperty>& Properties() {
  static const std::vector<SwitchProperty> table = {
      Render(L"renderable", NODE_RND_RENDERABLE),
      Render(L"castShadows", NODE_RND_CAST_SHADOWS),
      Render(L"receiveShadows", NODE_RND_RECEIVE_SHADOWS),
      Render(L"primaryVisibility", NODE_RND_PRIMARY_VISIBILITY),
      Render(L"secondaryVisibility", NODE_RND_SECONDARY_VISIBILITY),
      Render(L"applyAtmospherics", NODE_RND_APPLY_ATMOSPHERICS),
      Render(L"inheritVisibility", NODE_RND_INHERIT_VISIBILITY),
      Render(L"renderOccluded", NODE_RND_RENDER_OCCLUDED),
      Render(L"motionBlurOn", NODE_RND_MOTION_BLUR_ON),
      Display(L"boxMode", NODE_DISP_BOX_MODE),
      Display(L"allEdges", NODE_DISP_ALL_EDGES),
      Display(L"vertexTicks", NODE_DISP_VERTEX_TICKS),
      Display(L"backFaceCull", NODE_DISP_BACKFACE_CULL),
      Display(L"showTrajectory", NODE_DISP_TRAJECTORY),
      Display(L"xray", NODE_DISP_SEE_THROUGH),
      Display(L"ignoreExtents", NODE_DISP_IGNORE_EXTENTS),
      Display(L"showFrozenInGray", NODE_DISP_FROZEN_GRAY),
      Display(L"showVertexColors", NODE_DISP_VERTEX_COLORS),
      Display(L"vertexColorsShaded", NODE_DISP_SHADED_VERT_COLORS),
      {L"showLinks", Type::kBool,
       [](INode* n) {
         // Same fallback as ByLayer: a node without the display-properties interface reads false
         // and ignores writes.
         auto* p = Iface<INodeDisplayProperties>(n, NODEDISPLAYPROPERTIES_INTERFACE);
         return p && p->GetShowLinks() ? 1.0 : 0.0;
       },
       [](INode* n, double v) {
         if (auto* p = Iface<INodeDisplayProperties>(n, NODEDISPLAYPROPERTIES_INTERFACE)) p->SetShowLinks(v != 0);
       }},
      ByLayer(L"displayByLayer", &INodeLayerProperties::GetDisplayByLayer, &INodeLayerProperties::SetDisplayByLayer),
      ByLayer(L"renderByLayer", &INodeLayerProperties::GetRenderByLayer, &INodeLayerProperties::SetRenderByLayer),
      ByLayer(L"motionByLayer", &INodeLayerProperties::GetMotionByLayer, &INodeLayerProperties::SetMotionByLayer),
      {L"boneEnable", Type::kBool, [](INode* n) { return n->GetBoneNodeOnOff() ? 1.0 : 0.0; },
       [](INode* n, double v) { n->SetBoneNodeOnOff(v != 0, 0); }},
      {L"gbufferChannel", Type::kInt,
       [](INode* n) { return static_cast<double>(n->GetRenderInt(NODE_RND_GBUFFER_ID)); },
       [](INode* n, double v) { n->SetRenderInt(NODE_RND_GBUFFER_ID, static_cast<int>(v)); }},
      {L"visibility", Type::kFloat, [](INode* n) { return static_cast<double>(n->GetVisibility(0)); },
       [](INode* n, double v) { n->SetVisibility(0, static_cast<float>(v)); }},
      {L"imageMotionBlurMultiplier", Type::kFloat,
       [](INode* n) { return static_cast<double>(n->GetImageBlurMultiplier(0)); },
       [](INode* n, double v) { n->SetImageBlurMultiplier(0, static_cast<float>(v)); }},
  };
  return table;
}

// Linear search; the table is small and fixed.
const SwitchProperty* Find(const WStr& name) {
  for (const SwitchProperty& p : Properties())
    if (SameScriptName(name, p.name)) return &p;
  return nullptr;
}

void Check(const SwitchProperty& p, const ScriptValue& value) {
  // Integer entries take only the Integer kind, so 2.0 is refused, while Float entries accept any
  // number, integers included.
  if (p.type == Type::kBool && value.kind() != K::Bool) CannotConvert(value, L"Boolean");
  if (p.type == Type::kInt && value.kind() != K::Integer) CannotConvert(value, L"Integer");
  if (p.type == Type::kFloat && !value.IsNumber()) CannotConvert(value, L"Float");
}

}  // namespace

bool CheckNodeSwitchProperty(const WStr& name, const ScriptValue& value) {
  const SwitchProperty* p = Find(name);
  if (!p) return false;
  Check(*p, value);
  return true;
}

bool GetNodeSwitchProperty(INode* node, const WStr& name, ScriptValue& out) {
  const SwitchProperty* p = Find(name);
  if (!p) return false;
  // Integer entries come from ints, so the later cast back to int is exact.
  double v = p->get(node);
  if (p->type == Type::kBool)
    out = ScriptValue::Bool(v != 0);
  else if (p->type == Type::kInt)
    out = ScriptValue::Integer(static_cast<int>(v));
  else
    out = ScriptValue::Float(v);
  return true;
}

bool SetNodeSwitchProperty(INode* node, const WStr& name, const ScriptValue& value) {
  const SwitchProperty* p = Find(name);
  if (!p) return false;
  // Validated before the setter runs, so a refused value leaves the node unchanged.
  Check(*p, value);
  if (p->type == Type::kBool)
    p->set(node, value.AsBool() ? 1.0 : 0.0);
  else if (p->type == Type::kInt)
    p->set(node, value.AsInt());
  else
    p->set(node, value.AsFloat());
  return true;
}

}  // namespace host::script
