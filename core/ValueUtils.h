// Comparisons and copies of the host's value types.
#pragma once

#include "Geometry.h"
#include "Modifier.h"
#include "Tab.h"

// TRUE when all twelve values are equal as floats (a NaN makes the
// matrices unequal); the flags words are not compared.
BOOL MatricesEqual(const Matrix3& a, const Matrix3& b);
// TRUE when both hold the same values in the same order.
BOOL IntTabsEqual(const Tab<int>& a, const Tab<int>& b);
Matrix3 GetIdentityMatrix();
// With a source: makes dest (and its transform and box) when missing, then
// copies the source's transform (the identity when it has none) and its box
// when it has one; the local data is left alone. Without a source: deletes
// dest and sets it to null.
void CopyModContext(const ModContext* source, ModContext*& dest);
