// A transform controller that holds one fixed matrix: it stands in for a
// referenced node's transform controller while the real one must not be
// written to a scene file or must not survive an operation. Nothing can
// change its matrix but loading it from a scene file.
#pragma once

#include "Control.h"
#include "RemapDir.h"

constexpr Class_ID EMPTY_CONTROLLER_CLASS_ID(0x8663dfa5, 0x3f273889);

class EmptyController : public Control {
 public:
  explicit EmptyController(const Matrix3& tm) : tm_(tm) {}
  ~EmptyController() override = default;

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return EMPTY_CONTROLLER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;

  int NumSubs() override { return 0; }
  Animatable* SubAnim(int i) override { return nullptr; }
  WStr SubAnimName(int i, bool localized = true) override { return WStr(); }
  BOOL CanCopyAnim() override { return FALSE; }

  int NumRefs() override { return 0; }
  RefTargetHandle GetReference(int i) override { return nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {}

  // One chunk of 52 bytes: the twelve floats (row by row) and the flags word.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override { return new EmptyController(tm_); }

  void Copy(Control* from) override {}
  BOOL IsKeyable() override { return FALSE; }
  BOOL ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP, const Matrix3& tm) override {
    return TRUE;
  }
  // val is a Matrix3. Relative: the stored matrix times the incoming one
  // (the stored matrix acts as a local transform under the incoming parent
  // transform); any other method: the stored matrix. valid is left as is.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override {}

  const Matrix3& GetMatrix() const { return tm_; }

 protected:
  void SetMatrix(const Matrix3& tm) { tm_ = tm; }

 private:
  Matrix3 tm_;
};

// The registry's creator of the class: an identity matrix, which a scene
// file's Load then replaces.
void* CreateEmptyController(BOOL loading);
