// An undo record made of two actions: one that puts the old state back and
// one that puts the new state back, on one object. The host's own classes
// use it for their value changes. The record acts only while the object is
// alive: an object freed for good since (outside any hold) is left alone.
#pragma once

#include <functional>
#include <utility>

#include "Animatable.h"
#include "Hold.h"

namespace host {

class FunctionRestore : public RestoreObj {
 public:
  FunctionRestore(Animatable* obj, std::function<void()> undo, std::function<void()> redo)
      : obj_(obj), handle_(obj->GetHandle()), undo_(std::move(undo)), redo_(std::move(redo)) {}
  void Restore(int /*isUndo*/) override {
    if (Alive()) undo_();
  }
  void Redo() override {
    if (Alive()) redo_();
  }

 private:
  bool Alive() const { return Animatable::GetAnimByHandle(handle_) == obj_; }
  Animatable* obj_;
  AnimHandle handle_;
  std::function<void()> undo_;
  std::function<void()> redo_;
};

// Puts a FunctionRestore for obj while theHold is holding; does nothing
// otherwise.
inline void PutRestore(Animatable* obj, std::function<void()> undo, std::function<void()> redo) {
  if (theHold.Holding()) theHold.Put(new FunctionRestore(obj, std::move(undo), std::move(redo)));
}

}  // namespace host
