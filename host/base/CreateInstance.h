// Making objects of any class the host knows (its own and the plug-ins'),
// by superclass and class id, the way the host's own tools do.
#pragma once

#include "HostTypes.h"

// A new object of the class (its descriptor's Create(FALSE)), or null when
// no class with these ids is registered.
HOST_API void* CreateInstance(SClass_ID superID, Class_ID classID);

namespace host {
// Registers the host's own classes (objects, modifiers, controllers,
// parameter blocks) with the class directory. Runs when the host library
// loads; later calls do nothing.
HOST_API void RegisterStdClasses();
}  // namespace host
