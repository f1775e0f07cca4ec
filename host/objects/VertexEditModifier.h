// The vertex-editing modifiers: Edit Poly (an edit-style modifier whose
// edits live in its local data) and Poly Select (a plain selection
// modifier without parameters, whose soft selection lives in its local
// data). Neither has sub-anims, parameter blocks or references: all the
// user's work is in the applications' local data (VertexEditData), so one
// modifier applied to two objects keeps two sets of edits.
//
// An edit is undoable while theHold is holding and tells the modifier's
// dependents REFMSG_CHANGE with PART_GEOM, as the host's sub-object edits do.
#pragma once

#include "INode.h"
#include "Modifier.h"

constexpr Class_ID EDIT_POLY_MOD_CLASS_ID(0x79AA6E1D, 0x71A075B7);
constexpr Class_ID POLY_SELECT_MOD_CLASS_ID(0x6F3CC2AA, 0x1B8C6BD6);

// Part id of a change of an object's vertex positions.
constexpr PartID PART_GEOM = 2;

namespace host {

// Gives vertex index the value in mod's application on node; FALSE (and
// nothing changes) when node's stack does not hold mod.
HOST_API BOOL SetModifierVertexValue(INode& node, Modifier& mod, int index, const Point3& value);
// The value of vertex index in mod's application on node; FALSE when the
// stack does not hold mod or the vertex has no value there.
HOST_API BOOL GetModifierVertexValue(INode& node, Modifier& mod, int index, Point3& value);

void RegisterVertexEditModifierClasses();

}  // namespace host
