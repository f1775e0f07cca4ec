#include "ModifierStack.h"

#include <algorithm>

#include "Interface.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "RefGraph.h"
#include "SceneEvents.h"

namespace host {

namespace {

IDerivedObject* AsStack(Object* obj) {
  if (!obj || obj->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT));
}

}  // namespace

std::vector<IDerivedObject*> NodeStackLevels(INode& node) {
  std::vector<IDerivedObject*> levels;
  for (IDerivedObject* d = AsStack(node.GetObjOrWSMRef()); d; d = AsStack(d->GetObjRef())) {
    if (std::find(levels.begin(), levels.end(), d) != levels.end()) break;
    levels.push_back(d);
  }
  return levels;
}

IDerivedObject* FindNodeModifier(INode& node, Modifier* mod, int* index) {
  if (!mod) return nullptr;
  for (IDerivedObject* d : NodeStackLevels(node)) {
    int i = d->GetModifierIndex(mod);
    if (i >= 0) {
      if (index) *index = i;
      return d;
    }
  }
  return nullptr;
}

// A handler of the pre notice may delete the node, the modifier or the
// level, or change the stack: they stay in memory until the edit ends, the
// edit is made only on what is still there, and the post notice follows
// the pre notice in any case (plug-ins pair them).
void InsertNodeModifier(INode& node, IDerivedObject& level, Modifier& mod, int place, ModContext* mc) {
  StackEditScope stackEdit;
  PinScope pinNode(&node);
  PinScope pinLevel(&level);
  PinScope pinMod(&mod);
  NotifyModifierEdit edit{&node, &mod, nullptr};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_ADDED, &edit);
  const bool made = NodeStillLinked(node) && RefGraph::IsAlive(&level) && RefGraph::IsAlive(&mod);
  if (made) level.AddModifier(&mod, mc, place);
  BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &edit);
  if (made && NodeStillLinked(node)) AnnounceStackEdit(node, RefGraph::IsAlive(&level) ? &level : nullptr);
}

BOOL DeleteNodeModifier(INode& node, Modifier* mod) {
  int index = -1;
  IDerivedObject* d = FindNodeModifier(node, mod, &index);
  if (!d) return FALSE;
  StackEditScope stackEdit;
  PinScope pinNode(&node);
  PinScope pinMod(mod);
  const AnimHandle level = Animatable::GetHandleByAnim(d);
  NotifyModifierEdit edit{&node, mod, d->GetModContext(index)};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &edit);
  // The modifier's place, found again on the same level.
  d = NodeStillLinked(node) ? dynamic_cast<IDerivedObject*>(Animatable::GetAnimByHandle(level)) : nullptr;
  index = d && RefGraph::IsAlive(mod) ? d->GetModifierIndex(mod) : -1;
  if (index >= 0) d->DeleteModifier(index);
  edit.mc = nullptr;
  BroadcastNotification(NOTIFY_POST_MODIFIER_DELETED, &edit);
  if (index < 0) return FALSE;
  if (NodeStillLinked(node)) AnnounceStackEdit(node, dynamic_cast<Object*>(Animatable::GetAnimByHandle(level)));
  return TRUE;
}

}  // namespace host
