// Parameter-block values in scripts: an object's parameters read and
// written by their internal names (box.length, bend.angle, material.diffuse),
// converted by the parameter's type as the host's script language shows
// them: angles in degrees, percentages 0..100, colours 0..255 a component,
// indices 1-based, points of two and four components and matrices as the
// language's own values. A table parameter reads as an array; an item of
// it is set by assigning to obj.prop[i]. Also the conversions of points and colours shared by the
// scene's built-ins.
#pragma once

#include "ScriptValue.h"

class Animatable;
class IParamBlock2;

namespace host::script {

// The block of anim holding a parameter of that internal name (case
// insensitive), or null; id answers the parameter.
IParamBlock2* FindNamedParam(Animatable* anim, const WStr& name, short& id);
// False when anim has no parameter of that name.
bool GetParamProperty(Animatable* anim, const WStr& name, ScriptValue& out);
// False when anim has no parameter of that name; throws a script error
// (and changes nothing) when the value does not fit the parameter's type.
bool SetParamProperty(Animatable* anim, const WStr& name, const ScriptValue& value);

// Sets item index (1-based, as scripts count) of the table parameter of
// that name to value: of anim, or of a node's base object. False when
// there is no such table parameter; a script error (and nothing changed)
// for an index outside the table or a value that does not fit its type.
bool SetParamItem(Animatable* anim, const WStr& name, const ScriptValue& index, const ScriptValue& value);

// A point; throws "Unable to convert" for anything else.
Point3 ToScriptPoint3(const ScriptValue& v);
// A colour (or a point, read as r g b) as the host keeps it (0..1).
Color ToScriptColor(const ScriptValue& v);
ScriptValue FromHostColor(const Color& c);

}  // namespace host::script
