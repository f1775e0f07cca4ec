// The undo record of one change of a node record's reference slot after its
// tracked animatables and children: the material, the parent, the layer, a
// modifier entry, an exclusion-list light, the location-dependent object or
// a special light object.
// The host's own record of a slot change names the slot by number, and
// these slots are numbered after the record's tracked animatables: a change
// of their count since (a new controller made with undo off) gives the
// number to another slot, and the host's undo then leaves the record as it
// is (or changes a slot that is not the one changed). This record names the
// slot by its kind and its place within that kind, the node record and both
// targets by handle, and acts on whatever number the slot has now; like the
// host's record it acts only on a slot that still holds what the change (or
// its redo) left there, and does nothing once the node record is gone.
#pragma once

#include <cstdint>

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"

class RefNode;

// The kinds of the node record's slots that NodeSlotRestore names.
enum class NodeSlotKind : std::uint8_t {
  kMaterial,
  kParent,
  kLayer,
  kWorldSpaceModifier,
  kObjectSpaceModifier,
  kExclusionLight,
  kLocationDependentObject,
  kSpecialLightObject,
};

class NodeSlotRestore final : public RestoreObj {
 public:
  // place: the slot's place among the slots of its kind; before, after:
  // its target before and after the change (either may be null).
  // relinked: the host's own record relinks the node when this one's undo
  // runs (false for a parent the record changed while its node stayed).
  NodeSlotRestore(RefNode* record, NodeSlotKind kind, int place, Animatable* before, Animatable* after,
                  bool relinked = true);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(NodeSlotRestore)); }

 private:
  void Apply(AnimHandle from, AnimHandle to, bool undo);

  OwnerByHandle<RefNode> record_;
  AnimHandle before_;
  AnimHandle after_;
  int place_;
  NodeSlotKind kind_;
  bool relinked_;
};
