#include "model/RefModsRestore.h"

#include <algorithm>
#include <utility>

#include "model/RefNode.h"
#include "model/StacksAfterUndo.h"

void RefModsRestore::State::Free() {
  FreeRecordTab(ws);
  FreeRecordTab(os);
  FreeRecordTab(deleted);
  FreeRecordTab(renamed);
  FreeRecordTab(toggled);
}

namespace {

// A placeholder's mark among the handles: the boundary of two derived
// objects of the stack. Handles are issued counting up from 1, so no
// animatable has this one.
constexpr AnimHandle kLevelMark = ~AnimHandle{0};

// The handles of a list's modifiers, entry by entry: 0 for an empty entry
// (or one of no modifier), kLevelMark for a placeholder.
void TakeHandles(const Tab<RefModifier*>& list, std::vector<AnimHandle>& into) {
  into.assign(static_cast<size_t>(list.Count()), 0);
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i] && list[i]->IsPlaceholder())
      into[static_cast<size_t>(i)] = kLevelMark;
    else if (list[i] && list[i]->Modifier)
      into[static_cast<size_t>(i)] = Animatable::GetHandleByAnim(list[i]->Modifier);
  }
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

// Copies into edits the records of held (the lists as the hold ended) that
// before (the lists before it) lacks: the edit's own.
template <class R>
void CopyEditsRecords(const Tab<R*>& held, const Tab<R*>& before, Tab<R*>& edits) {
  for (R* r : held)
    if (r && FindRecord<R>(before, *r, &SameRecord) < 0) {
      R* copy = r->Copy();
      edits.Append(1, &copy);
    }
}

// Copies into aside the records of outside (made outside the undo history)
// of modifiers none of the edit's own records (edits) names.
template <class R>
void CopyRecordsBesidesEdits(const Tab<R*>& outside, const Tab<R*>& edits, Tab<R*>& aside) {
  for (R* r : outside)
    if (r && FindRecord<R>(edits, *r, &SameModifier<R>) < 0) {
      R* copy = r->Copy();
      aside.Append(1, &copy);
    }
}

bool Holds(const std::vector<AnimHandle>& handles, AnimHandle h) {
  return std::find(handles.begin(), handles.end(), h) != handles.end();
}

bool IsModifierHandle(AnimHandle h) { return h != 0 && h != kLevelMark; }

// Every entry stands at a place of its level's derived object: a
// modifier's entry with a handle, or an empty entry a scene file left,
// which stands for the file's modifier at its place until the next reload
// binds it again; placeholders part the levels, top first.
bool StandsAtPlaces(const Tab<RefModifier*>& list, const std::vector<AnimHandle>& handles) {
  if (static_cast<size_t>(list.Count()) != handles.size()) return false;
  for (int i = 0; i < list.Count(); ++i) {
    const RefModifier* e = list[i];
    if (!e || e->IsPlaceholder()) continue;
    if (e->State == REFMOD_STATE_FULL_OS || !e->Modifier || !IsModifierHandle(handles[static_cast<size_t>(i)]))
      return false;
  }
  return true;
}

// The entries [begin, end) of each level of a list, top first.
std::vector<std::pair<int, int>> Levels(const std::vector<AnimHandle>& handles) {
  std::vector<std::pair<int, int>> levels;
  int begin = 0;
  for (int i = 0; i <= static_cast<int>(handles.size()); ++i)
    if (i == static_cast<int>(handles.size()) || handles[static_cast<size_t>(i)] == kLevelMark) {
      levels.emplace_back(begin, i);
      begin = i + 1;
    }
  return levels;
}

// The index of h in handles, or -1.
int PlaceOf(const std::vector<AnimHandle>& handles, AnimHandle h) {
  auto it = std::find(handles.begin(), handles.end(), h);
  return it == handles.end() ? -1 : static_cast<int>(it - handles.begin());
}

// The place of h in its level's derived object (the entries before it in
// that level), or -1.
int PlaceInLevel(const std::vector<AnimHandle>& handles, AnimHandle h) {
  const int at = PlaceOf(handles, h);
  if (at < 0) return -1;
  int begin = at;
  while (begin > 0 && handles[static_cast<size_t>(begin - 1)] != kLevelMark) --begin;
  return at - begin;
}

int CountEmpty(const std::vector<AnimHandle>& handles, std::pair<int, int> level) {
  int n = 0;
  for (int i = level.first; i < level.second; ++i) n += handles[static_cast<size_t>(i)] == 0 ? 1 : 0;
  return n;
}

