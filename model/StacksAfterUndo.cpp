#include "model/StacksAfterUndo.h"

#include <algorithm>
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

bool Shows(const std::vector<Level>& levels, Modifier* mod) {
  for (const Level& level : levels)
    if (std::find(level.begin(), level.end(), mod) != level.end()) return true;
  return false;
}

// The list as the stack holds it: the user's modifiers the stack no longer
// shows left out, each level's entries in the stack's order. False (into
// untouched) when the list differs from the stack in any other way: an
// entry a scene file left empty, a wrapper's, a file modifier gone, a
// modifier the list does not know, another count of levels.
bool FollowLevels(const Tab<RefModifier*>& list, const std::vector<Level>& stack, Tab<RefModifier*>& into) {
  std::vector<std::vector<RefModifier*>> levels(1);
  std::vector<RefModifier*> marks;
  for (RefModifier* e : list) {
    if (e && e->IsPlaceholder()) {
      levels.emplace_back();
      marks.push_back(e);
      continue;
    }
    if (!e || !e->Modifier || !IsStackModifier(e->Modifier)) return false;
    if (!Shows(stack, static_cast<Modifier*>(e->Modifier))) {
      if (!e->IsUserAdded()) return false;
      continue;
    }
    levels.back().push_back(e);
  }
  if (levels.size() != stack.size()) return false;
  Tab<RefModifier*> ordered;
  bool ok = true;
  for (size_t l = 0; l < levels.size() && ok; ++l) {
    if (l > 0) {
      RefModifier* mark = marks[l - 1]->Copy();
      ordered.Append(1, &mark);
    }
    ok = levels[l].size() == stack[l].size();
    for (size_t i = 0; i < stack[l].size() && ok; ++i) {
      auto at = std::find_if(levels[l].begin(), levels[l].end(),
                             [&](const RefModifier* e) { return e->Modifier == stack[l][i]; });
      ok = at != levels[l].end();
      if (!ok) break;
      RefModifier* copy = (*at)->Copy();
      ordered.Append(1, &copy);
    }
  }
  if (!ok) {
    FreeRecordTab(ordered);
    return false;
  }
  for (RefModifier* e : ordered) into.Append(1, &e);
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
  const bool follows =
      FollowLevels(wsNow, ws, wsFollowed) && FollowLevels(osNow, os, osFollowed) &&
      (!SameOrder(wsNow, wsFollowed) || !SameOrder(osNow, osFollowed));
  if (follows) {
    // As the undo record puts lists back: the copies carry the targets,
    // the references follow the lists.
    record->UnlinkModifierSlots();
    record->SetWSRefModsFrom(wsFollowed);
    record->SetOSRefModsFrom(osFollowed);
    record->SetModCounts(CountModifiers(ws), CountModifiers(os));
    record->LinkModifierSlots();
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
