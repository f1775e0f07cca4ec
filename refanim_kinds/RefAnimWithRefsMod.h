// The record of a modifier that has sub-anims or references of its own (a
// modifier with parameters, such as Bend). It watches the modifier's other
// references as a RefAnimWithRefs does, so that a change arriving through
// one of them is not taken for the user's change of the modifier, and keeps
// a Modified modifier with its application's context as RefAnimMod does:
// the wrapper is reference n + 1 (n the number of watched references), the
// context copy is saved as chunk 3355.
#pragma once

#include "refanim_kinds/ModifierKeeper.h"
#include "refanim_kinds/RefAnimWithRefs.h"

constexpr Class_ID REFANIM_WITHREFSMOD_CLASS_ID(0x30015, 0);
constexpr USHORT REFANIM_WITHREFSMOD_CHUNK_CONTEXT = 3355;

class RefAnimWithRefsMod : public RefAnimWithRefs {
 public:
  RefAnimWithRefsMod() = default;
  ~RefAnimWithRefsMod() override;

  Class_ID ClassID() override { return REFANIM_WITHREFSMOD_CLASS_ID; }
  int NumRefs() override { return GetNumWatched() + 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  // A new record with the base copy, the remap's clone of the wrapper and a
  // copy of the context copy; the watched references are not copied.
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetFlag(BYTE mask, BOOL on, BOOL undoable) override;
  void Collect(Animatable* root) override;
  void ReleaseTempState() override;
  void Override(Animatable* root) override;
  BOOL IsGenericKind() override { return GetKind() == static_cast<int>(REFANIM_WITHREFSMOD_CLASS_ID.PartA()); }
  IOResult LoadChunk(ILoad* iload) override;
  WStr GetTypeName() override;

  ReferenceTarget* GetWrapper() const { return wrapper_; }
  ModContext* GetContextCopy() const { return keeper_.GetContextCopy(); }

 private:
  int WrapperRef() { return GetNumWatched() + 1; }
  ReferenceTarget* wrapper_ = nullptr;
  ModifierKeeper keeper_;
};

void* CreateRefAnimWithRefsModObject(BOOL loading);