// Orders list (the lists undo or redo brings back, with handles) as the
// host's stack holds them once its own undo or redo has run, when now (the
// lists as they stand) holds modifiers added outside the undo history:
// modifiers neither before the edit (before) nor at its end (held). The
// host takes the edit's modifiers out wherever they are and puts those it
// brings back at their old places (places) in their own derived object,
// clamped; the others keep the level and order now shows them in. A
// modifier now lacks that is no part of the edit (in before and in held
// alike) was taken out outside the history too: the host brings it not
// back. Empty entries keep their places in their level, as the edits pass
// them by. Lists whose levels do not match (the edit made or took a
// derived object) are left as they are. Answers the change of the entry
// count.
int FollowStack(Tab<RefModifier*>& list, std::vector<AnimHandle>& handles, const Tab<RefModifier*>& now,
                const std::vector<AnimHandle>& nowHandles, const std::vector<AnimHandle>& before,
                const std::vector<AnimHandle>& held, const std::vector<AnimHandle>& places) {
  if (!StandsAtPlaces(list, handles) || !StandsAtPlaces(now, nowHandles)) return 0;
  auto addedOutside = [&](AnimHandle h) { return IsModifierHandle(h) && !Holds(before, h) && !Holds(held, h); };
  if (std::none_of(nowHandles.begin(), nowHandles.end(), addedOutside)) return 0;
  const std::vector<std::pair<int, int>> levels = Levels(handles);
  const std::vector<std::pair<int, int>> nowLevels = Levels(nowHandles);
  if (levels.size() != nowLevels.size()) return 0;
  for (size_t l = 0; l < levels.size(); ++l) {
    if (CountEmpty(handles, levels[l]) != CountEmpty(nowHandles, nowLevels[l])) return 0;
    // A modifier of both lists stands in the same level of each.
    for (int i = nowLevels[l].first; i < nowLevels[l].second; ++i) {
      const AnimHandle h = nowHandles[static_cast<size_t>(i)];
      const int at = IsModifierHandle(h) ? PlaceOf(handles, h) : -1;
      if (at >= 0 && (at < levels[l].first || at >= levels[l].second)) return 0;
    }
  }
  Tab<RefModifier*> ordered;
  std::vector<AnimHandle> orderedHandles;
  for (size_t l = 0; l < levels.size(); ++l) {
    if (l > 0) {
      RefModifier* mark = list[levels[l].first - 1]->Copy();
      ordered.Append(1, &mark);
      orderedHandles.push_back(kLevelMark);
    }
    const int start = ordered.Count();
    for (int i = nowLevels[l].first; i < nowLevels[l].second; ++i) {
      const AnimHandle h = nowHandles[static_cast<size_t>(i)];
      const int at = IsModifierHandle(h) ? PlaceOf(handles, h) : -1;
      if (h != 0 && at < 0 && !addedOutside(h)) continue;  // the edit's own modifier, taken out
      RefModifier* e = h == 0 ? nullptr : at >= 0 ? list[at]->Copy() : now[i]->Copy();
      ordered.Append(1, &e);
      orderedHandles.push_back(h);
    }
    // The edit's modifiers now lacks come back at their old places, the
    // highest first.
    std::vector<std::pair<int, int>> back;  // (place, index in list)
    for (int i = levels[l].first; i < levels[l].second; ++i) {
      const AnimHandle h = handles[static_cast<size_t>(i)];
      if (IsModifierHandle(h) && !Holds(nowHandles, h) && Holds(before, h) != Holds(held, h))
        back.emplace_back(std::max(PlaceInLevel(places, h), 0), i);
    }
    std::sort(back.begin(), back.end());
    for (const auto& [place, i] : back) {
      const int at = start + std::min(place, ordered.Count() - start);
      RefModifier* e = list[i]->Copy();
      ordered.Insert(at, 1, &e);
      orderedHandles.insert(orderedHandles.begin() + at, handles[static_cast<size_t>(i)]);
    }
  }
  const int change = ordered.Count() - list.Count();
  FreeRecordTab(list);
  list.Append(ordered.Count(), ordered.Addr(0));
  handles = std::move(orderedHandles);
  return change;
}

// Puts back into list the entries of the edit's own modifiers (at the
// hold's end, not before it) that left lists since outside the undo
// history: the host's record of the edit still holds such a modifier and
// its redo puts it back into the stack. Each goes where left held it,
// clamped. Answers the change of the entry count.
int KeepEditsOwnModifiers(Tab<RefModifier*>& list, std::vector<AnimHandle>& handles, const Tab<RefModifier*>& left,
                          const std::vector<AnimHandle>& leftHandles, const std::vector<AnimHandle>& before,
                          const std::vector<AnimHandle>& held) {
  int added = 0;
  for (size_t i = 0; i < leftHandles.size() && static_cast<int>(i) < left.Count(); ++i) {
    const AnimHandle h = leftHandles[i];
    if (!IsModifierHandle(h) || Holds(before, h) || !Holds(held, h) || Holds(handles, h)) continue;
    const int at = std::min(static_cast<int>(i), list.Count());
    RefModifier* e = left[static_cast<int>(i)]->Copy();
    list.Insert(at, 1, &e);
    handles.insert(handles.begin() + at, h);
    ++added;
  }
  return added;
}

}  // namespace

