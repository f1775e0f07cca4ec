// The undo record that puts a CAT rig's footprint nodes back where they
// were when the record was made, once the hold that holds it ends. Undo
// and redo themselves do nothing: the record only carries the footprints
// through the reload's hold. The nodes are named by handle: a user's
// callback may delete one before the hold ends, and it is passed over.
#pragma once

#include <vector>

#include "Geometry.h"
#include "Hold.h"
#include "INode.h"
#include "INodeTab.h"
#include "core/OwnerByHandle.h"

class CATFootPrintsRestore : public RestoreObj {
 public:
  explicit CATFootPrintsRestore(const INodeTab& nodes);
  void Restore(int) override {}
  void Redo() override {}
  int Size() override { return 0; }
  void EndHold() override;

 private:
  struct Footprint {
    OwnerByHandle<INode> node;
    Matrix3 transform;
  };
  std::vector<Footprint> footprints_;
};
