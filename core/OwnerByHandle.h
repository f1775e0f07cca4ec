// How an undo record names what it changes. A record outlives the edit
// that put it: by the time the host runs it (undo, redo, the end of its
// hold, the drop of its entry) the record's owner may be gone, deleted by
// a user's callback in the middle of the same undo or redo. So a record
// keeps its owner's animatable handle, never a plain pointer, and looks the
// owner up each time it runs; handles are never reused, so the lookup
// answers the owner itself or nothing, and a record whose owner is gone
// does nothing.
#pragma once

#include <cstddef>

#include "Animatable.h"

// An undo record's owner, by handle.
template <class Owner>
class OwnerByHandle {
 public:
  explicit OwnerByHandle(Owner* owner) : handle_(Animatable::GetHandleByAnim(owner)) {}
  // The owner, or null once it was deleted (also while an undo record of
  // the host still keeps its memory).
  Owner* Get() const { return static_cast<Owner*>(Animatable::GetAnimByHandle(handle_)); }

 private:
  AnimHandle handle_;
};

// One field of an undo record's owner: the owner's handle and the field's
// place within the owner, so that the record stays as small as a pointer
// pair.
template <class Field>
class OwnedField {
 public:
  OwnedField(Animatable* owner, Field* field)
      : handle_(Animatable::GetHandleByAnim(owner)),
        offset_(reinterpret_cast<char*>(field) - reinterpret_cast<char*>(owner)) {}
  // The field, or null once its owner was deleted.
  Field* Get() const {
    Animatable* owner = Animatable::GetAnimByHandle(handle_);
    return owner ? reinterpret_cast<Field*>(reinterpret_cast<char*>(owner) + offset_) : nullptr;
  }

 private:
  AnimHandle handle_;
  std::ptrdiff_t offset_;
};
