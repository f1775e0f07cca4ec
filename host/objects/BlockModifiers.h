// Two modifiers whose user-facing state is one parameter block (reference
// 0, sub-anim "Parameters"):
// - Data Channel (0xE11,0): parameter 2 "operators" is the table of the
//   modifier's operator objects (Data Channel operators, reference
//   targets of their own class); adding or removing one edits the table.
//   The user's delete of an operator keeps it in the table, switched off:
//   the block then names that entry "Deleted" (P_COMPUTED_NAME; a live
//   operator's entry is named "Operator"). The mark is undoable and saved
//   with the operator.
// - Linked XForm (0xC4D33,0): parameter 0 "control" is the node whose
//   transform moves the modifier's selection.
#pragma once

#include "Modifier.h"
#include "ParamBlock2.h"

constexpr Class_ID DATA_CHANNEL_MOD_CLASS_ID(0xE11, 0);
constexpr Class_ID DATA_CHANNEL_OPERATOR_CLASS_ID(0xE12, 0);
constexpr Class_ID LINKED_XFORM_MOD_CLASS_ID(0xC4D33, 0);

enum DataChannelParams : ParamID { dc_operators = 2 };
enum LinkedXFormParams : ParamID { lxf_control = 0 };

namespace host {

// A new operator appended to the modifier's table (undoable as the block's
// table edits are); FALSE for another modifier.
HOST_API BOOL AddDataChannelOperator(Modifier& mod);
// The user's delete of operator index (0-based): the entry stays, named
// "Deleted". FALSE outside the table or for an operator already deleted.
HOST_API BOOL DeleteDataChannelOperator(Modifier& mod, int index);
// Takes entry index (0-based) out of the table; FALSE outside the table.
HOST_API BOOL RemoveDataChannelOperator(Modifier& mod, int index);

void RegisterBlockModifierClasses();

}  // namespace host
