// Which class descriptors have been destroyed. A description (parameter
// block, interface) registered with a descriptor must be destroyed before
// it: one destroyed after it would unregister from an object that no longer
// exists (a plug-in that builds both at namespace scope in different files
// gets that in some link orders). The host reports that and stops.
#pragma once

#include "HostTypes.h"

class ClassDesc;

namespace host {

HOST_API bool IsClassDescDestroyed(const ClassDesc* cd);
// A descriptor given a new registration is alive (its address may be that
// of one destroyed before).
HOST_API void NoteClassDescInUse(const ClassDesc* cd);
// Reports a description that outlived its descriptor and stops the process.
[[noreturn]] HOST_API void DescriptionOutlivedItsClass(const MCHAR* description);

}  // namespace host
