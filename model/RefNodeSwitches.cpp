#include "model/RefNodeSwitches.h"

namespace RefNodeSwitches {

namespace {

// DisplayFlags bit of each NodeDisplaySwitch.
constexpr std::uint16_t kDisplayBits[NODE_NUM_DISP_SWITCHES] = {0x4,  0x8,   0x10,  0x20,  0x40,
                                                                0x80, 0x100, 0x200, 0x800, 0x1000};
constexpr std::uint32_t kFirstGIBit = 0x200;
constexpr std::uint32_t kRenderByLayerBit = 1u << 29;
constexpr std::uint32_t kMotionByLayerBit = 1u << 30;
constexpr std::uint32_t kGIByLayerBit = 1u << 31;
// BoneFlags bit of each NodeBoneSwitch; bone on/off is bit 0x1.
constexpr std::uint8_t kBoneOnBit = 0x1;
constexpr std::uint8_t kBoneBits[NODE_NUM_BONE_SWITCHES] = {0x2, 0x4, 0x10};

// A node answers each of its interface ids with that interface (or null):
// the id names the type, so no run-time type search is needed.
INodeGIProperties* GIOf(INode* node) {
  return static_cast<INodeGIProperties*>(node->GetInterface(NODEGIPROPERTIES_INTERFACE));
}
INodeLayerProperties* LayerPropsOf(INode* node) {
  return static_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE));
}
INodeDisplayProperties* DisplayPropsOf(INode* node) {
  return static_cast<INodeDisplayProperties*>(node->GetInterface(NODEDISPLAYPROPERTIES_INTERFACE));
}

// Each write of a value that changes is broadcast, and a handler (a user's
// callback) may delete the node: the record's reference to it is read again
// before each write, and once the node is gone nothing more is written.
template <class Write>
void ToNode(RefNode& record, Write write) {
  if (INode* node = record.GetNode()) write(node);
}

}  // namespace

INodeLayerProperties* LayerPropertiesOf(INode* node) { return LayerPropsOf(node); }

std::uint16_t ReadDisplayFlags(INode* node) { return ReadDisplayFlags(node, LayerPropsOf(node)); }

std::uint16_t ReadDisplayFlags(INode* node, INodeLayerProperties* layer) {
  std::uint16_t flags = 0;
  for (int k = 0; k < NODE_NUM_DISP_SWITCHES; ++k)
    if (node->GetDisplaySwitch(static_cast<NodeDisplaySwitch>(k)))
      flags = static_cast<std::uint16_t>(flags | kDisplayBits[k]);
  if (INodeDisplayProperties* disp = DisplayPropsOf(node))
    if (disp->GetShowLinks()) flags = static_cast<std::uint16_t>(flags | REFNODE_DISP_SHOW_LINKS);
  if (layer && layer->GetDisplayByLayer()) flags = static_cast<std::uint16_t>(flags | REFNODE_DISP_BY_LAYER);
  return flags;
}

void WriteDisplaySwitches(RefNode& record, std::uint16_t flags) {
  // Written in bit order, the display interface's switch between 0x200 and
  // 0x800. A switch that already reads as recorded is left alone: writing
  // it would change nothing, and a reload puts back the display group of
  // every hidden node, where most switches are the file's.
  for (int k = 0; k < NODE_NUM_DISP_SWITCHES; ++k) {
    if (kDisplayBits[k] == 0x800)
      ToNode(record, [&](INode* node) {
        if (INodeDisplayProperties* disp = DisplayPropsOf(node)) {
          const BOOL showLinks = (flags & REFNODE_DISP_SHOW_LINKS) ? TRUE : FALSE;
          if ((disp->GetShowLinks() ? TRUE : FALSE) != showLinks) disp->SetShowLinks(showLinks);
        }
      });
    ToNode(record, [&](INode* node) {
      const auto which = static_cast<NodeDisplaySwitch>(k);
      const BOOL on = (flags & kDisplayBits[k]) ? TRUE : FALSE;
      if ((node->GetDisplaySwitch(which) ? TRUE : FALSE) != on) node->SetDisplaySwitch(which, on);
    });
  }
}

void ReadRender(INode* node, std::uint32_t& flags, int ints[5], float floats[9]) {
  ReadRender(node, LayerPropsOf(node), flags, ints, floats);
}

