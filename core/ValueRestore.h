// Undoable changes of one plain field of a record (an index, a name, a
// text). A change made while the host's undo system holds puts a restore
// record before the field changes, so undo brings back the value from
// before the edit and redo the value undo replaced. Like the flag records,
// it names the field by its owner's handle and the field's place in it, and
// does nothing once the owner is gone.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"

template <typename Value>
class ValueRestore final : public RestoreObj {
 public:
  // The field is a field of owner.
  ValueRestore(Animatable* owner, Value* target) : target_(owner, target), undo_(*target) {}

  void Restore(int isUndo) override {
    Value* field = target_.Get();
    if (!field) return;
    if (isUndo) redo_ = *field;
    *field = undo_;
  }
  void Redo() override {
    if (Value* field = target_.Get()) *field = redo_;
  }
  int Size() override { return static_cast<int>(sizeof(ValueRestore)); }

 private:
  OwnedField<Value> target_;
  Value undo_;
  Value redo_{};
};

// Gives owner's field the value; while the host holds and the value
// changes, a restore record is put first.
template <typename Value>
void SetValueWithUndo(Animatable* owner, Value& field, const Value& value) {
  if (field == value) return;
  if (theHold.Holding()) theHold.Put(new ValueRestore<Value>(owner, &field));
  field = value;
}
