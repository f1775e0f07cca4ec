// Calls of published functions from scripts. Arguments are converted by
// the function's declared types: an index is 1-based in scripts and passed
// 0-based (tables of indices likewise); a keyword argument the call leaves
// out gets its declared default as it stands (no index conversion). A
// result comes back by its type (an index 1-based again, a void function's
// as ok).
#pragma once

#include "FunctionPublishing.h"
#include "ScriptValue.h"

namespace host::script {

// The member functions take the interface as a script value (see
// ScriptValue::Interface); one whose object is gone raises the deleted
// object error.
// A function value bound to one function of one interface: it keeps the
// interface value, so a call after the object was deleted is refused.
ScriptValue BindPublishedFunction(const ScriptValue& iface, FPFunctionDef* fd);
ScriptValue CallPublishedFunction(FPInterface* fpi, FPFunctionDef* fd, ScriptCall& call);
// A function (as a bound value) or a property's value; false when the
// interface has neither of that name.
bool GetPublishedMember(const ScriptValue& iface, const WStr& name, ScriptValue& out);
// False when the interface has no such property; throws for a read-only one.
bool SetPublishedProperty(const ScriptValue& iface, const WStr& name, const ScriptValue& value);

// Converts v for an argument of type; throws a type error it cannot.
void ToFPValue(const ScriptValue& v, int type, FPValue& out, const WStr& what);
ScriptValue FromFPValue(const FPValue& v);
// The value of a script as the runner hands it back: strings, integers,
// floats, booleans, names, objects and interfaces by their types;
// undefined (and arrays, functions) as TYPE_VALUE without payload; ok as
// TYPE_VOID.
void ScriptResultToFPValue(const ScriptValue& v, FPValue& out);

}  // namespace host::script
