#include "refanim_kinds/CATFootPrintsRestore.h"

#include "AnimateMode.h"
#include "INode.h"

CATFootPrintsRestore::CATFootPrintsRestore(const INodeTab& nodes) {
  footprints_.reserve(static_cast<size_t>(nodes.Count()));
  for (INode* node : nodes)
    if (node) footprints_.push_back({OwnerByHandle<INode>(node), node->GetNodeTM(0)});
}

void CATFootPrintsRestore::EndHold() {
  // The footprints are set as keys: animate mode is on for the duration
  // and off again afterwards when it was off.
  const bool wasAnimating = Animating() != FALSE;
  if (!wasAnimating) AnimateOn();
  for (Footprint& footprint : footprints_)
    if (INode* node = footprint.node.Get()) node->SetNodeTM(0, footprint.transform);
  if (!wasAnimating) AnimateOff();
}
