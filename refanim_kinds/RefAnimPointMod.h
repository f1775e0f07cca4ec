// The record of an edit-style modifier (Edit Poly, Edit Mesh and the
// like): its edits are marked as an editable object's are, and a Modified
// record always wraps its modifier with the whole application context
// (reference 1) while the referenced content is out; no context copy.
#pragma once

#include "refanim_kinds/ModifierKeeper.h"
#include "refanim_kinds/RefAnimPointObj.h"

constexpr Class_ID REFANIM_POINTMOD_CLASS_ID(0x10012, 0);
constexpr int REFANIM_POINTMOD_WRAPPER_REF = 1;

class RefAnimPointMod : public RefAnimPointObj {
 public:
  RefAnimPointMod() = default;
  ~RefAnimPointMod() override;

  Class_ID ClassID() override { return REFANIM_POINTMOD_CLASS_ID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The modifier while Modified or LocDep; the wrapper while Modified.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  void ReleaseTempState() override;
  void Override(Animatable* root) override;
  BOOL IsGenericKind() override { return TRUE; }
  WStr GetTypeName() override { return TypeNameOf(46, L"RefAnimPointMod"); }

  ReferenceTarget* GetWrapper() const { return wrapper_; }

 private:
  ReferenceTarget* wrapper_ = nullptr;
  ModifierKeeper keeper_;
};

void* CreateRefAnimPointModObject(BOOL loading);
