#include "CommandPanel.h"

#include "HostReset.h"
#include "IObjParam.h"
#include "Notify.h"
#include "NotifyCodes.h"

namespace {

struct PanelState {
  BaseObject* object = nullptr;
  INode* node = nullptr;
};

PanelState& Panel() {
  static PanelState s;
  return s;
}

void Leave(BaseObject* next) {
  PanelState& panel = Panel();
  BaseObject* object = panel.object;
  if (!object) return;
  panel.object = nullptr;
  panel.node = nullptr;
  GetCOREInterface()->SetCurEditObject(nullptr);
  object->EndEditParams(GetCOREObjParam(), END_EDIT_REMOVEUI, next);
}

void OnNodeDeleted(void*, NotifyInfo* info) {
  if (info && info->callParam && info->callParam == Panel().node) Leave(nullptr);
}

// The panel's own registration, made again after a test reset dropped it.
// A test reset forgets the object without calling it (the scene it lived
// in is gone by then); clearing the scene leaves it properly (ClearScene).
void Watch() {
  static const bool hooked = (host::AddResetHook([] {
                                Panel() = PanelState();
                                GetCOREInterface()->SetCurEditObject(nullptr);
                              }),
                              true);
  (void)hooked;
  RegisterNotification(&OnNodeDeleted, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
}

}  // namespace

namespace host {

void EditInModifyPanel(INode* node) {
  Object* ref = node ? node->GetObjectRef() : nullptr;
  BaseObject* object = ref ? ref->FindBaseObject() : nullptr;
  Interface* ip = GetCOREInterface();
  ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
  PanelState& panel = Panel();
  if (object == panel.object) return;
  BaseObject* previous = panel.object;
  Leave(object);
  if (!object) return;
  Watch();
  panel.object = object;
  panel.node = node;
  ip->SetCurEditObject(object);
  object->BeginEditParams(GetCOREObjParam(), 0, previous);
}

void EndCommandPanelEdit() { Leave(nullptr); }

BaseObject* CommandPanelObject() { return Panel().object; }

}  // namespace host
