// The record of a modifier of a referenced node (kind 0x30014, and the base
// of the cloth, linked-transform, Skin and Morpher records). A Modified
// record keeps the user's modifier alive and, after a reload, puts it back
// in place of the file's modifier at the same stack position, with the
// application's context it kept (ModifierKeeper): the wrapper as reference
// 1, or a copy of the context's transform and box saved as chunk 2355.
//
// Location dependence is not this record's to decide: SetFlag ignores a
// call whose mask is exactly LocDep.
#pragma once

#include "refanim/RefAnim.h"
#include "refanim_kinds/ModifierKeeper.h"

constexpr Class_ID REFANIM_MOD_CLASS_ID(0x30014, 0);
constexpr USHORT REFANIM_MOD_CHUNK_CONTEXT = 2355;
constexpr int REFANIM_MOD_WRAPPER_REF = 1;

class RefAnimMod : public RefAnim {
 public:
  RefAnimMod() = default;
  ~RefAnimMod() override;

  Class_ID ClassID() override { return REFANIM_MOD_CLASS_ID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  // Slot 1 takes a derived object only.
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // The modifier while Modified or LocDep; the wrapper while Modified.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base copy, then the remap's clone of the wrapper and a copy of the
  // context copy.
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;
  void SetFlag(BYTE mask, BOOL on, BOOL undoable) override;
  void Collect(Animatable* root) override;
  void ReleaseTempState() override;
  void Override(Animatable* root) override;
  BOOL IsGenericKind() override { return GetKind() == static_cast<int>(REFANIM_MOD_CLASS_ID.PartA()) ? TRUE : FALSE; }
  IOResult LoadChunk(ILoad* iload) override;
  WStr GetTypeName() override;

  ReferenceTarget* GetWrapper() const { return wrapper_; }
  ModContext* GetContextCopy() const { return keeper_.GetContextCopy(); }
  bool IsPostSaveArmed() const { return keeper_.IsArmed(); }

 protected:
  // The keeping collect of this family, for kinds with a collect of their
  // own.
  void KeepModifier(Animatable* root);
  WStr TypeNameOf(int stringId, const MCHAR* fallback);

 private:
  ReferenceTarget* wrapper_ = nullptr;
  ModifierKeeper keeper_;
};

void* CreateRefAnimModObject(BOOL loading);
