// Undoable changes of one plain field of a record (an index, a name, a
// text). A change made while the host's undo system holds puts a restore
// record before the field changes, so undo brings back the value from
// before the edit and redo the value undo replaced. Like the flag records,
// it keeps a plain pointer into the field's owner and is valid only while
// that owner exists.
#pragma once

#include "Hold.h"

template <typename Value>
class ValueRestore final : public RestoreObj {
 public:
  explicit ValueRestore(Value* target) : target_(target), undo_(*target) {}

  void Restore(int isUndo) override {
    if (isUndo) redo_ = *target_;
    *target_ = undo_;
  }
  void Redo() override { *target_ = redo_; }
  int Size() override { return static_cast<int>(sizeof(ValueRestore)); }

 private:
  Value* target_;
  Value undo_;
  Value redo_{};
};

// Gives field the value; while the host holds and the value changes, a
// restore record is put first.
template <typename Value>
void SetValueWithUndo(Value& field, const Value& value) {
  if (field == value) return;
  if (theHold.Holding()) theHold.Put(new ValueRestore<Value>(&field));
  field = value;
}
