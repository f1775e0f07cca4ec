/*
 * Compares matrices and int tables, and copies modifier contexts.
 */
#include "core/ValueUtils.h"

BOOL MatricesEqual(const Matrix3& a, const Matrix3& b) {
  // The row index runs over the four rows of three values each, so twelve floats are compared.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 4; ++row)
      if (!(a[row][col] == b[row][col])) return FALSE;
  return TRUE;
}

BOOL IntTabsEqual(const Tab<int>& a, const Tab<int>& b) {
  if (a.Count() != b.Count()) return FALSE;
  for (int i = 0; i < a.Count(); ++i)
    if (a[i] != b[i]) return FALSE;
  return TRUE;
}

Matrix3 GetIdentityMatrix() {
  Matrix3 tm;
  tm.IdentityMatrix();
  return tm;
}

void CopyModContext(const ModContext* source, ModContext*& dest) {
  if (!source) {
    delete dest;
    dest = nullptr;
    return;
  }
  // Missing parts are made first, so the copies below always have somewhere to write; a source
  // without a box leaves dest's box as it was.
  if (!dest) dest = new ModContext;
  if (!dest->tm) dest->tm = new Matrix3;
  if (!dest->box) dest->box = new Box3;
  *dest->tm = source->tm ? *source->tm : GetIdentityMatrix();
  if (source->box) *dest->box = *source->box;
}
