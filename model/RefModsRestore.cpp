#include "model/RefModsRestore.h"

#include <algorithm>
#include <utility>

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

bool SameRecord(const ModDeleted& a, const ModDeleted& b) {
  return a.Name == b.Name && a.Index == b.Index && a.PreviousIndex == b.PreviousIndex &&
         a.FromSharedNode == b.FromSharedNode;
}
bool SameRecord(const ModChangedName& a, const ModChangedName& b) {
  return a.Name == b.Name && a.Index == b.Index && a.NewName == b.NewName && a.PreviousIndex == b.PreviousIndex &&
         a.FromSharedNode == b.FromSharedNode;
}
bool SameRecord(const ModChangedToggles& a, const ModChangedToggles& b) {
  return a.Name == b.Name && a.Index == b.Index && a.Toggles == b.Toggles && a.PreviousIndex == b.PreviousIndex &&
         a.FromSharedNode == b.FromSharedNode;
}
// Records of the same file modifier.
template <class R>
bool SameModifier(const R& a, const R& b) {
  return a.Name == b.Name && a.Index == b.Index;
}

template <class R>
int FindRecord(const Tab<R*>& list, const R& r, bool (*match)(const R&, const R&)) {
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] && match(*list[i], r)) return i;
  return -1;
}

// Carries the edit records made since left onto list: a record now holds
// that left did not replaces list's of the same modifier. Answers whether
// list changed.
template <class R>
bool CarryRecords(Tab<R*>& list, const Tab<R*>& left, const Tab<R*>& now) {
  bool carried = false;
  for (R* r : now) {
    if (!r || FindRecord<R>(left, *r, &SameRecord) >= 0) continue;
    carried = true;
    for (int at = FindRecord<R>(list, *r, &SameModifier<R>); at >= 0; at = FindRecord<R>(list, *r, &SameModifier<R>)) {
      delete list[at];
      list.Delete(at, 1);
    }
    R* copy = r->Copy();
    list.Append(1, &copy);
  }
  return carried;
}

bool Holds(const std::vector<AnimHandle>& handles, AnimHandle h) {
  return std::find(handles.begin(), handles.end(), h) != handles.end();
}

// Every entry a modifier with a handle: a list of one stack level, whose
// entries stand at the stack's own places.
bool PlainList(const Tab<RefModifier*>& list, const std::vector<AnimHandle>& handles) {
  if (static_cast<size_t>(list.Count()) != handles.size()) return false;
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i] || list[i]->IsPlaceholder() || !list[i]->Modifier || !handles[static_cast<size_t>(i)]) return false;
  return true;
}

// The index of h in handles, or -1.
int PlaceOf(const std::vector<AnimHandle>& handles, AnimHandle h) {
  auto it = std::find(handles.begin(), handles.end(), h);
  return it == handles.end() ? -1 : static_cast<int>(it - handles.begin());
}

