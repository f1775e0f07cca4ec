#include "model/RefModsRestore.h"

#include "model/RefNode.h"

void RefModsRestore::State::Free() {
  FreeRecordTab(ws);
  FreeRecordTab(os);
  FreeRecordTab(deleted);
  FreeRecordTab(renamed);
  FreeRecordTab(toggled);
}

namespace {

void TakeHandles(const Tab<RefModifier*>& list, std::vector<AnimHandle>& into) {
  into.assign(static_cast<size_t>(list.Count()), 0);
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] && list[i]->Modifier) into[static_cast<size_t>(i)] = Animatable::GetHandleByAnim(list[i]->Modifier);
}

void ForgetFreed(Tab<RefModifier*>& list, const std::vector<AnimHandle>& handles) {
  for (int i = 0; i < list.Count() && static_cast<size_t>(i) < handles.size(); ++i)
    if (list[i] && list[i]->Modifier &&
        Animatable::GetAnimByHandle(handles[static_cast<size_t>(i)]) != list[i]->Modifier)
      list[i]->Modifier = nullptr;
}

}  // namespace

void RefModsRestore::State::ForgetFreedModifiers() {
  ForgetFreed(ws, wsHandles);
  ForgetFreed(os, osHandles);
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
  TakeHandles(into.ws, into.wsHandles);
  TakeHandles(into.os, into.osHandles);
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
  Undo.ForgetFreedModifiers();
  Put(node, Undo);
  // The hold that put this record is over. A node deleted within it was
  // out of reach when it ended, so its mark is cleared once undo brings it
  // back, or its next edit would put no record.
  node->ClearAFlag(MODS_HELD);
}

void RefModsRestore::Redo() {
  if (RefNode* node = Node.Get()) {
    RedoState.ForgetFreedModifiers();
    Put(node, RedoState);
  }
}

void RefModsRestore::EndHold() {
  if (RefNode* node = Node.Get()) node->ClearAFlag(MODS_HELD);
}

void RefNode::HoldMods() {
  if (!theHold.Holding() || TestAFlag(MODS_HELD)) return;
  theHold.Put(new RefModsRestore(this));
  SetAFlag(MODS_HELD);
}
