// Reference messages: what a target tells its dependents through
// NotifyDependents, and what a dependent answers. A message is any 32-bit
// code and travels unchanged, so plug-ins define their own codes above
// REFMSG_USER; a part id is pointer-sized and may carry a pointer (a query
// message hands the receivers a pointer to the variable they fill in).
#pragma once

#include "HostTypes.h"

// Answers of NotifyRefChanged. REF_STOP ends the message's travel along
// this branch: the receiver's own dependents do not hear it from there.
constexpr RefResult REF_FAIL = 0;
constexpr RefResult REF_SUCCEED = 1;
constexpr RefResult REF_DONTCARE = 2;
constexpr RefResult REF_STOP = 3;
constexpr RefResult REF_INVALID = 4;

// Superclass filter of NotifyDependents: every dependent hears the message.
constexpr SClass_ID NOTIFY_ALL = 0xfffffff0;

// Part ids of change messages.
constexpr PartID PART_ALL = 0x800037FF;
constexpr PartID PART_TM = 0x1000;

// The host's message codes.
// The target is being deleted; the dependent's slot holding it is cleared
// (SetReference(i, nullptr)) right after this message.
constexpr RefMessage REFMSG_TARGET_DELETED = 0x20;
// Something of the target changed (part id says what).
constexpr RefMessage REFMSG_CHANGE = 0x50;
// A node's or another item's name changed (also a modifier's name).
constexpr RefMessage REFMSG_NODE_NAMECHANGE = 0xF7;  // 247
// A node's object reference or modifier stack changed (sent by the node).
constexpr RefMessage REFMSG_OBREF_CHANGE = 0xF9;  // 249
// A controller was assigned to a sub-anim of the sender.
constexpr RefMessage REFMSG_CONTROLREF_CHANGE = 0xFA;  // 250
// A maker dropped / added a reference to the sender. The reference system
// does not send these (a slot change is silent, so that filling the slots
// of many makers that share a target stays linear); a class may.
constexpr RefMessage REFMSG_REF_DELETED = 0xFD;  // 253
constexpr RefMessage REFMSG_REF_ADDED = 0xFE;    // 254
// The sender's sub-anims (count, order or kind) changed.
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x102;  // 258
// Node property messages.
constexpr RefMessage REFMSG_NODE_WIRECOLOR_CHANGED = 0x210;  // 528
// Query: the node writes its handle into the ULONG the part id points at.
constexpr RefMessage REFMSG_GET_NODE_HANDLE = 0x220;  // 544
constexpr RefMessage REFMSG_NODE_MATERIAL_CHANGED = 0x235;  // 565
constexpr RefMessage REFMSG_NODE_RENDERING_PROP_CHANGED = 0x238;  // 568
constexpr RefMessage REFMSG_NODE_GI_PROP_CHANGED = 0x240;  // 576
// Display properties; part id bit 1 hidden, bit 2 frozen, 0 the others.
constexpr RefMessage REFMSG_NODE_DISPLAY_PROP_CHANGED = 0x241;  // 577
// The node is about to be deleted (sent to the node's dependents).
constexpr RefMessage REFMSG_NODE_PRE_DELETE = 0x255;  // 597
// A custom attribute of the sender changed.
constexpr RefMessage REFMSG_CUSTATTRIB_CHANGED = 0x271;  // 625
// An enable state of the sender was switched; part id 0 off, 1 on.
constexpr RefMessage REFMSG_ENABLE_STATE_CHANGED = 0x283;  // 643
// A modifier's name changed (sent by the modifier).
constexpr RefMessage REFMSG_MODIFIER_NAME_CHANGED = 0x285;  // 645
// Plug-in message codes start here.
constexpr RefMessage REFMSG_USER = 0x10000;
// The extra change message of reaction controllers.
constexpr RefMessage REFMSG_REACTION_CHANGE = 0x23000;

// Switches reference messages off and on for the whole host. The calls
// nest: nothing is delivered until every DisableRefMsgs has been matched.
HOST_API void DisableRefMsgs();
HOST_API void EnableRefMsgs();
HOST_API BOOL RefMsgsEnabled();

// Switches reference messages off for the length of a scope.
class RefMsgsDisabledScope {
 public:
  RefMsgsDisabledScope() { DisableRefMsgs(); }
  ~RefMsgsDisabledScope() { EnableRefMsgs(); }
  RefMsgsDisabledScope(const RefMsgsDisabledScope&) = delete;
  RefMsgsDisabledScope& operator=(const RefMsgsDisabledScope&) = delete;
};

namespace host {
// Back to messages enabled (host reset between tests and scenes).
HOST_API void ResetRefMsgs();
}  // namespace host
