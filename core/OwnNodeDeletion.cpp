#include "core/OwnNodeDeletion.h"

#include <unordered_set>

#include "INode.h"
#include "Interface.h"
#include "core/AnnouncedNodeDeletions.h"

namespace {

// Unpairs every node of the set from a partner that is not in the set.
void UnpairFromOutside(const INodeTab& nodes) {
  // Most deletions hold no paired node: the set of the nodes is made only
  // when one is paired.
  bool paired = false;
  for (INode* node : nodes) paired = paired || (node && (node->GetTarget() || node->GetLookatNode()));
  if (!paired) return;
  const std::unordered_set<INode*> listed(nodes.begin(), nodes.end());
  for (INode* node : nodes) {
    if (!node) continue;
    if (INode* target = node->GetTarget(); target && !listed.count(target)) node->SetTarget(nullptr);
    if (INode* aiming = node->GetLookatNode(); aiming && !listed.count(aiming)) aiming->SetTarget(nullptr);
  }
}

}  // namespace

unsigned int DeleteOwnNodes(INodeTab& nodes, bool keepChildTM, bool redraw) {
  UnpairFromOutside(nodes);
  const NodeDeletionCallScope call;
  return GetCOREInterface()->DeleteNodes(nodes, keepChildTM, redraw, false);
}
