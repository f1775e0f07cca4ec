#include "model/RefModsRestore.h"

#include "model/RefNode.h"

void RefModsRestore::State::Free() {
  FreeRecordTab(ws);
  FreeRecordTab(os);
  FreeRecordTab(deleted);
  FreeRecordTab(renamed);
  FreeRecordTab(toggled);
}

RefModsRestore::RefModsRestore(RefNode* node) : Node(node) { Take(Undo); }

RefModsRestore::~RefModsRestore() {
  Undo.Free();
  RedoState.Free();
}

void RefModsRestore::Take(State& into) {
  Node->CopyWSRefModsTo(into.ws);
  Node->CopyOSRefModsTo(into.os);
  Node->CopyDeletedModsTo(into.deleted);
  Node->CopyRenamedModsTo(into.renamed);
  Node->CopyToggledModsTo(into.toggled);
  into.wsCount = Node->GetWSModCount();
  into.osCount = Node->GetOSModCount();
}

void RefModsRestore::Put(const State& from) {
  // The copies carry the targets; the references follow the lists.
  Node->UnlinkModifierSlots();
  Node->SetWSRefModsFrom(from.ws);
  Node->SetOSRefModsFrom(from.os);
  Node->SetDeletedModsFrom(from.deleted);
  Node->SetRenamedModsFrom(from.renamed);
  Node->SetToggledModsFrom(from.toggled);
  Node->SetModCounts(from.wsCount, from.osCount);
  Node->LinkModifierSlots();
}

void RefModsRestore::Restore(int isUndo) {
  if (isUndo) Take(RedoState);
  Put(Undo);
}

void RefModsRestore::Redo() { Put(RedoState); }

void RefModsRestore::EndHold() { Node->ClearAFlag(MODS_HELD); }

void RefNode::HoldMods() {
  if (!theHold.Holding() || TestAFlag(MODS_HELD)) return;
  theHold.Put(new RefModsRestore(this));
  SetAFlag(MODS_HELD);
}
