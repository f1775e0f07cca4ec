// The load's record of one layer that merged nodes lie on: the layer, its
// name when the merge brought it, whether the scene had it before, the
// merged nodes on it and the record of its parent layer.
#pragma once

#include "INodeTab.h"
#include "Layer.h"
#include "Tab.h"
#include "WStr.h"

struct MergedLayer {
  ILayer* layer = nullptr;
  WStr name;
  int existedBefore = 0;
  INodeTab nodes;
  MergedLayer* parent = nullptr;
};

using MergedLayerTab = Tab<MergedLayer*>;
