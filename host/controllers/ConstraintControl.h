// The constraints: controllers whose value follows a list of target nodes,
// each with a weight. Four classes share this model:
//
//   position constraint     (0x2019, 0) position   targets' weighted place
//   orientation constraint  (0x2020, 0) rotation   the heaviest target's rotation
//   path constraint         (0x2011, 0) position   the weighted place of its paths
//   look-at constraint      (0x2021, 0) rotation   X axis aimed at the targets' weighted place
//
// The path constraint's targets are the path shapes' nodes; the host does
// not evaluate a shape's curve, so a path stands for its node's place (the
// start of the path, at 0 percent). Each class publishes its target list through a
// function-publishing interface of its own id (ConstraintInterfaceOf): the number of targets,
// a target's node and weight, appending and deleting a target, setting a
// weight. In scripts target indices are 1-based.
//
// References: target i is reference i. There are no sub-anims (the weights
// are not animated). Appending or deleting a target changes the
// controller's structure: the dependents hear
// REFMSG_SUBANIM_STRUCTURE_CHANGED, then REFMSG_CHANGE; a weight change or a
// target's move is REFMSG_CHANGE. Every edit is undoable while theHold is
// holding.
#pragma once

#include <vector>

#include "Control.h"
#include "FunctionPublishing.h"

constexpr Class_ID PATH_CONSTRAINT_CLASS_ID(0x2011, 0);
constexpr Class_ID POSITION_CONSTRAINT_CLASS_ID(0x2019, 0);
constexpr Class_ID ORIENTATION_CONSTRAINT_CLASS_ID(0x2020, 0);
constexpr Class_ID LOOKAT_CONSTRAINT_CLASS_ID(0x2021, 0);

constexpr Interface_ID IID_PATH_CONSTRAINT(0x79D15F78, 0x1F901F8E);
constexpr Interface_ID IID_POSITION_CONSTRAINT(0x32040779, 0x794A1278);
constexpr Interface_ID IID_ORIENTATION_CONSTRAINT(0x71E2231B, 0x72522AB2);
constexpr Interface_ID IID_LOOKAT_CONSTRAINT(0x5DBE7AD8, 0x1D1B488B);

namespace ConstraintFn {
enum : FunctionID {
  GetNumTargets = 0,
  GetNode = 1,
  GetWeight = 2,
  SetWeight = 3,
  AppendTarget = 4,
  DeleteTarget = 5,
};
}

class HOST_API IConstraintTargets : public FPMixinInterface {
 public:
  virtual int GetNumTargets() = 0;
  virtual INode* GetNode(int index) = 0;
  // 0 for an index outside the list.
  virtual float GetWeight(int index) = 0;
  // FALSE for an index outside the list.
  virtual BOOL SetWeight(int index, float weight) = 0;
  // FALSE for a null node or one already in the list.
  virtual BOOL AppendTarget(INode* node, float weight) = 0;
  virtual BOOL DeleteTarget(int index) = 0;

  // Function ids of ConstraintFn; script indices are 1-based; a missing
  // argument throws the host exception.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class HOST_API ConstraintControl : public Control, public IConstraintTargets {
 public:
  // cid is one of the four classes above.
  explicit ConstraintControl(Class_ID cid);

  SClass_ID SuperClassID() override;
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool localized = true) const override;
  using Control::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;

  // Position classes: Point3 (ABSOLUTE) or a Matrix3 whose place becomes
  // the value (RELATIVE). Rotation classes: Quat (ABSOLUTE) or a Matrix3
  // whose rotation part becomes the value (RELATIVE). Without targets the
  // value is the origin or no rotation.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // A constraint's value cannot be set: its targets decide it.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override {}

  int NumRefs() override { return static_cast<int>(targets_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The weights; the nodes are the references.
  IOResult Save(ISave* isave) override;
  // More targets than kMaxTargets: IO_ERROR.
  IOResult Load(ILoad* iload) override;

  // ---- IConstraintTargets ----
  FPInterfaceDesc* GetDesc() override { return TargetsInterfaceDesc(cid_); }
  Interface_ID GetID() override;
  // The target-list interface's description of a constraint class built
  // here; null for other classes.
  static FPInterfaceDesc* TargetsInterfaceDesc(const Class_ID& cid);
  int GetNumTargets() override { return static_cast<int>(targets_.size()); }
  INode* GetNode(int index) override;
  float GetWeight(int index) override;
  BOOL SetWeight(int index, float weight) override;
  BOOL AppendTarget(INode* node, float weight) override;
  BOOL DeleteTarget(int index) override;

  static constexpr int kMaxTargets = 4096;

 private:
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(targets_.size()); }
  bool IsRotation() const;
  Point3 WeightedPlace(TimeValue t);
  void NotifyStructure();

  Class_ID cid_;
  std::vector<INode*> targets_;
  std::vector<float> weights_;
};

// The interface id of a constraint class; a null id for other classes.
HOST_API Interface_ID ConstraintInterfaceOf(const Class_ID& cid);

namespace host {
// Registers the two classes (once; also done when the host library loads).
HOST_API void RegisterConstraintClasses();
}  // namespace host
