/*
 * Keeps a Modified record's modifier while it is out of the scene. It is held either as a
 * derived-object wrapper in one of the record's references, or as a heap copy of the context's
 * transform and box that is saved and loaded with the record. Keep runs after the record's collect
 * and, by operation phase, arms the post-save handler or lists the record for post-duplicate
 * handling. Arm and Disarm track a single post-save registration in armed_, and the handler passes
 * the record to ReleaseTempState.
 */
#include "refanim_kinds/ModifierKeeper.h"

#include "DerivedObject.h"
#include "Notify.h"
#include "core/OperationState.h"
#include "core/ValueUtils.h"
#include "refanim/RecordPostSave.h"
#include "refanim/RefAnim.h"

// Save and Load move these structs as raw bytes, so their sizes fix the chunk layout: 52 + 24 = 76
// bytes, matching MOD_CONTEXT_COPY_BYTES.
static_assert(sizeof(Matrix3) == 52, "a context transform is written as 52 bytes");
static_assert(sizeof(Box3) == 24, "a context box is written as 24 bytes");

ModifierKeeper::~ModifierKeeper() { delete copy_; }

void ModifierKeeper::CopyContextFrom(const ModContext* source) { CopyModContext(source, copy_); }

void ModifierKeeper::DropWrapper(RefAnim& record, int wrapperRef) {
  if (record.GetReference(wrapperRef)) record.DeleteReference(wrapperRef);
}

void ModifierKeeper::Keep(RefAnim& record, Animatable* root, int wrapperRef, bool withLocalData) {
  if (!record.TestFlag(REFANIM_MODIFIED)) return;
  const int phase = GetOperationPhase();
  // During a presave, a record with a persisted reference keeps nothing; in every other phase it
  // goes on.
  if (record.GetPersistRef() && phase == VT_PHASE_PRESAVE) return;
  if (withLocalData) {
    ModContext* found = nullptr;
    IDerivedObject* wrapper = record.WrapModifierWithLocalData(root, &found);
    if (wrapper) {
      // With a wrapper the context travels inside it, so any earlier context copy is dropped.
      CopyModContext(nullptr, copy_);
      record.ReplaceReference(wrapperRef, wrapper);
    } else {
      // Without local data, any earlier wrapper is removed and only the transform and box are
      // kept. The return skips the phase handling, so nothing is armed or listed for the
      // duplicate.
      DropWrapper(record, wrapperRef);
      CopyModContext(found, copy_);
      return;
    }
  } else {
    IDerivedObject* wrapper = record.WrapModifier(root);
    if (wrapper)
      record.ReplaceReference(wrapperRef, wrapper);
    else
      DropWrapper(record, wrapperRef);
  }
  if (phase == VT_PHASE_PRESAVE) {
    Arm(&record);
  } else if (phase == VT_PHASE_DUPLICATE) {
    ListForPostDuplicate(&record);
  }
}

IOResult ModifierKeeper::Save(ISave* isave, USHORT id) const {
  if (!copy_) return IO_OK;
  // A null transform is saved as identity and a null box as a default Box3, so a chunk with a copy
  // always carries both values.
  Matrix3 tm = copy_->tm ? *copy_->tm : GetIdentityMatrix();
  Box3 box = copy_->box ? *copy_->box : Box3();
  ULONG written = 0;
  isave->BeginChunk(id);
  // The box is written only if the transform write succeeded, yet EndChunk still runs so the chunk
  // nesting stays balanced on failure.
  IOResult res = isave->Write(&tm, sizeof tm, &written);
  if (res == IO_OK) res = isave->Write(&box, sizeof box, &written);
  isave->EndChunk();
  return res;
}

IOResult ModifierKeeper::Load(ILoad* iload) {
  // A second copy chunk replaces the first.
  delete copy_;
  // The copy exists even if a read below fails; it then holds whatever the reads left.
  copy_ = new ModContext(new Matrix3, new Box3, nullptr);
  ULONG read = 0;
  IOResult res = iload->Read(copy_->tm, sizeof(Matrix3), &read);
  if (res == IO_OK) res = iload->Read(copy_->box, sizeof(Box3), &read);
  return res;
}

void ModifierKeeper::Arm(RefAnim* record) {
  if (armed_) return;
  // armed_ takes the registration's result, so a failed registration leaves the keeper unarmed and
  // a later Arm tries again.
  armed_ = ArmRecordPostSave(&ModifierKeeper::OnPostSave, record, record);
}

void ModifierKeeper::Disarm(RefAnim* record) {
  if (!armed_) return;
  DisarmRecordPostSave(&ModifierKeeper::OnPostSave, record);
  armed_ = false;
}

void ModifierKeeper::OnPostSave(void* param, NotifyInfo*) {
  auto* record = static_cast<RefAnim*>(param);
  // The record disarms its keeper and drops its wrapper.
  record->ReleaseTempState();
}
