// One node of the sub-anim tree that a RefBase records of its item: the
// animatable met at that place of the walk, one child node per path child
// visited (a null child stands for an empty path child) and, for custom
// attribute containers and list controllers, the item names of the
// children. Comparing this picture with the live item tells which part of
// the structure the user changed.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "Animatable.h"
#include "Tab.h"
#include "WStr.h"

class RefSubAnim;

// The names of one tree node's children: a single pointer while empty (as
// only custom attribute containers and list controllers keep names) and
// one block holding count, capacity and the items otherwise. Every
// referenced node keeps a tree of its own, so a node costs a few words
// instead of a growable table. Reads and appends as a Tab does; an index
// outside the list throws the same error. The walks that build a node know
// its number of children beforehand and reserve exactly that many.
template <typename T>
class RefSubAnimList {
  static_assert(std::is_trivially_copyable_v<T>, "items move with the block");

 public:
  RefSubAnimList() = default;
  ~RefSubAnimList() {
    if (block_) std::free(block_);
  }
  RefSubAnimList(const RefSubAnimList&) = delete;
  RefSubAnimList& operator=(const RefSubAnimList&) = delete;

  int Count() const { return block_ ? block_->count : 0; }
  int Append(const T& item) {
    const int at = Count();
    if (!block_ || block_->count == block_->capacity) Resize(block_ ? block_->capacity * 2 + 2 : 2);
    Items()[at] = item;
    block_->count = at + 1;
    return at;
  }
  // Room for n items in all, so that appending up to n does not move the
  // block; a larger block stays as it is.
  void Reserve(int n) {
    if (n > 0 && (!block_ || block_->capacity < n)) Resize(n);
  }
  // Empties the list; the items are not freed.
  void ZeroCount() {
    if (!block_) return;
    std::free(block_);
    block_ = nullptr;
  }
  T& operator[](int i) {
    Check(i);
    return Items()[i];
  }
  const T& operator[](int i) const {
    Check(i);
    return Items()[i];
  }
  T* begin() { return block_ ? Items() : nullptr; }
  T* end() { return block_ ? Items() + block_->count : nullptr; }
  const T* begin() const { return block_ ? Items() : nullptr; }
  const T* end() const { return block_ ? Items() + block_->count : nullptr; }

 private:
  // The block's head; the items follow it at kItemsOffset.
  struct Header {
    int count;
    int capacity;
  };
  static constexpr std::size_t kItemsOffset = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t), "the allocator aligns the items");

  T* Items() const { return reinterpret_cast<T*>(reinterpret_cast<char*>(block_) + kItemsOffset); }
  void Check(int i) const {
    if (i < 0 || i >= Count()) ThrowTabIndexError();
  }
  // Capacities 2, 6, 14, 30, ... when appending keep each block just under
  // one of the allocator's size steps.
  void Resize(int capacity) {
    const std::size_t bytes = kItemsOffset + sizeof(T) * static_cast<std::size_t>(capacity);
    auto* grown = static_cast<Header*>(std::realloc(block_, bytes));
    if (!grown) throw std::bad_alloc();
    if (!block_) grown->count = 0;
    grown->capacity = capacity;
    block_ = grown;
  }

  Header* block_ = nullptr;
};

// The children of one tree node, kept in the node's own block right after
// it: the walks that build a node know its number of children before they
// make it, so a node and its children cost one block. Reads and appends as
// a Tab does; an index outside the list throws the same error, and so does
// an append past the room the node was made with.
class RefSubAnimChildren {
 public:
  int Count() const { return count_; }
  int Append(RefSubAnim* child) {
    if (count_ >= capacity_) ThrowTabIndexError();
    Items()[count_] = child;
    return count_++;
  }
  // Empties the list; the children are not freed.
  void ZeroCount() { count_ = 0; }
  RefSubAnim*& operator[](int i) {
    Check(i);
    return Items()[i];
  }
  RefSubAnim* const& operator[](int i) const {
    Check(i);
    return Items()[i];
  }
  RefSubAnim** begin() { return Items(); }
  RefSubAnim** end() { return Items() + count_; }
  RefSubAnim* const* begin() const { return Items(); }
  RefSubAnim* const* end() const { return Items() + count_; }

 private:
  friend class RefSubAnim;
  explicit RefSubAnimChildren(int capacity) : capacity_(capacity) {}
  // The items follow the node, whose last member this list is.
  RefSubAnim** Items() const {
    return reinterpret_cast<RefSubAnim**>(const_cast<char*>(reinterpret_cast<const char*>(this)) +
                                          sizeof(RefSubAnimChildren));
  }
  void Check(int i) const {
    if (i < 0 || i >= count_) ThrowTabIndexError();
  }

  int count_ = 0;
  int capacity_ = 0;
};

class RefSubAnim {
 public:
  // A node with room for capacity children (none for a leaf).
  static RefSubAnim* Make(Animatable* anim, int capacity = 0);
  // Frees the whole sub-tree below the node and its names.
  ~RefSubAnim();
  RefSubAnim(const RefSubAnim&) = delete;
  RefSubAnim& operator=(const RefSubAnim&) = delete;
  // The node's block holds its children: freed as a whole, back to where
  // Make took it from (which depends on the room for children).
  static void operator delete(RefSubAnim* node, std::destroying_delete_t);

  // A plain pointer: the tree is a picture, it keeps nothing alive and is
  // only compared against live animatables, never dereferenced blindly.
  Animatable* Anim = nullptr;
  RefSubAnimList<WStr*> Names;  // owned
  RefSubAnimChildren Children;  // owned; last, as its items follow the node

 private:
  RefSubAnim(Animatable* anim, int capacity) : Anim(anim), Children(capacity) {}
};

// Frees a node and everything below it; null is allowed.
void FreeRefSubAnim(RefSubAnim* node);
