// The undo record that puts a CAT rig's footprint nodes back where they
// were when the record was made, once the hold that holds it ends. Undo
// and redo themselves do nothing: the record only carries the footprints
// through the reload's hold.
#pragma once

#include <vector>

#include "Geometry.h"
#include "Hold.h"
#include "INodeTab.h"

class CATFootPrintsRestore : public RestoreObj {
 public:
  explicit CATFootPrintsRestore(const INodeTab& nodes);
  void Restore(int) override {}
  void Redo() override {}
  int Size() override { return 0; }
  void EndHold() override;

 private:
  INodeTab nodes_;
  std::vector<Matrix3> transforms_;
};
