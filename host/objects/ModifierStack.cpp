#include "ModifierStack.h"

#include <algorithm>

#include "Interface.h"
#include "Notify.h"
#include "NotifyCodes.h"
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

void InsertNodeModifier(INode& node, IDerivedObject& level, Modifier& mod, int place, ModContext* mc) {
  StackEditScope stackEdit;
  NotifyModifierEdit edit{&node, &mod, nullptr};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_ADDED, &edit);
  level.AddModifier(&mod, mc, place);
  BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &edit);
  AnnounceStackEdit(node, &level);
}

BOOL DeleteNodeModifier(INode& node, Modifier* mod) {
  int index = -1;
  IDerivedObject* d = FindNodeModifier(node, mod, &index);
  if (!d) return FALSE;
  StackEditScope stackEdit;
  NotifyModifierEdit edit{&node, mod, d->GetModContext(index)};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &edit);
  d->DeleteModifier(index);
  edit.mc = nullptr;
  BroadcastNotification(NOTIFY_POST_MODIFIER_DELETED, &edit);
  AnnounceStackEdit(node, d);
  return TRUE;
}

}  // namespace host
