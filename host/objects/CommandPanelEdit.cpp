#include "CommandPanelEdit.h"

#include "Interface.h"

namespace host {

void SetModifyPanelObject(BaseObject* obj) {
  Interface* ip = GetCOREInterface();
  BaseObject* previous = ip->GetCurEditObject();
  if (previous == obj) return;
  if (previous) {
    // The panel still shows the previous object while its editing ends.
    previous->EndEditParams(nullptr, 0, obj);
    previous->NotifyDependents(FOREVER, PART_ALL, REFMSG_END_EDIT);
  }
  ip->SetCurEditObject(obj);
  if (obj) {
    obj->BeginEditParams(nullptr, 0, previous);
    obj->NotifyDependents(FOREVER, PART_ALL, REFMSG_BEGIN_EDIT);
  }
}

}  // namespace host
