#include "model/RecordedParentLoop.h"

#include <unordered_set>
#include <vector>

#include "SuperClassIds.h"
#include "model/RefNode.h"

namespace {

// The record a recorded parent stands for, if any.
RefNode* RecordOf(ReferenceTarget* recorded) {
  if (!recorded) return nullptr;
  if (auto* record = dynamic_cast<RefNode*>(recorded)) return record;
  if (recorded->SuperClassID() == BASENODE_CLASS_ID) return GetRefNodeFromAnim(recorded);
  return nullptr;
}

}  // namespace

void BreakRecordedParentLoop(RefNode* record) {
  if (!record) return;
  std::vector<RefNode*> way;
  std::unordered_set<RefNode*> seen{record};
  bool closes = false;
  for (RefNode* up = RecordOf(record->GetParent()); up; up = RecordOf(up->GetParent())) {
    if (up == record) {
      closes = true;
      break;
    }
    // A loop further up that does not come back here is not this link's.
    if (!seen.insert(up).second) return;
    way.push_back(up);
  }
  if (!closes) return;
  // The scene has no loop: some record on the way names a parent its node
  // does not stand below.
  RefNode* breaker = nullptr;
  for (RefNode* up : way) {
    INode* node = up->GetNode();
    if (node && RecordedParentOf(node->GetParentNode()) != up->GetParent()) {
      breaker = up;
      break;
    }
  }
  if (!breaker) return;
  // The node stays where it is: the undo gives the record its parent back
  // without waiting for a relink of the host's.
  breaker->SetSlotEntry(NodeSlotKind::kParent, 0, RecordedParentOf(breaker->GetNode()->GetParentNode()), FALSE,
                        false);
}
