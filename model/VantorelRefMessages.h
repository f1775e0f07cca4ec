// The plug-in's own reference messages: sent from referenced nodes and
// materials to their records (the engine turns host notifications that carry
// no reference message into these), and two record queries. Every record
// answers REF_STOP, so none of them travels past a record.
#pragma once

#include "RefMessages.h"

constexpr RefMessage REFMSG_VT_MTL_UNIQUE_NAME = 0x8663DF11;
constexpr RefMessage REFMSG_VT_NODE_LINKED = 0x8663DF12;
constexpr RefMessage REFMSG_VT_CHILD_LINKED = 0x8663DF13;
constexpr RefMessage REFMSG_VT_GROUP_CHANGED = 0x8663DF14;
constexpr RefMessage REFMSG_VT_LAYER_CHANGED = 0x8663DF15;
constexpr RefMessage REFMSG_VT_DISPLAY_PROPS_CHANGED = 0x8663DF16;
constexpr RefMessage REFMSG_VT_RENDER_PROPS_CHANGED = 0x8663DF17;
constexpr RefMessage REFMSG_VT_USER_PROPS_CHANGED = 0x8663DF18;
constexpr RefMessage REFMSG_VT_BONE_PROPS_CHANGED = 0x8663DF19;
// From a node record that re-attached its children; not propagated.
constexpr RefMessage REFMSG_VT_CHILDREN_ATTACHED = 0x8663DF21;
constexpr RefMessage REFMSG_VT_NODE_TRANSFERRED = 0x8663DF22;
constexpr RefMessage REFMSG_VT_NODE_ADOPTED = 0x8663DF23;
// Relayed for host notifications 213 and 214, with the code as part id.
constexpr RefMessage REFMSG_VT_SUBANIM_STRUCTURE_CHANGED = 0x8663DF24;
// A query: the receiving record writes its item into the ReferenceTarget*
// that the part id points at.
constexpr RefMessage REFMSG_VT_GET_TARGET = 0x8663DFA8;
constexpr RefMessage REFMSG_VT_NOTICE = 0x8663DFA9;
// A node record's node was deleted while a reference loads.
constexpr RefMessage REFMSG_VT_NODE_DELETED_ON_LOAD = REFMSG_VT_NOTICE;

// Part ids of a relayed structure change.
constexpr PartID VT_PART_STRUCTURE_CHANGING = 214;
// A structure message with this part id is not the user's.
constexpr PartID VT_PART_IGNORE_STRUCTURE = 0x20000000;
