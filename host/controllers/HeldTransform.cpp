/*
 * Keeps a transform controller's own matrix. GetValue and SetValue read and write it absolute or
 * relative. Set records each change as an undo/redo pair through host::PutRestore and notifies the
 * owner's dependents. The matrix is saved and loaded as one chunk.
 */
#include "HeldTransform.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "RefMessages.h"

namespace {

constexpr USHORT kMatrixChunk = 0x0100;

}  // namespace

void HeldTransform::GetValue(void* val, GetSetMethod method) const {
  auto* m = static_cast<Matrix3*>(val);
  *m = method == CTRL_RELATIVE ? tm_ * *m : tm_;
}

void HeldTransform::SetValue(void* val, GetSetMethod method) {
  const Matrix3& in = *static_cast<Matrix3*>(val);
  Set(method == CTRL_RELATIVE ? in * tm_ : in);
}

void HeldTransform::Set(const Matrix3& m) {
  const Matrix3 old = tm_;
  auto apply = [this](const Matrix3& v) {
    tm_ = v;
    owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  // The record holds the old and new matrices by value. Undo and redo both go through apply, so
  // they notify the dependents just as the first change does.
  host::PutRestore(
      owner_, [apply, old] { apply(old); }, [apply, m] { apply(m); });
  apply(m);
}

IOResult HeldTransform::Save(ISave* isave) const { return host::WriteValueChunk(isave, kMatrixChunk, tm_); }

IOResult HeldTransform::ReadChunk(ILoad* iload) {
  return iload->CurChunkID() == kMatrixChunk ? host::ReadValue(iload, tm_) : IO_OK;
}

IOResult HeldTransform::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = ReadChunk(iload);
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // IO_END means the level ran out of chunks normally, so it counts as success.
  return res == IO_END ? IO_OK : res;
}
