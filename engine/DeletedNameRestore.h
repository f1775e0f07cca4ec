// Undo of one change to the helper's list of deleted node names: a name
// appended at the end, or the entries equal to a name removed. The record
// holds only the names it changed and where they stood, never a copy of
// the whole list, so deleting many referenced nodes in one undoable step
// costs time and memory in proportion to their number.
//
// Undo and redo run in the reverse and in the same order as the changes
// were made, so each record finds the list exactly as it left it. The list
// is named by its owner's handle; once the owner is gone the record does
// nothing.
#pragma once

#include <utility>
#include <vector>

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "core/StringTabUtils.h"

class DeletedNameRestore : public RestoreObj {
 public:
  // Records that name was appended to live, a field of owner, for the
  // deletion of the node of handle node.
  static DeletedNameRestore* Appended(Animatable* owner, StringTab* live, const WStr& name, AnimHandle node);
  // Removes every entry of live (a field of owner) equal to name, recording
  // where each stood; answers the record (null when no entry was removed).
  static DeletedNameRestore* RemoveAll(Animatable* owner, StringTab* live, const WStr& name);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 40; }

  // The entries the change concerned, by their index in the list (in
  // ascending order).
  const std::vector<std::pair<int, WStr>>& Entries() const { return entries_; }

 private:
  DeletedNameRestore(Animatable* owner, StringTab* live, bool appended) : live_(owner, live), appended_(appended) {}
  void Insert(StringTab& live);
  void Remove(StringTab& live);
  // Takes out the last entry equal to the appended name.
  void RemoveLastEqual(StringTab& live);

  OwnedField<StringTab> live_;
  bool appended_;
  // The deleted node of an appended name (0 for a removal).
  AnimHandle node_ = 0;
  // The last redo found the node's deletion noted already and added no
  // entry of its own.
  bool takenOver_ = false;
  std::vector<std::pair<int, WStr>> entries_;
};
