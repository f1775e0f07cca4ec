/*
 * Takes each move made on a lightened node: stores the new matrix, notes that the node moved, and
 * notifies the node's dependents.
 */
#include "engine/WriteStandInController.h"

void WriteStandInController::SetValue(TimeValue /*t*/, void* val, int /*commit*/, GetSetMethod method) {
  const Matrix3& in = *static_cast<const Matrix3*>(val);
  SetMatrix(method == CTRL_RELATIVE ? in * GetMatrix() : in);
  // Set even when the matrix is unchanged, so Moved() reports any call at all.
  moved_ = true;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}
