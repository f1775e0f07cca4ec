// The host's scene notifications beyond the file and system ones of
// Notify.h: node edits, deletion, layers, named selection sets, modifier
// stack edits and sub-anim structure changes, each with the call parameter
// the host passes. A call parameter lives only for the broadcast; handlers
// copy what they keep. Codes around merges (103, 104, 267) are in
// SceneFile.h.
#pragma once

#include "INodeTab.h"
#include "Notify.h"

class INode;
class ILayer;
class Animatable;
class Modifier;
class ModContext;

// A node was linked to another parent (AttachChild, Detach, or its parent
// was deleted). Call parameter: the node (INode*).
constexpr int NOTIFY_NODE_LINKED = 59;
// A node was unfrozen. Call parameter: the node (INode*).
constexpr int NOTIFY_NODE_UNFREEZE = 64;
// A node joined the scene (created, or brought back by undo is not
// announced). Call parameter: the node (INode*).
constexpr int NOTIFY_SCENE_ADDED_NODE = 67;
// A node is about to be deleted; it is still in the scene with its
// references. Handlers may create nodes and move references away from it.
// Call parameter: the node (INode*).
constexpr int NOTIFY_SCENE_PRE_DELETED_NODE = 68;
// A node was taken out of the scene; it still exists until the broadcast
// returns. Call parameter: the node (INode*).
constexpr int NOTIFY_SCENE_POST_DELETED_NODE = 69;

// Around the host's own modifier-stack edits: 113/114 around adding a
// modifier, 115/116 around deleting one. Call parameter: NotifyModifierEdit*.
constexpr int NOTIFY_PRE_MODIFIER_ADDED = 113;
constexpr int NOTIFY_POST_MODIFIER_ADDED = 114;
constexpr int NOTIFY_PRE_MODIFIER_DELETED = 115;
constexpr int NOTIFY_POST_MODIFIER_DELETED = 116;
struct NotifyModifierEdit {
  INode* node;  // the node whose stack changes (null for an object without node)
  Modifier* mod;
  ModContext* mc;
};

// Nodes were cloned (CloneNodes), once the copies are in the scene and have
// been announced one by one. Call parameter: NodesCloned*.
constexpr int NOTIFY_POST_NODES_CLONED = 135;
struct NodesCloned {
  INodeTab* sourceNodes;  // the nodes copied, hierarchies expanded
  INodeTab* clonedNodes;  // their copies, in the same order
  int cloneType;          // NODE_COPY, NODE_INSTANCE or NODE_REFERENCE
};

// Property groups of nodes changed. Call parameter: INodeTab* of the nodes.
constexpr int NOTIFY_NODE_BONE_PROPERTIES_CHANGED = 130;
constexpr int NOTIFY_NODE_USER_PROPERTIES_CHANGED = 132;
constexpr int NOTIFY_NODE_RENDER_PROPERTIES_CHANGED = 197;
constexpr int NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED = 199;

// A layer is about to be deleted (it holds no nodes then). Call parameter:
// the layer (ILayer*).
constexpr int NOTIFY_LAYER_PRE_DELETE = 149;
// A node moved to another layer. Call parameter: NodeLayerChange*.
constexpr int NOTIFY_NODE_LAYER_CHANGED = 150;
struct NodeLayerChange {
  INode* node;
  ILayer* oldLayer;  // null when the node had none
  // The index of the new layer in the layer manager, -1 when the layer is
  // not one of the scene's.
  short newLayerIndex;
};

// A node's name was set (also when the new name equals the old one). Call
// parameter: NodeNameChange*.
constexpr int NOTIFY_NODE_NAME_SET = 153;
struct NodeNameChange {
  const MCHAR* oldName;
  const MCHAR* newName;
  INode* node;
};

// The scene's named selection sets: a set was created, deleted, or changed
// (renamed or its nodes replaced). Call parameter: NamedSelSetChange*.
constexpr int NOTIFY_NAMED_SEL_SET_CREATED = 184;
constexpr int NOTIFY_NAMED_SEL_SET_DELETED = 185;
constexpr int NOTIFY_NAMED_SEL_SET_CHANGED = 188;
struct NamedSelSetChange {
  int index;            // the set's index (before the deletion for 185)
  const MCHAR* name;    // its name (the new name after a rename)
  const MCHAR* oldName; // the name before a rename, else the name
};

// An animatable's sub-anims changed: 213 once the edit is complete, 214
// while a larger edit is still under way (listeners re-read later). Call
// parameter: SubAnimStructureChange*.
constexpr int NOTIFY_SUBANIM_STRUCTURE_CHANGED = 213;
constexpr int NOTIFY_SUBANIM_STRUCTURE_CHANGING = 214;
struct SubAnimStructureChange {
  Animatable* anim;
  int subAnim;  // the sub-anim concerned, -1 for several
};
