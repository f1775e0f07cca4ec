// The Skin modifier's interface (GetInterface(I_SKIN) on the modifier):
// its bones, and per node the context data of the application on that
// node: the points, and for each point the bones assigned to it with their
// weights.
#pragma once

#include "INode.h"

constexpr ULONG I_SKIN = 0x00010000;

class ISkinContextData {
 public:
  virtual ~ISkinContextData() = default;
  virtual int GetNumPoints() = 0;
  virtual int GetNumAssignedBones(int vertexIdx) = 0;
  // The index into the modifier's bone list; -1 outside the point's list.
  virtual int GetAssignedBone(int vertexIdx, int boneIdx) = 0;
  virtual float GetBoneWeight(int vertexIdx, int boneIdx) = 0;
};

class ISkin {
 public:
  virtual ~ISkin() = default;
  virtual int GetNumBones() = 0;
  virtual INode* GetBone(int idx) = 0;
  // Null when the node's stack does not apply the modifier or the
  // application has no skin data yet.
  virtual ISkinContextData* GetContextInterface(INode* node) = 0;
};
