/*
 * Keeps a modifier's record with its watched references in slots 1 to n and a derived-object
 * wrapper in slot n + 1. Collect hands the wrapper slot to the keeper, which keeps the modifier
 * and its context. Afterwards ReleaseTempState drops that wrapper, or Override re-applies the
 * modifier and then drops it. The context copy is saved as a chunk after the base record's chunks.
 */
#include "refanim_kinds/RefAnimWithRefsMod.h"

#include "DerivedObject.h"
#include "RemapDir.h"
#include "core/StringLoader.h"

namespace {
constexpr int kTypeNameString = 49;
}  // namespace

RefAnimWithRefsMod::~RefAnimWithRefsMod() {
  // The keeper is disarmed before the references are deleted.
  keeper_.Disarm(this);
  // The references go while the wrapper slot still answers.
  DeleteAllRefsFromMe();
}

RefTargetHandle RefAnimWithRefsMod::GetReference(int i) {
  // The wrapper slot follows the watched count: with 3 watched references it is slot 4, and higher
  // slots answer null.
  if (i == WrapperRef()) return wrapper_;
  return i < WrapperRef() ? RefAnimWithRefs::GetReference(i) : nullptr;
}

void RefAnimWithRefsMod::SetReference(int i, RefTargetHandle rtarg) {
  if (i == WrapperRef()) {
    // A target that is not a derived object is ignored, and the wrapper is left as it was.
    if (!rtarg || rtarg->SuperClassID() == GEN_DERIVOB_CLASS_ID) wrapper_ = rtarg;
    return;
  }
  if (i < WrapperRef()) RefAnimWithRefs::SetReference(i, rtarg);
}

BOOL RefAnimWithRefsMod::IsRealDependency(ReferenceTarget* rtarg) {
  // The wrapper counts as a real dependency only while the record is Modified.
  if (rtarg && rtarg == wrapper_) return TestFlag(REFANIM_MODIFIED);
  return RefAnimWithRefs::IsRealDependency(rtarg);
}

IOResult RefAnimWithRefsMod::Save(ISave* isave) {
  IOResult res = RefAnimWithRefs::Save(isave);
  IOResult kept = keeper_.Save(isave, REFANIM_WITHREFSMOD_CHUNK_CONTEXT);
  // A base save error wins over the keeper's result.
  return res == IO_OK ? kept : res;
}

IOResult RefAnimWithRefsMod::LoadChunk(ILoad* iload) {
  // Chunks other than the context chunk are skipped without error.
  if (iload->CurChunkID() != REFANIM_WITHREFSMOD_CHUNK_CONTEXT) return IO_OK;
  return keeper_.Load(iload);
}

RefTargetHandle RefAnimWithRefsMod::Clone(RemapDir& remap) {
  auto* copy = new RefAnimWithRefsMod;
  RefAnim::BaseClone(this, copy, remap);
  if (wrapper_) copy->ReplaceReference(copy->WrapperRef(), remap.CloneRef(wrapper_));
  copy->keeper_.CopyContextFrom(keeper_.GetContextCopy());
  return copy;
}

void RefAnimWithRefsMod::SetFlag(BYTE mask, BOOL on, BOOL undoable) {
  // The LOCDEP flag is never changed on this record.
  if (mask == REFANIM_LOCDEP) return;
  RefAnimWithRefs::SetFlag(mask, on, undoable);
}

void RefAnimWithRefsMod::Collect(Animatable* root) {
  RefAnimWithRefs::Collect(root);
  keeper_.Keep(*this, root, WrapperRef(), true);
}

void RefAnimWithRefsMod::ReleaseTempState() {
  keeper_.Disarm(this);
  ModifierKeeper::DropWrapper(*this, WrapperRef());
}

void RefAnimWithRefsMod::Override(Animatable* root) {
  OverrideModifier(root, dynamic_cast<IDerivedObject*>(wrapper_), keeper_.GetContextCopy());
  // The wrapper is dropped after every override, even one that found nothing to apply.
  ModifierKeeper::DropWrapper(*this, WrapperRef());
}

WStr RefAnimWithRefsMod::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimWithRefsMod");
}

void* CreateRefAnimWithRefsModObject(BOOL) { return static_cast<Animatable*>(new RefAnimWithRefsMod); }
