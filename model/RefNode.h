// The record of a referenced scene node. This is the node record's core:
// its stored name, loaded flag and overridden-flag word, the rename rule
// with the reference's name prefix, the reaction to the node's deletion and
// the record lookup. Its property capture, modifier tracking and the
// remaining node overrides build on this class.
#pragma once

#include <cstdint>

#include "INode.h"
#include "model/RefBase.h"

constexpr Class_ID REFNODE_CLASS_ID(0x8663dfa6, 0x3f273884);

// Overridden-flag bits.
constexpr std::uint32_t REFNODE_OBJ_SHARED = 0x1;
constexpr std::uint32_t REFNODE_OVR_NAME = 0x2;
constexpr std::uint32_t REFNODE_NAME_UNPREFIXED = 0x4;
constexpr std::uint32_t REFNODE_OVR_MATERIAL = 0x8;
constexpr std::uint32_t REFNODE_OVR_MODIFIERS = 0x10;
constexpr std::uint32_t REFNODE_FULL_OS = 0x20;
constexpr std::uint32_t REFNODE_OVR_PARENT = 0x40;
constexpr std::uint32_t REFNODE_OVR_CHILDREN = 0x80;
constexpr std::uint32_t REFNODE_OVR_GROUPING = 0x100;
constexpr std::uint32_t REFNODE_OVR_LAYER = 0x200;
constexpr std::uint32_t REFNODE_OVR_OBJECT_OFFSET_TM = 0x400;
constexpr std::uint32_t REFNODE_OVR_SKIN_POSE = 0x800;
constexpr std::uint32_t REFNODE_OVR_WIRE_COLOR = 0x1000;
constexpr std::uint32_t REFNODE_OVR_HIDDEN = 0x2000;
constexpr std::uint32_t REFNODE_OVR_FROZEN = 0x4000;
constexpr std::uint32_t REFNODE_OVR_PROPS_DISPLAY = 0x8000;
constexpr std::uint32_t REFNODE_OVR_PROPS_RENDER = 0x10000;
constexpr std::uint32_t REFNODE_OVR_PROPS_USER = 0x20000;
constexpr std::uint32_t REFNODE_OVR_PROPS_BONE = 0x40000;
constexpr std::uint32_t REFNODE_MODS_LOCKED = 0x80000;
constexpr std::uint32_t REFNODE_OVR_TM_LOCKS = 0x100000;
constexpr std::uint32_t REFNODE_OVR_EXCL_LIST = 0x200000;
constexpr std::uint32_t REFNODE_OVR_OBJ_LOC_DEP = 0x400000;
constexpr std::uint32_t REFNODE_OVR_SELECTION_SETS = 0x800000;
constexpr std::uint32_t REFNODE_OVR_EXCL_LIST_MISC = 0x1000000;

class RefNode : public RefBase {
 public:
  explicit RefNode(BOOL loading = FALSE);
  // A record of node owned by owner: references the node, stores its name
  // and records the RefAnim tree. A failure is raised as "Error Creating
  // RefNode" with the node's description.
  RefNode(INode* node, VantorelHelper* owner);

  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  // A node record always collects, whether its node is there or not.
  void RememberOverrides() override { Collect(); }
  BOOL HasOverrides() override;
  WStr GetTypeName() override;
  WStr GetDescription() override;

  INode* GetNode() { return dynamic_cast<INode*>(Target); }
  // The name of the node in the referenced file, without name prefix.
  WStr GetName() const { return Name; }
  // Stores the name; renames the node (with the owner's prefix) only while
  // the user has not renamed it.
  void SetName(const WStr& name);
  WStr GetOverrideNodeName() const { return OverrideNodeName; }

  BOOL IsOverridden(std::uint32_t mask) const { return (OverriddenFlags & mask) ? TRUE : FALSE; }
  void SetOverridden(std::uint32_t mask, BOOL on, BOOL undoable);
  std::uint32_t GetOverriddenFlags() const { return OverriddenFlags; }
  BOOL IsObjectShared() const { return IsOverridden(REFNODE_OBJ_SHARED); }
  BOOL IsModifiersLocked() const { return IsOverridden(REFNODE_MODS_LOCKED); }
  BOOL IsLayerOverridden() const { return IsOverridden(REFNODE_OVR_LAYER); }
  BOOL IsLoaded() const { return Loaded != 0; }
  void SetLoaded(BOOL on) { Loaded = on ? 1 : 0; }

 protected:
  int Loaded = 0;
  WStr Name;
  std::uint32_t OverriddenFlags = 0;
  WStr OverrideNodeName;
};

// The node record attached to anim, or null.
RefNode* GetRefNodeFromAnim(Animatable* anim);
void* CreateRefNodeObject(BOOL loading);
