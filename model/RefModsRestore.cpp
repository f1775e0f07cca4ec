#include "model/RefModsRestore.h"

#include "model/RefNode.h"

void RefModsRestore::State::Free() {
  FreeRecordTab(ws);
  FreeRecordTab(os);
  FreeRecordTab(deleted);
  FreeRecordTab(renamed);
  FreeRecordTab(toggled);
}

RefModsRestore::RefModsRestore(RefNode* node) : Node(node) { Take(node, Undo); }

RefModsRestore::~RefModsRestore() {
  Undo.Free();
  RedoState.Free();
}

void RefModsRestore::Take(RefNode* node, State& into) {
  node->CopyWSRefModsTo(into.ws);
  node->CopyOSRefModsTo(into.os);
  node->CopyDeletedModsTo(into.deleted);
  node->CopyRenamedModsTo(into.renamed);
  node->CopyToggledModsTo(into.toggled);
  into.wsCount = node->GetWSModCount();
  into.osCount = node->GetOSModCount();
}

void RefModsRestore::Put(RefNode* node, const State& from) {
  // The copies carry the targets; the references follow the lists.
  node->UnlinkModifierSlots();
  node->SetWSRefModsFrom(from.ws);
  node->SetOSRefModsFrom(from.os);
  node->SetDeletedModsFrom(from.deleted);
  node->SetRenamedModsFrom(from.renamed);
  node->SetToggledModsFrom(from.toggled);
  node->SetModCounts(from.wsCount, from.osCount);
  node->LinkModifierSlots();
}

void RefModsRestore::Restore(int isUndo) {
  RefNode* node = Node.Get();
  if (!node) return;
  if (isUndo) Take(node, RedoState);
  Put(node, Undo);
  // The hold that put this record is over. A node deleted within it was
  // out of reach when it ended, so its mark is cleared once undo brings it
  // back, or its next edit would put no record.
  node->ClearAFlag(MODS_HELD);
}

void RefModsRestore::Redo() {
  if (RefNode* node = Node.Get()) Put(node, RedoState);
}

void RefModsRestore::EndHold() {
  if (RefNode* node = Node.Get()) node->ClearAFlag(MODS_HELD);
}

void RefNode::HoldMods() {
  if (!theHold.Holding() || TestAFlag(MODS_HELD)) return;
  theHold.Put(new RefModsRestore(this));
  SetAFlag(MODS_HELD);
}
