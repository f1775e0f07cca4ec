// The fixed assignment of a node's display, render and bone switches to the
// node record's flag words (listed in RefNodeProperties.cpp), read and
// written in one place so capture, comparison and re-application agree.
#pragma once

#include <cstdint>

#include "INode.h"
#include "RotationValue.h"
#include "model/RefNode.h"

namespace RefNodeSwitches {

// The display switches of the node and its display interface, without
// hidden, frozen and the by-layer switch.
std::uint16_t ReadDisplayFlags(INode* node);
// The node's layer interface, null when it has none.
INodeLayerProperties* LayerPropertiesOf(INode* node);
// ReadDisplayFlags and ReadRender with the node's layer interface read
// already: a capture of both reads it once.
std::uint16_t ReadDisplayFlags(INode* node, INodeLayerProperties* layer);
void ReadRender(INode* node, INodeLayerProperties* layer, std::uint32_t& flags, int ints[5], float floats[9]);
// The writers go to the record's node, read again before each write: a
// write that changes a value is broadcast, and a user's callback may delete
// the node meanwhile.
// Writes the node's own display switches (bits 0x4 .. 0x1000 but 0x400).
void WriteDisplaySwitches(RefNode& record, std::uint16_t flags);
// RenderFlags, RenderInts[0..2] and RenderFloats[0..6]; spare entries 0.
// A node without the global-illumination or layer interface leaves their
// bits and values 0.
void ReadRender(INode* node, std::uint32_t& flags, int ints[5], float floats[9]);
void WriteRender(RefNode& record, std::uint32_t flags, const int ints[5], const float floats[9]);
std::uint8_t ReadBoneFlags(INode* node);
void WriteBoneFlags(RefNode& record, std::uint8_t flags);

RefNodeRotation FromRotationValue(const RotationValue& r);
RotationValue ToRotationValue(const RefNodeRotation& r);
Point3 ToXYZEuler(const RefNodeRotation& r);

}  // namespace RefNodeSwitches
