/*
 * Records a modifier of a referenced node: slot 0 is the base record's animatable, slot 1 a
 * derived-object wrapper held here, and a ModifierKeeper holds the application's context, saved
 * under chunk 2355 next to the base chunks. Collect runs the base collect and then has the keeper
 * keep the modifier through slot 1. Override hands the wrapper and the keeper's context copy to
 * OverrideModifier and then drops the wrapper. ReleaseTempState disarms the keeper and drops the
 * wrapper without overriding.
 */
#include "refanim_kinds/RefAnimMod.h"

#include "DerivedObject.h"
#include "RemapDir.h"
#include "core/StringLoader.h"
#include "refanim/LocDepFlag.h"

namespace {
constexpr int kTypeNameString = 48;
}  // namespace

RefAnimMod::~RefAnimMod() {
  // The keeper is disarmed for this record before the record lets go of its references.
  keeper_.Disarm(this);
  DeleteAllRefsFromMe();
}

RefTargetHandle RefAnimMod::GetReference(int i) {
  if (i == REFANIM_MOD_WRAPPER_REF) return wrapper_;
  // Only slots 0 and 1 exist: below 1 goes to the base, and any higher index, such as 2, answers
  // null.
  return i < REFANIM_MOD_WRAPPER_REF ? RefAnim::GetReference(i) : nullptr;
}

void RefAnimMod::SetReference(int i, RefTargetHandle rtarg) {
  if (i == REFANIM_MOD_WRAPPER_REF) {
    // A target of any other superclass is ignored and the old wrapper stays, while null clears the
    // slot.
    if (!rtarg || rtarg->SuperClassID() == GEN_DERIVOB_CLASS_ID) wrapper_ = rtarg;
    return;
  }
  if (i < REFANIM_MOD_WRAPPER_REF) RefAnim::SetReference(i, rtarg);
}

BOOL RefAnimMod::IsRealDependency(ReferenceTarget* rtarg) {
  // The modifier is held for real while the record is Modified or LocDep; the wrapper only while
  // Modified.
  if (rtarg && rtarg == GetAnim()) return TestFlag(REFANIM_MODIFIED | REFANIM_LOCDEP);
  if (rtarg && rtarg == wrapper_) return TestFlag(REFANIM_MODIFIED);
  return RefAnim::IsRealDependency(rtarg);
}

IOResult RefAnimMod::Save(ISave* isave) {
  IOResult res = RefAnim::Save(isave);
  IOResult kept = keeper_.Save(isave, REFANIM_MOD_CHUNK_CONTEXT);
  // A base error is returned first; otherwise the keeper's own result.
  return res == IO_OK ? kept : res;
}

IOResult RefAnimMod::LoadChunk(ILoad* iload) {
  // Chunks other than the context chunk are passed over as success.
  if (iload->CurChunkID() != REFANIM_MOD_CHUNK_CONTEXT) return IO_OK;
  return keeper_.Load(iload);
}

RefTargetHandle RefAnimMod::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMod;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimMod::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  RefAnim::BaseClone(from, to, remap);
  auto* src = dynamic_cast<RefAnimMod*>(from);
  auto* dst = dynamic_cast<RefAnimMod*>(to);
  // Copying onto itself, or between records that are not both of this family, stops after the base
  // copy.
  if (!src || !dst || src == dst) return;
  if (src->wrapper_) dst->ReplaceReference(REFANIM_MOD_WRAPPER_REF, remap.CloneRef(src->wrapper_));
  dst->keeper_.CopyContextFrom(src->keeper_.GetContextCopy());
}

void RefAnimMod::SetFlag(BYTE mask, BOOL on, BOOL undoable) {
  // Only a mask of exactly LocDep is dropped; a mask that combines LocDep with other bits still
  // reaches the base.
  if (mask == REFANIM_LOCDEP) return;
  RefAnim::SetFlag(mask, on, undoable);
}

void RefAnimMod::KeepModifier(Animatable* root) { keeper_.Keep(*this, root, REFANIM_MOD_WRAPPER_REF, true); }

void RefAnimMod::Collect(Animatable* root) {
  RefAnim::Collect(root);
  KeepModifier(root);
}

void RefAnimMod::ReleaseTempState() {
  keeper_.Disarm(this);
  ModifierKeeper::DropWrapper(*this, REFANIM_MOD_WRAPPER_REF);
}

void RefAnimMod::Override(Animatable* root) {
  // A wrapper without the derived-object interface reaches OverrideModifier as null.
  OverrideModifier(root, dynamic_cast<IDerivedObject*>(wrapper_), keeper_.GetContextCopy());
  ModifierKeeper::DropWrapper(*this, REFANIM_MOD_WRAPPER_REF);
}

WStr RefAnimMod::TypeNameOf(int stringId, const MCHAR* fallback) {
  const MCHAR* text = GetString(stringId);
  return text ? WStr(text) : WStr(fallback);
}

WStr RefAnimMod::GetTypeName() { return TypeNameOf(kTypeNameString, L"RefAnimMod"); }

void* CreateRefAnimModObject(BOOL) { return static_cast<Animatable*>(new RefAnimMod); }
