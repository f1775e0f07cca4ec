// The modify panel's current object: the object whose parameters the
// command panel shows. Switching it ends the editing of the previous
// object (it tells its dependents REFMSG_END_EDIT) and begins that of the
// new one (REFMSG_BEGIN_EDIT), after the panel's own EndEditParams and
// BeginEditParams calls; Interface::GetCurEditObject answers the new one.
#pragma once

#include "Object.h"

constexpr RefMessage REFMSG_BEGIN_EDIT = 0xF2;  // 242
constexpr RefMessage REFMSG_END_EDIT = 0xF3;    // 243

namespace host {

// Makes obj the modify panel's current object (null: none).
HOST_API void SetModifyPanelObject(BaseObject* obj);

}  // namespace host
