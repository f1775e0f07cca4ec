// The matrix a transform controller holds as its own value (a CAT parent,
// a CAT part, the link transform). A change is undoable and tells the
// owner's dependents REFMSG_CHANGE; the matrix is saved in one chunk of the
// owner's data.
#pragma once

#include "Control.h"
#include "SceneIO.h"

class HOST_API HeldTransform {
 public:
  explicit HeldTransform(ReferenceTarget* owner) : owner_(owner) {}
  HeldTransform(const HeldTransform&) = delete;
  HeldTransform& operator=(const HeldTransform&) = delete;

  const Matrix3& Get() const { return tm_; }
  // ABSOLUTE: the matrix. RELATIVE: the matrix put in front of the incoming one.
  void GetValue(void* val, GetSetMethod method) const;
  void SetValue(void* val, GetSetMethod method);
  // Undoable; the owner's dependents hear REFMSG_CHANGE.
  void Set(const Matrix3& m);
  // A clone takes the matrix as it is: no undo record, no message.
  void CopyTo(HeldTransform& to) const { to.tm_ = tm_; }

  // Writes the matrix chunk.
  IOResult Save(ISave* isave) const;
  // The open chunk: the matrix when it is the matrix chunk; any other chunk
  // is left to the owner (IO_OK).
  IOResult ReadChunk(ILoad* iload);
  // A level holding the matrix chunk among chunks the owner does not read.
  IOResult Load(ILoad* iload);

 private:
  ReferenceTarget* owner_;
  Matrix3 tm_;
};