void ReadRender(INode* node, INodeLayerProperties* layer, std::uint32_t& flags, int ints[5], float floats[9]) {
  flags = 0;
  for (int k = 0; k < 5; ++k) ints[k] = 0;
  for (int k = 0; k < 9; ++k) floats[k] = 0.0f;
  for (int k = 0; k < NODE_NUM_RENDER_SWITCHES; ++k)
    if (node->GetRenderSwitch(static_cast<NodeRenderSwitch>(k), 0)) flags |= 1u << k;
  ints[0] = node->GetRenderInt(NODE_RND_MOTION_BLUR_TYPE);
  ints[1] = node->GetRenderInt(NODE_RND_GBUFFER_ID);
  floats[0] = node->GetVisibility(0);
  floats[1] = node->GetImageBlurMultiplier(0);
  if (INodeGIProperties* gi = GIOf(node)) {
    for (int k = 0; k < NODE_NUM_GI_SWITCHES; ++k)
      if (gi->GetGISwitch(static_cast<NodeGISwitch>(k))) flags |= kFirstGIBit << k;
    ints[2] = gi->GetGIMeshSubdivisions();
    for (int k = 0; k < 5; ++k) floats[2 + k] = gi->GetGIFloat(k);
  }
  if (layer) {
    if (layer->GetRenderByLayer()) flags |= kRenderByLayerBit;
    if (layer->GetMotionByLayer()) flags |= kMotionByLayerBit;
    if (layer->GetGIByLayer()) flags |= kGIByLayerBit;
  }
}

void WriteRender(RefNode& record, std::uint32_t flags, const int ints[5], const float floats[9]) {
  for (int k = 0; k < NODE_NUM_RENDER_SWITCHES; ++k)
    ToNode(record, [&](INode* node) {
      node->SetRenderSwitch(static_cast<NodeRenderSwitch>(k), (flags & (1u << k)) ? TRUE : FALSE, 0);
    });
  for (int k = 0; k < NODE_NUM_GI_SWITCHES; ++k)
    ToNode(record, [&](INode* node) {
      if (INodeGIProperties* gi = GIOf(node))
        gi->SetGISwitch(static_cast<NodeGISwitch>(k), (flags & (kFirstGIBit << k)) ? TRUE : FALSE);
    });
  ToNode(record, [&](INode* node) { node->SetRenderInt(NODE_RND_MOTION_BLUR_TYPE, ints[0]); });
  ToNode(record, [&](INode* node) { node->SetRenderInt(NODE_RND_GBUFFER_ID, ints[1]); });
  ToNode(record, [&](INode* node) {
    if (INodeGIProperties* gi = GIOf(node)) gi->SetGIMeshSubdivisions(static_cast<short>(ints[2]));
  });
  ToNode(record, [&](INode* node) { node->SetVisibility(0, floats[0]); });
  ToNode(record, [&](INode* node) { node->SetImageBlurMultiplier(0, floats[1]); });
  for (int k = 0; k < 5; ++k)
    ToNode(record, [&](INode* node) {
      if (INodeGIProperties* gi = GIOf(node)) gi->SetGIFloat(k, floats[2 + k]);
    });
  // The by-layer switches are not broadcast.
  ToNode(record, [&](INode* node) {
    if (INodeLayerProperties* layer = LayerPropsOf(node)) {
      layer->SetRenderByLayer((flags & kRenderByLayerBit) ? TRUE : FALSE);
      layer->SetMotionByLayer((flags & kMotionByLayerBit) ? TRUE : FALSE);
      layer->SetGIByLayer((flags & kGIByLayerBit) ? TRUE : FALSE);
    }
  });
}

std::uint8_t ReadBoneFlags(INode* node) {
  std::uint8_t flags = node->GetBoneNodeOnOff() ? kBoneOnBit : 0;
  for (int k = 0; k < NODE_NUM_BONE_SWITCHES; ++k)
    if (node->GetBoneSwitch(static_cast<NodeBoneSwitch>(k))) flags = static_cast<std::uint8_t>(flags | kBoneBits[k]);
  return flags;
}

void WriteBoneFlags(RefNode& record, std::uint8_t flags) {
  ToNode(record, [&](INode* node) { node->SetBoneNodeOnOff((flags & kBoneOnBit) ? TRUE : FALSE, 0); });
  for (int k = 0; k < NODE_NUM_BONE_SWITCHES; ++k)
    ToNode(record, [&](INode* node) {
      node->SetBoneSwitch(static_cast<NodeBoneSwitch>(k), (flags & kBoneBits[k]) ? TRUE : FALSE);
    });
}

RefNodeRotation FromRotationValue(const RotationValue& r) {
  RefNodeRotation out;
  for (int k = 0; k < 4; ++k) out.v[k] = r.Values()[k];
  out.code = r.NativeType();
  return out;
}

RotationValue ToRotationValue(const RefNodeRotation& r) {
  if (r.code == RotationValue::kQuat) return RotationValue(Quat{r.v[0], r.v[1], r.v[2], r.v[3]});
  short order = (r.code >= RotationValue::kXYZ && r.code <= RotationValue::kZYX)
                    ? r.code
                    : static_cast<short>(RotationValue::kXYZ);
  return RotationValue(Point3(r.v[0], r.v[1], r.v[2]), order);
}

Point3 ToXYZEuler(const RefNodeRotation& r) {
  if (r.code == RotationValue::kXYZ) return Point3(r.v[0], r.v[1], r.v[2]);
  return ToRotationValue(r).ToXYZEuler();
}

}  // namespace RefNodeSwitches
