// Sub-anims in scripts, as the language offers them on every host object:
// `obj.numsubs` (its sub-anim count) and `obj[i]` (its i-th sub-anim,
// counted from 1; an index past the end is an error). A sub-anim value
// shows "SubAnim:<name>" and answers `.controller` (the sub-anim when it
// is a controller, else undefined) and `.name` (read only). Assigning
// `.controller` hands the controller to the parent's AssignController for
// that sub-anim; a refusal is an error. It reads its parent again on each
// use, so a parent deleted since is an error and a sub-anim replaced since
// is the new one.
#pragma once

#include "ScriptValue.h"

namespace host::script {

ScriptValue SubAnimOf(const ScriptValue& parent, const ScriptValue& index);

}  // namespace host::script
