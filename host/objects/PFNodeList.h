// The ordered nodes a Particle Flow object holds (the actions of a list,
// or the events wired to a source), each with an on/off state, kept as a
// run of the object's reference slots starting at a slot the object names.
// Every edit goes through the reference system, so the dependency graph
// always knows which nodes the object holds; an edit is one undo record
// that puts the whole list back (a per-slot record would hit the wrong
// entry once the entries after an insertion have moved).
#pragma once

#include <functional>
#include <vector>

#include "Animatable.h"

class INode;
class ReferenceMaker;
class ReferenceTarget;
class Animatable;
class ISave;
class RemapDir;
class ILoad;

class HOST_API PFNodeList {
 public:
  struct Entry {
    INode* node = nullptr;
    AnimHandle handle = 0;  // to tell a node freed since a snapshot
    int active = 1;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  INode* Node(int i) const { return In(i) ? entries_[static_cast<size_t>(i)].node : nullptr; }
  int Active(int i) const { return In(i) ? entries_[static_cast<size_t>(i)].active : 0; }
  bool In(int i) const { return i >= 0 && i < Count(); }
  // The slot store of the owner's SetReference (no graph bookkeeping).
  void Store(int i, ReferenceTarget* target);

  // Edits of owner's slots from first on; each puts one undo record that
  // restores the list and then tells owner's dependents message.
  bool Insert(ReferenceMaker* owner, int first, int at, INode* node, int active, RefMessage message);
  bool Remove(ReferenceMaker* owner, int first, int at, RefMessage message);
  bool SetActive(ReferenceMaker* owner, int first, int at, int active, RefMessage message);

  // Counts and states (chunk of its own); the nodes come back as the
  // owner's references. A damaged or too large count fails the load.
  IOResult Save(ISave* isave, USHORT chunk) const;
  IOResult Load(ILoad* iload);
  // Gives copy's list (its slots from first()) the same nodes and states;
  // when the remap's operation has copied a node too, the copy of the
  // list holds that node's copy (set at the remap's backpatch).
  void CloneInto(ReferenceMaker* copy, PFNodeList& into, std::function<int()> first, RemapDir& remap) const;

 private:
  // Makes the list equal to entries through owner's slots, without undo.
  void Apply(ReferenceMaker* owner, int first, const std::vector<Entry>& entries);
  // Runs edit with the hold suspended and puts one record for the change.
  void Edit(ReferenceMaker* owner, int first, RefMessage message, const std::function<void()>& edit);

  std::vector<Entry> entries_;
};
