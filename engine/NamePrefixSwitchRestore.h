// Undo of a switch of the helper's name prefix. The switch renames the
// reference's nodes, materials and layers outside the undo system (the
// renames are the plug-in's own work, not the user's), so this one record
// stands for all of them: undo and redo give the names the prefix state
// the parameter block's own record gives back, and the setting and the
// names always agree. Without it, an undone switch would leave the names
// as the switch made them, and the next unload would take the layers'
// prefixed names for renames of the user's.
//
// The record keeps the helper by its animatable handle: the helper may be
// gone (deleted for good) by the time the record runs, and then it does
// nothing.
#pragma once

#include "Hold.h"
#include "engine/HelperWatch.h"

class NamePrefixSwitchRestore : public RestoreObj {
 public:
  // The switch from prefix state was to state now, made on helper.
  NamePrefixSwitchRestore(VantorelHelper* helper, BOOL was, BOOL now);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(NamePrefixSwitchRestore)); }
  MSTR Description() override { return MSTR(L"Name Prefix Switch"); }

 private:
  HelperWatch helper_;
  BOOL was_;
  BOOL now_;
};
