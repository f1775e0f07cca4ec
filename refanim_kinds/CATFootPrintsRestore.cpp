#include "refanim_kinds/CATFootPrintsRestore.h"

#include "AnimateMode.h"
#include "INode.h"

CATFootPrintsRestore::CATFootPrintsRestore(const INodeTab& nodes) : nodes_(nodes) {
  for (INode* node : nodes_) transforms_.push_back(node ? node->GetNodeTM(0) : Matrix3());
}

void CATFootPrintsRestore::EndHold() {
  // The footprints are set as keys: animate mode is on for the duration
  // and off again afterwards when it was off.
  const bool wasAnimating = Animating() != FALSE;
  if (!wasAnimating) AnimateOn();
  for (int i = 0; i < nodes_.Count(); ++i)
    if (INode* node = nodes_[i]) node->SetNodeTM(0, transforms_[static_cast<size_t>(i)]);
  if (!wasAnimating) AnimateOff();
}