void RefModsRestore::State::ForgetFreedModifiers() {
  ForgetFreed(ws, wsHandles);
  ForgetFreed(os, osHandles);
}

RefModsRestore::RefModsRestore(RefNode* node) : Node(node) { Take(node, Undo); }

RefModsRestore::~RefModsRestore() {
  FreeRecordTab(HeldRenamed);
  FreeRecordTab(HeldDeleted);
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

bool RefModsRestore::EditRenames(const ModChangedName& r) const {
  return FindRecord<ModChangedName>(HeldRenamed, r, &SameModifier<ModChangedName>) >= 0;
}

void RefModsRestore::DropEditsRenames(Tab<ModChangedName*>& renamed) const {
  for (int i = renamed.Count() - 1; i >= 0; --i) {
    ModChangedName* r = renamed[i];
    if (!r || !EditRenames(*r) || FindRecord<ModChangedName>(Left.renamed, *r, &SameRecord) >= 0) continue;
    delete r;
    renamed.Delete(i, 1);
  }
}

void RefModsRestore::PutKeepingLaterEdits(RefNode* node, const State& target, const State& now,
                                          const Tab<ModChangedName*>& renamedOutside, const ListHandles& places) {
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
  // A deletion made outside the undo history is taken back by neither
  // direction: the state the other one puts keeps it too, or the next
  // undo or redo, which tells later edits by what this one leaves, would
  // take it back with the edit.
  // Not one of a modifier the edit deleted: the host's record of the
  // deletion holds it, and its undo puts it back into the stack.
  Tab<ModDeleted*> deletedAside;
  CopyRecordsBesidesEdits(now.deleted, HeldDeleted, deletedAside);
  for (State* kept : {&Undo, &RedoState})
    if (kept != &now) CarryRecords(kept->deleted, Left.deleted, deletedAside);
  FreeRecordTab(deletedAside);
  // So is a rename made outside the history of a modifier the edit did not
  // rename: the host's undo and redo leave its name as it stands. One the
  // edit renamed takes the name the host's undo or redo gives it.
  Tab<ModChangedName*> renamedAside;
  CopyRecordsBesidesEdits(renamedOutside, HeldRenamed, renamedAside);
  for (State* kept : {&Undo, &RedoState})
    if (kept != &now) CarryRecords(kept->renamed, Left.renamed, renamedAside);
  FreeRecordTab(renamedAside);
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
  // edit, at this undo and at every later one. Without it the next reload
  // would apply none of the lists.
  KeptOutsideEdits = KeptOutsideEdits || carried;
  if (KeptOutsideEdits) node->SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, FALSE);
}

void RefModsRestore::Restore(int isUndo) {
  RefNode* node = Node.Get();
  if (!node) return;
  if (isUndo) {
    Take(node, RedoState);
    if (HasLeft) {
      RedoState.wsCount += KeepEditsOwnModifiers(RedoState.ws, RedoState.wsHandles, Left.ws, Left.wsHandles,
                                                 Undo.wsHandles, Held.ws);
      RedoState.osCount += KeepEditsOwnModifiers(RedoState.os, RedoState.osHandles, Left.os, Left.osHandles,
                                                 Undo.osHandles, Held.os);
    }
    // The host's records of the edit, put before this one, run after it:
    // the lists follow the stack they leave once the undo has ended.
    NoteStackBroughtBack(node);
  }
  if (isUndo && HasLeft) {
    // The host's undo gives a modifier the edit renamed the name it had
    // before the edit, whatever it was named outside the history since:
    // only the other modifiers' renames made since are carried over.
    DropEditsRenames(RedoState.renamed);
    PutKeepingLaterEdits(node, Undo, RedoState, RedoState.renamed, {Undo.wsHandles, Undo.osHandles});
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
  // The host's records put after this one run after it.
  NoteStackBroughtBack(node);
  if (HasLeft) {
    State now;
    Take(node, now);
    Tab<ModChangedName*> renamedOutside;
    CopyRecordTab(now.renamed, renamedOutside);
    // The host's redo names the modifiers the edit renamed as the edit
    // left them, whatever was made of the names outside the history since
    // the hold ended (before the undo, or after it from a callback).
    CarryRecords(now.renamed, Left.renamed, HeldRenamed);
    PutKeepingLaterEdits(node, RedoState, now, renamedOutside, Held);
    FreeRecordTab(renamedOutside);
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
  if (!HasLeft) {
    Held = {Left.wsHandles, Left.osHandles};
    // Taken now: the undo state's lists take the edits made outside the
    // history later on.
    CopyEditsRecords(Left.renamed, Undo.renamed, HeldRenamed);
    CopyEditsRecords(Left.deleted, Undo.deleted, HeldDeleted);
  }
  HasLeft = true;
}

void RefNode::HoldMods() {
  if (!theHold.Holding() || TestAFlag(MODS_HELD)) return;
  theHold.Put(new RefModsRestore(this));
  SetAFlag(MODS_HELD);
}
