// An editable mesh object (geometry, Class_ID (9, 0)). This host keeps no
// mesh data: a new one is empty, and that is all tools make of it.
#pragma once

#include "Object.h"

constexpr Class_ID TRIOBJ_CLASS_ID(9, 0);

namespace host {
// Registers the class with the host (once; also done when libhost loads).
HOST_API void RegisterTriObjectClass();
}  // namespace host
