// One node of the sub-anim tree that a RefBase records of its item: the
// animatable met at that place of the walk, one child node per path child
// visited (a null child stands for an empty path child) and, for custom
// attribute containers and list controllers, the item names of the
// children. Comparing this picture with the live item tells which part of
// the structure the user changed.
#pragma once

#include "Animatable.h"
#include "Tab.h"
#include "WStr.h"

class RefSubAnim {
 public:
  explicit RefSubAnim(Animatable* anim) : Anim(anim) {}
  // Frees the whole sub-tree below the node and its names.
  ~RefSubAnim();
  RefSubAnim(const RefSubAnim&) = delete;
  RefSubAnim& operator=(const RefSubAnim&) = delete;

  // A plain pointer: the tree is a picture, it keeps nothing alive and is
  // only compared against live animatables, never dereferenced blindly.
  Animatable* Anim = nullptr;
  Tab<RefSubAnim*> Children;  // owned
  Tab<WStr*> Names;           // owned
};

// Frees a node and everything below it; null is allowed.
void FreeRefSubAnim(RefSubAnim* node);