// Orders list (the lists undo or redo brings back, with handles) as the
// host's stack holds them once its own undo or redo has run, when now (the
// lists as they stand) holds modifiers added outside the undo history:
// modifiers neither before the edit (before) nor at its end (held). The
// host takes the edit's modifiers out wherever they are and puts those it
// brings back at their old places (places), clamped; the others keep the
// order now shows them in. Answers the change of the entry count.
int FollowStack(Tab<RefModifier*>& list, std::vector<AnimHandle>& handles, const Tab<RefModifier*>& now,
                const std::vector<AnimHandle>& nowHandles, const std::vector<AnimHandle>& before,
                const std::vector<AnimHandle>& held, const std::vector<AnimHandle>& places) {
  if (!PlainList(list, handles) || !PlainList(now, nowHandles)) return 0;
  bool outside = false;
  for (AnimHandle h : nowHandles) outside |= !Holds(before, h) && !Holds(held, h);
  if (!outside) return 0;
  Tab<RefModifier*> ordered;
  std::vector<AnimHandle> orderedHandles;
  for (int i = 0; i < now.Count(); ++i) {
    const AnimHandle h = nowHandles[static_cast<size_t>(i)];
    const int at = PlaceOf(handles, h);
    const bool added = !Holds(before, h) && !Holds(held, h);
    if (at < 0 && !added) continue;  // the edit's own modifier, taken out
    RefModifier* e = at >= 0 ? list[at]->Copy() : now[i]->Copy();
    ordered.Append(1, &e);
    orderedHandles.push_back(h);
  }
  // Those now lacks come back at their old places, the highest first.
  std::vector<std::pair<int, int>> back;  // (place, index in list)
  for (int i = 0; i < list.Count(); ++i) {
    const AnimHandle h = handles[static_cast<size_t>(i)];
    if (!Holds(nowHandles, h)) back.emplace_back(std::max(PlaceOf(places, h), 0), i);
  }
  std::sort(back.begin(), back.end());
  for (const auto& [place, i] : back) {
    const int at = std::min(place, ordered.Count());
    RefModifier* e = list[i]->Copy();
    ordered.Insert(at, 1, &e);
    orderedHandles.insert(orderedHandles.begin() + at, handles[static_cast<size_t>(i)]);
  }
  const int change = ordered.Count() - list.Count();
  FreeRecordTab(list);
  list.Append(ordered.Count(), ordered.Addr(0));
  handles = std::move(orderedHandles);
  return change;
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
  Left.Free();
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

void RefModsRestore::PutKeepingLaterEdits(RefNode* node, const State& target, const State& now,
                                          const ListHandles& places) {
  State put;
  CopyRecordTab(target.ws, put.ws);
  CopyRecordTab(target.os, put.os);
  CopyRecordTab(target.deleted, put.deleted);
  CopyRecordTab(target.renamed, put.renamed);
  CopyRecordTab(target.toggled, put.toggled);
  put.wsHandles = target.wsHandles;
  put.osHandles = target.osHandles;
  put.wsCount = target.wsCount;
  put.osCount = target.osCount;
  bool carried = CarryRecords(put.deleted, Left.deleted, now.deleted);
  carried |= CarryRecords(put.renamed, Left.renamed, now.renamed);
  carried |= CarryRecords(put.toggled, Left.toggled, now.toggled);
  // Modifiers added since outside the undo history stay, where the host's
  // stack keeps them.
  const int wsAdded = FollowStack(put.ws, put.wsHandles, now.ws, now.wsHandles, Undo.wsHandles, Held.ws, places.ws);
  const int osAdded = FollowStack(put.os, put.osHandles, now.os, now.osHandles, Undo.osHandles, Held.os, places.os);
  put.wsCount += wsAdded;
  put.osCount += osAdded;
  carried |= wsAdded != 0 || osAdded != 0;
  // A modifier deleted since for good is freed: its entry links nothing
  // and the deletion record carried over stands for it.
  put.ForgetFreedModifiers();
  Put(node, put);
  put.Free();
  Take(node, Left);
  // The later edit was recorded with the stack marked as edited; the
  // mark's own undo record, which ran first, took it back with the undone
  // edit. Without it the next reload would apply none of the lists.
  if (carried) node->SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, FALSE);
}

void RefModsRestore::Restore(int isUndo) {
  RefNode* node = Node.Get();
  if (!node) return;
  if (isUndo) Take(node, RedoState);
  if (isUndo && HasLeft) {
    PutKeepingLaterEdits(node, Undo, RedoState, {Undo.wsHandles, Undo.osHandles});
  } else {
    Undo.ForgetFreedModifiers();
    Put(node, Undo);
  }
  // The hold that put this record is over. A node deleted within it was
  // out of reach when it ended, so its mark is cleared once undo brings it
  // back, or its next edit would put no record.
  node->ClearAFlag(MODS_HELD);
}

void RefModsRestore::Redo() {
  RefNode* node = Node.Get();
  if (!node) return;
  if (HasLeft) {
    State now;
    Take(node, now);
    PutKeepingLaterEdits(node, RedoState, now, Held);
    now.Free();
  } else {
    RedoState.ForgetFreedModifiers();
    Put(node, RedoState);
  }
}

void RefModsRestore::EndHold() {
  RefNode* node = Node.Get();
  if (!node) return;
  node->ClearAFlag(MODS_HELD);
  Take(node, Left);
  if (!HasLeft) Held = {Left.wsHandles, Left.osHandles};
  HasLeft = true;
}

void RefNode::HoldMods() {
  if (!theHold.Holding() || TestAFlag(MODS_HELD)) return;
  theHold.Put(new RefModsRestore(this));
  SetAFlag(MODS_HELD);
}
