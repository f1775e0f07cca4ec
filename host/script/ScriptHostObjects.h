// Host objects in scripts: how a script value that holds an animatable is
// shown, converted to the reference-target and node arguments of published
// functions, and how its published (mixin) interfaces are found: through
// the interface descriptions bound to the object's class, each asked of
// the object with GetInterface(Interface_ID).
#pragma once

#include <functional>

#include "WStr.h"

class Animatable;
class ReferenceTarget;
class INode;
class FPInterface;

namespace host::script {

WStr DescribeHostObject(Animatable* anim);
// Null when the object is not of that kind.
ReferenceTarget* ToReferenceTarget(Animatable* anim);
INode* ToNode(Animatable* anim);
Animatable* FromReferenceTarget(ReferenceTarget* target);
Animatable* FromNode(INode* node);
// The error of a script that uses a value whose object has been deleted.
[[noreturn]] void ThrowDeletedObject();
// Offers each published interface the object answers until visit answers true.
void ForEachObjectInterface(Animatable* anim, const std::function<bool(FPInterface*)>& visit);

}  // namespace host::script
