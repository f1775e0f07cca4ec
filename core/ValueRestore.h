// Undoable changes of one plain field of a record (an index, a name, a
// text). A change made while the host's undo system holds puts a restore
// record before the field changes, so undo brings back the value from
// before the edit. Redo brings back the value undo replaced, or, for a
// field that mirrors host state the host's redo sets whole again, the value
// the change gave (see RedoGives). Like the flag records, it names the
// field by its owner's handle and the field's place in it, and does nothing
// once the owner is gone.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"

// What a value record's redo gives the field back.
enum class RedoGives : bool {
  // What the field held when the undo replaced it.
  kUndoneValue,
  // What the change gave it: for a copy of a host property whose redo puts
  // back the state the edit left, whatever was made of it since outside
  // the undo history (a post-save callback's change), so that the copy
  // shows what the redo shows.
  kChangedValue,
};

template <typename Value>
class ValueRestore final : public RestoreObj {
 public:
  // The field is a field of owner; changed is the value the change gives it.
  ValueRestore(Animatable* owner, Value* target, const Value& changed, RedoGives gives)
      : target_(owner, target), undo_(*target), redo_(changed), gives_(gives) {}

  void Restore(int isUndo) override {
    Value* field = target_.Get();
    if (!field) return;
    if (isUndo && gives_ == RedoGives::kUndoneValue) redo_ = *field;
    *field = undo_;
  }
  void Redo() override {
    if (Value* field = target_.Get()) *field = redo_;
  }
  int Size() override { return static_cast<int>(sizeof(ValueRestore)); }

 private:
  OwnedField<Value> target_;
  Value undo_;
  Value redo_;
  RedoGives gives_;
};

// Gives owner's field the value; while the host holds and the value
// changes, a restore record is put first.
template <typename Value>
void SetValueWithUndo(Animatable* owner, Value& field, const Value& value, RedoGives gives = RedoGives::kUndoneValue) {
  if (field == value) return;
  if (theHold.Holding()) theHold.Put(new ValueRestore<Value>(owner, &field, value, gives));
  field = value;
}
