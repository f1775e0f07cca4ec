// Undo record of a change of a Particle Flow record's action tables. It
// carries the added actions' node references too, so undo and redo give
// every added entry its own node back whatever moved in between.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/PFActionTables.h"

class RefAnimPFSource;

class PFActionsRestore : public RestoreObj {
 public:
  // Takes the record's tables as they are now as the undo state.
  explicit PFActionsRestore(RefAnimPFSource* record);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;

 private:
  OwnerByHandle<RefAnimPFSource> record_;
  PFActionTables undo_;
  PFActionTables redo_;
  bool haveRedo_ = false;
};
