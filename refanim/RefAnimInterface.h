// The function-published interface of a RefAnim record ("RefAnim"): the
// size and the items of its sub-anim path, readable and writable from
// scripts. Indexes count from 0 here (the script side counts from 1). None
// of the functions records undo.
#pragma once

#include "FunctionPublishing.h"
#include "WStr.h"

class RefAnimInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;

  // The number of path items.
  virtual int GetPathSize() = 0;
  // Nothing for a negative size; otherwise the path items and the path
  // numbers are cut or grown to size (new items empty, new numbers 0).
  virtual void SetPathSize(int size) = 0;
  // The item at index; "" when index is not below the item count. A
  // negative index raises the host's table-index error.
  virtual WStr GetPathItem(int index) = 0;
  virtual void SetPathItem(int index, const WStr& item) = 0;
  // The number at index; -1 when index is not below the count. A negative
  // index raises the host's table-index error.
  virtual int GetPathByNumberItem(int index) = 0;
  virtual void SetPathByNumberItem(int index, int number) = 0;

  // Dispatches function ids 0 to 5; any other id answers
  // FPS_NO_SUCH_FUNCTION. Too few arguments raise the argument array's
  // out-of-range error.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};
