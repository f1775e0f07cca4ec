// A light's include/exclude list: the nodes the light leaves out of (or,
// with NT_INCLUDE, restricts to) its illumination and shadows.
//
// A list that belongs to a light holds its nodes as references of the
// light (so a node deleted from the scene leaves an empty entry behind,
// which RemoveNode takes out) and its edits are undoable while theHold is
// holding; each edit tells the light's dependents REFMSG_CHANGE. A list
// that belongs to nothing (a copy a caller keeps) holds plain pointers.
// Assigning one list to another copies the flags and the nodes in order.
#pragma once

#include <vector>

#include "ReferenceTarget.h"

class INode;

// Mode flags of an exclusion list.
constexpr DWORD NT_INCLUDE = 1;            // the list names the nodes lit, not those left out
constexpr DWORD NT_AFFECT_ILLUM = 2;       // the list acts on illumination
constexpr DWORD NT_AFFECT_SHADOWCAST = 4;  // the list acts on shadow casting

class HOST_API ExclList {
 public:
  ExclList() = default;
  ExclList(const ExclList& o) : flags_(o.flags_), nodes_(o.nodes_) {}
  ExclList& operator=(const ExclList& o);
  ~ExclList() = default;

  int Count() const { return static_cast<int>(nodes_.size()); }
  // The node of entry i; null for an entry whose node was deleted. An index
  // outside the list throws the host's index exception.
  INode* operator[](int i) const;
  // The index of the first entry holding node, or -1.
  int FindNode(INode* node) const;
  // Appends node (also when it is in the list already); answers its index.
  int AddNode(INode* node);
  // Inserts node (null: an empty entry) as entry i, before the entry that
  // was there; i may be Count(). The entries behind it move one place on
  // and keep their nodes. An index outside 0 .. Count() throws the host's
  // index exception.
  void InsertNode(int i, INode* node);
  // Removes entry i (nothing when i is outside the list).
  void RemoveNode(int i);
  // Removes every entry.
  void RemoveAll();

  BOOL TestFlag(DWORD f) const { return (flags_ & f) ? TRUE : FALSE; }
  void SetFlag(DWORD f, BOOL b = TRUE);
  DWORD GetFlags() const { return flags_; }

  // The owner's side: a light binds its list to its reference slots
  // firstRef .. firstRef + Count() - 1 and forwards those slots here.
  void Bind(ReferenceTarget* owner, int firstRef) {
    owner_ = owner;
    firstRef_ = firstRef;
  }
  ReferenceTarget* GetSlot(int i) const;
  void SetSlot(int i, ReferenceTarget* node);
  // The owner's Load: n empty entries and the flags, before the host
  // restores the slots (no records, no messages).
  void LoadEntries(int n, DWORD flags) {
    nodes_.assign(static_cast<size_t>(n < 0 ? 0 : n), nullptr);
    flags_ = flags;
  }

 private:
  void InsertEntry(int at, ReferenceTarget* node);
  void EraseEntry(int at);
  void RemoveEntries();
  void StoreFlags(DWORD next);
  void PutNotice(bool onUndo);
  void Changed();

  DWORD flags_ = NT_AFFECT_ILLUM | NT_AFFECT_SHADOWCAST;
  std::vector<ReferenceTarget*> nodes_;
  ReferenceTarget* owner_ = nullptr;
  int firstRef_ = 0;
};
