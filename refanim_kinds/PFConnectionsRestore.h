// Undo record of a change of a Particle Flow source record's deleted
// connections.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/PFActionTables.h"

class RefAnimPFSource;

class PFConnectionsRestore : public RestoreObj {
 public:
  explicit PFConnectionsRestore(RefAnimPFSource* record);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;

 private:
  OwnerByHandle<RefAnimPFSource> record_;
  DeletedConnections undo_;
  DeletedConnections redo_;
};
