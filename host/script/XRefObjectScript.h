// XRef objects in scripts (the `xrefs` global offers the constructor).
#pragma once

#include "ScriptValue.h"

namespace host::script {

// xrefs.addNewXRefObject "file" "item" [name:"N"]: a new node whose object
// is an XRef object of the item (a node's name) of the scene file.
ScriptValue AddNewXRefObjectFn(ScriptCall& call);

}  // namespace host::script
