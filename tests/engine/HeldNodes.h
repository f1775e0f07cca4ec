// What a reference owns and what it holds, for the tests that copy
// references: its nodes, and every node that what they are made of (their
// objects and transform controllers, down through their references) points
// at: the actions of a particle event, the events of a source, the helpers
// a rig's limbs made, a constraint's targets.
#pragma once

#include <set>
#include <vector>

#include "INode.h"
#include "INodeTab.h"
#include "engine/VantorelHelper.h"

namespace heldnodes {

using NodeSet = std::set<INode*>;

inline NodeSet Owned(VantorelHelper* helper) {
  NodeSet nodes;
  if (INodeTab* list = helper->GetNodes()) {
    for (INode* node : *list) nodes.insert(node);
    delete list;
  }
  return nodes;
}

inline void Reach(ReferenceMaker* maker, std::set<ReferenceMaker*>& seen, NodeSet& nodes) {
  if (!maker || !seen.insert(maker).second) return;
  for (int i = 0; i < maker->NumRefs(); ++i) {
    ReferenceTarget* target = maker->GetReference(i);
    if (auto* node = dynamic_cast<INode*>(target))
      nodes.insert(node);
    else
      Reach(target, seen, nodes);
  }
}

// A reference's nodes and every node they lead to.
inline NodeSet Held(VantorelHelper* helper) {
  NodeSet held = Owned(helper);
  std::set<ReferenceMaker*> seen;
  std::vector<INode*> pending(held.begin(), held.end());
  while (!pending.empty()) {
    INode* node = pending.back();
    pending.pop_back();
    NodeSet reached;
    Reach(node->GetObjectRef(), seen, reached);
    Reach(node->GetTMController(), seen, reached);
    for (INode* next : reached)
      if (held.insert(next).second) pending.push_back(next);
  }
  return held;
}

}  // namespace heldnodes
