// One part of a CATMotion layer's walk-cycle tree: a named node with
// children (its sub-anims, named by their own names) and one parameter
// block of the settings CAT keeps at that level: the path node (8) and the
// walk mode (24) at the top of the tree, and at each leaf the welded flag
// (9) and the table of the leaf's welded limbs (11). A leaf holds one entry
// in that table; a group of leaves holds none.
//
// References: 0 the block, 1.. the children (null children are kept: CAT
// leaves gaps in the tree). Adding a child is undoable and tells the
// dependents REFMSG_SUBANIM_STRUCTURE_CHANGED. Not copyable: the tree
// belongs to its layer.
#pragma once

#include <vector>

#include "CATInterfaceIds.h"
#include "ReferenceTarget.h"
#include "WStr.h"

class IParamBlock2;
class INode;

enum CATMotionParamID : short {
  catmotion_path_node = 8,
  catmotion_welded = 9,
  catmotion_leaf_limbs = 11,
  catmotion_walk_mode = 24,
};

class HOST_API CATMotionBranch : public ReferenceTarget {
 public:
  enum class Kind { Group, Leaf };
  // Not loading: a block with its defaults; a leaf gets its one limb entry.
  CATMotionBranch(bool loading, const WStr& name = WStr(), Kind kind = Kind::Group);

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_MOTION_BRANCH_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CATMotion Branch"; }
  BOOL CanCopyAnim() override { return FALSE; }

  int NumRefs() override { return 1 + static_cast<int>(children_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return static_cast<int>(children_.size()); }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  const WStr& GetName() const { return name_; }
  // Renames the level (undoable); its parent's sub-anim name follows.
  void SetName(const WStr& name);
  // Appends a child (null: a gap); undoable.
  void AppendChild(CATMotionBranch* child);
  CATMotionBranch* GetChild(int i) { return i >= 0 && i < NumSubs() ? children_[static_cast<size_t>(i)] : nullptr; }
  // The child of this name, or null.
  CATMotionBranch* FindChild(const WStr& name);

  // The walk-cycle tree of a new CATMotion layer: globals with one
  // sub-layer, two empty levels, then one group per limb group with its
  // leaves.
  static CATMotionBranch* MakeLayerTree();

 private:
  void ResizeChildren(size_t n);
  WStr name_;
  IParamBlock2* params_ = nullptr;
  std::vector<CATMotionBranch*> children_;
};

namespace host {
HOST_API void RegisterCATMotionBranchClass();
}  // namespace host
