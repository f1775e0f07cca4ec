// Properties an animatable carries for others: small objects with an id,
// appended to the animatable's property list by whoever attaches them. The
// list owns its entries: they are deleted with the animatable, except the
// ones that answer TRUE to DontDelete (their life is someone else's).
#pragma once

#include "HostTypes.h"
#include "Tab.h"

class HOST_API AnimProperty {
 public:
  virtual BOOL DontDelete() { return FALSE; }
  virtual ~AnimProperty() = default;
  virtual DWORD ID() = 0;
};

// The list reads and edits as a Tab does (an index outside the list throws
// the same error), but costs a single pointer while empty, as almost every
// animatable's list is: one block holding count, room and the entries
// otherwise.
class HOST_API AnimPropertyList {
 public:
  AnimPropertyList() = default;
  AnimPropertyList(const AnimPropertyList& other) { CopyFrom(other); }
  AnimPropertyList& operator=(const AnimPropertyList& other) {
    if (this != &other) {
      ZeroCount();
      CopyFrom(other);
    }
    return *this;
  }
  // Frees the list's storage, not the properties (DeleteAll does that).
  ~AnimPropertyList() { ZeroCount(); }

  int Count() const { return block_ ? block_->count : 0; }
  int length() const { return Count(); }
  // Empties the list; the properties are not deleted.
  void ZeroCount();
  void RemoveAll() { ZeroCount(); }
  // Appends num entries from el; answers the index of the first one.
  int Append(int num, AnimProperty* const* el, int allocExtra = 0);
  int Append(AnimProperty* const& el) { return Append(1, &el); }
  // Inserts num entries before position at; answers at.
  int Insert(int at, int num, AnimProperty* const* el);
  // Deletes num entries from start; answers the count left.
  int Delete(int start, int num);

  AnimProperty*& operator[](int i) {
    Check(i);
    return Items()[i];
  }
  AnimProperty* const& operator[](int i) const {
    Check(i);
    return Items()[i];
  }
  AnimProperty** begin() { return block_ ? Items() : nullptr; }
  AnimProperty** end() { return block_ ? Items() + block_->count : nullptr; }
  AnimProperty* const* begin() const { return block_ ? Items() : nullptr; }
  AnimProperty* const* end() const { return block_ ? Items() + block_->count : nullptr; }

  // Index of the first property with this id at or after start, or -1.
  int FindProperty(DWORD id, int start = 0) const;
  // The first property with this id, or null.
  AnimProperty* Get(DWORD id) const;
  // Appends prop; answers its index.
  int Add(AnimProperty* prop);
  // Removes every entry that is prop (scanning from the end) and deletes
  // prop once unless it answers TRUE to DontDelete. FALSE when prop was not
  // in the list (nothing is deleted then).
  BOOL Remove(AnimProperty* prop);
  // Empties the list, deleting each distinct entry once unless DontDelete.
  void DeleteAll();

 private:
  // The block's head; the entries follow it.
  struct Block {
    int count;
    int capacity;
  };
  static_assert(sizeof(Block) % alignof(AnimProperty*) == 0, "the entries follow the head aligned");

  AnimProperty** Items() const {
    return reinterpret_cast<AnimProperty**>(reinterpret_cast<char*>(block_) + sizeof(Block));
  }
  void Check(int i) const {
    if (i < 0 || i >= Count()) ThrowTabIndexError();
  }
  // Room for at least n entries in all.
  void Reserve(int n);
  void CopyFrom(const AnimPropertyList& other) { Append(other.Count(), other.begin()); }

  Block* block_ = nullptr;
};
