#include "model/StacksAfterUndo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "DerivedObject.h"
#include "INode.h"
#include "core/LiveAnim.h"
#include "core/NotedDuringUndo.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"

namespace {

// The records by their nodes' handles: a user's code run by the undo may
// delete a node, and its record with it, before the undo ends.
NotedDuringUndo<INode>& Noted() {
  static NotedDuringUndo<INode> noted;
  return noted;
}

using Level = std::vector<Modifier*>;

// The modifiers of the node's object-space levels, top first; a node
// without a stack shows one empty level, as its lists do.
std::vector<Level> ObjectSpaceLevels(INode* node) {
  std::vector<Level> levels;
  std::vector<IDerivedObject*> seen;
  for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d; d = AsDerivedObject(d->GetObjRef())) {
    if (std::find(seen.begin(), seen.end(), d) != seen.end()) break;  // a damaged, looping chain
    seen.push_back(d);
    Level& level = levels.emplace_back();
    for (int i = 0; i < d->NumModifiers(); ++i) level.push_back(d->GetModifier(i));
  }
  if (levels.empty()) levels.emplace_back();
  return levels;
}

std::vector<Level> WorldSpaceLevels(INode* node) {
  Level level;
  if (IDerivedObject* wd = node->GetWSMDerivedObject())
    for (int i = 0; i < wd->NumModifiers(); ++i) level.push_back(wd->GetModifier(i));
  return {level};
}

int CountModifiers(const std::vector<Level>& levels) {
  int n = 0;
  for (const Level& level : levels) n += static_cast<int>(level.size());
  return n;
}

// The list as the stack holds it, level by level in the stack's order:
// each modifier the stack shows takes the first entry of its level's that
// names it, the user's entries left over (a modifier the stack no longer
// shows, or shows fewer times) are left out, and a modifier the stack
// shows more often than the level's entries name it gets an entry of the
// user's. A script can take the user's modifier out and put the same one
// back outside the undo history: the stack then holds a new application
// of it, which the host's undo of the addition does not take out and
// beside which its redo puts the old application back, while the record's
// undo record, which tells modifiers apart and not their applications,
// takes it out at the undo and holds it once after the redo. Answers
// whether an entry was made (added). An entry whose modifier was deleted
// for good since (the undo record links it to nothing and a deletion
// record stands for it) keeps its place among its level's entries: the
// script may have deleted a file modifier as well as put the user's back.
// False (into untouched) when the list differs from the stack in any
// other way: an entry a scene file left empty, a wrapper's, a file
// modifier gone, another count of levels.
bool FollowLevels(const Tab<RefModifier*>& list, const std::vector<Level>& stack, Tab<RefModifier*>& into,
                  bool& added) {
  std::vector<std::vector<RefModifier*>> levels(1);
  // Per level, the entries of modifiers freed since, by their place among
  // the level's entries.
  std::vector<std::vector<std::pair<size_t, RefModifier*>>> freed(1);
  std::vector<RefModifier*> marks;
  for (RefModifier* e : list) {
    if (e && e->IsPlaceholder()) {
      levels.emplace_back();
      freed.emplace_back();
      marks.push_back(e);
      continue;
    }
    if (e && !e->Modifier) {
      freed.back().emplace_back(levels.back().size() + freed.back().size(), e);
      continue;
    }
    if (!e || !IsStackModifier(e->Modifier)) return false;
    levels.back().push_back(e);
  }
  if (levels.size() != stack.size()) return false;
  Tab<RefModifier*> ordered;
  bool made = false;
  bool ok = true;
  for (size_t l = 0; l < levels.size() && ok; ++l) {
    if (l > 0) {
      RefModifier* mark = marks[l - 1]->Copy();
      ordered.Append(1, &mark);
    }
    std::vector<bool> taken(levels[l].size(), false);
    std::vector<RefModifier*> level;
    for (Modifier* mod : stack[l]) {
      size_t at = 0;
      while (at < levels[l].size() && (taken[at] || levels[l][at]->Modifier != mod)) ++at;
      RefModifier* entry = nullptr;
      if (at < levels[l].size()) {
        taken[at] = true;
        entry = levels[l][at]->Copy();
      } else {
        entry = RefModifier::Create(mod, 0, REFMOD_STATE_USER, nullptr);
        entry->Modifier = mod;
        made = true;
      }
      level.push_back(entry);
    }
    for (const auto& [at, e] : freed[l]) level.insert(level.begin() + std::min(at, level.size()), e->Copy());
    for (RefModifier* e : level) ordered.Append(1, &e);
    for (size_t i = 0; i < levels[l].size() && ok; ++i) ok = taken[i] || levels[l][i]->IsUserAdded();
  }
  if (!ok) {
    FreeRecordTab(ordered);
    return false;
  }
  for (RefModifier* e : ordered) into.Append(1, &e);
  added = added || made;
  return true;
}

// Whether the two lists name the same modifiers (and level marks) in the
// same order.
bool SameOrder(const Tab<RefModifier*>& a, const Tab<RefModifier*>& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (!a[i] || !b[i] || a[i]->IsPlaceholder() != b[i]->IsPlaceholder()) return false;
    if (!a[i]->IsPlaceholder() && a[i]->Modifier != b[i]->Modifier) return false;
  }
  return true;
}

void FollowStack(RefNode* record) {
  INode* node = record->GetNode();
  if (!node || !record->IsLoaded() || record->IsOverridden(REFNODE_FULL_OS) ||
      record->IsOverridden(REFNODE_MODS_LOCKED))
    return;
  const std::vector<Level> ws = WorldSpaceLevels(node);
  const std::vector<Level> os = ObjectSpaceLevels(node);
  Tab<RefModifier*> wsNow, osNow, wsFollowed, osFollowed;
  record->CopyWSRefModsTo(wsNow);
  record->CopyOSRefModsTo(osNow);
  bool added = false;
  const bool followed = FollowLevels(wsNow, ws, wsFollowed, added) && FollowLevels(osNow, os, osFollowed, added);
  const bool follows = followed && (!SameOrder(wsNow, wsFollowed) || !SameOrder(osNow, osFollowed));
  if (followed && !follows) {
    // The lists stand as the stack does, but their counts may still be
    // those of the state the undo record put back, whose modifiers a
    // script deleted for good since: the next change of the stack is told
    // by its count, and a count above it would take the deletion of the
    // last modifier for a stack replaced whole.
    record->SetModCounts(CountModifiers(ws), CountModifiers(os));
  }
  if (follows) {
    // As the undo record puts lists back: the copies carry the targets,
    // the references follow the lists.
    record->UnlinkModifierSlots();
    record->SetWSRefModsFrom(wsFollowed);
    record->SetOSRefModsFrom(osFollowed);
    record->SetModCounts(CountModifiers(ws), CountModifiers(os));
    record->LinkModifierSlots();
    // The undo took the stack's edit mark back with the addition it
    // undid: without it the next reload would apply none of the lists.
    if (added) record->SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, FALSE);
  }
  for (auto* tab : {&wsNow, &osNow, &wsFollowed, &osFollowed}) FreeRecordTab(*tab);
}

}  // namespace

void NoteStackBroughtBack(RefNode* record) {
  if (INode* node = record ? record->GetNode() : nullptr) Noted().Note(node);
}

void ForgetStacksBroughtBack() { Noted().Forget(); }

void FollowStacksBroughtBack() {
  Noted().FollowEach([](INode* node) {
    if (RefNode* record = GetRefNodeFromAnim(node)) FollowStack(record);
  });
}
