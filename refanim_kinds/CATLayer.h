// One animation layer of a CAT rig as the rig record remembers it. The
// path node of a CATMotion layer is a reference of the rig record; the
// record keeps only the pointer here.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry.h"
#include "WStr.h"

class INode;

constexpr std::uint8_t CAT_LAYER_TYPE_ABSOLUTE = 0;
constexpr std::uint8_t CAT_LAYER_TYPE_RELATIVE_LOCAL = 1;
constexpr std::uint8_t CAT_LAYER_TYPE_RELATIVE_WORLD = 2;
constexpr std::uint8_t CAT_LAYER_TYPE_CATMOTION = 3;
// The weight CAT gives a layer it appends.
constexpr float CAT_LAYER_NEW_WEIGHT = 1.0f;

// The names leading from a CATMotion layer's tree down to one leaf.
using CATBranch = std::vector<WStr>;

struct CATLayer {
  WStr name;
  int enabled = 0;
  std::uint8_t type = CAT_LAYER_TYPE_ABSOLUTE;
  Color color;
  int removeDisp = 0;
  int transformNodeOn = 0;
  // Put back only where the record rebuilds the layers: a layer the master
  // has keeps a weight the user gave it through its block's own record.
  float weight = CAT_LAYER_NEW_WEIGHT;
  // CATMotion layers only.
  int numSubLayers = 0;
  std::vector<CATBranch> notWeldedBranches;
  std::uint8_t walkMode = 0;
  INode* pathNode = nullptr;
  int stepMasks = 0;
};
