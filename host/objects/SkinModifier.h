// The Skin modifier: bones (nodes the modifier references, in its bone
// order) and, per application, the weights of each point: the bones
// assigned to it (indices into the bone list) with their weights, kept as
// the application's local data (SkinLocalData), saved and cloned with it.
// Editing a weight is undoable while theHold is holding and tells the
// modifier's dependents REFMSG_CHANGE; the bones are saved as the
// modifier's references.
#pragma once

#include <utility>
#include <vector>

#include "ISkin.h"
#include "Modifier.h"

constexpr Class_ID SKIN_CLASS_ID(0x0095C723, 0x00015666);
constexpr int SKIN_LOCAL_DATA_KIND = 2;

class HOST_API SkinLocalData : public LocalModData, public ISkinContextData {
 public:
  LocalModData* Clone() override { return new SkinLocalData(*this); }
  int SaveKind() const override { return SKIN_LOCAL_DATA_KIND; }
  IOResult Save(ISave* isave) override;
  // Counts beyond what the chunk holds are a load error.
  IOResult Load(ILoad* iload) override;

  int GetNumPoints() override { return static_cast<int>(points.size()); }
  int GetNumAssignedBones(int v) override;
  int GetAssignedBone(int v, int j) override;
  float GetBoneWeight(int v, int j) override;

  // Per point: (bone index, weight) in assignment order.
  std::vector<std::vector<std::pair<int, float>>> points;
};

namespace host {

// Appends node to the bone list; FALSE for another modifier or a bone it
// has already.
HOST_API BOOL SkinAddBone(Modifier& skin, INode* node);
// Gives point (0-based) the weight for bone (an index into the bone list)
// in the application on node: the bone's assignment is updated, or
// appended; FALSE when the node's stack does not hold the modifier or the
// bone is not in the list.
HOST_API BOOL SkinSetWeight(INode& node, Modifier& skin, int point, int bone, float weight);
// The weight of bone at point in the application on node; 0 without one.
HOST_API float SkinGetWeight(INode& node, Modifier& skin, int point, int bone);

void RegisterSkinClasses();

}  // namespace host
