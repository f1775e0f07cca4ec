// The notice that follows a swap of instances (replaceInstances): each node
// whose object pipeline held the old object (as its object, below one of
// its derived objects, or as a modifier one of them applies) now has
// another object in it, and tells its
// dependents that its sub-anim structure changed, then that it changed, so
// that what follows a node's tree (Track View, plug-ins' records of a node)
// reads it again. An undo or redo of the swap changes those pipelines back
// and forth, and the nodes tell it again: the undo record put before the
// swap tells them on undo (the hold undoes in reverse order, so after the
// slots are back), the one put after it on redo. Both name the nodes by
// handle; a node gone since tells nothing.
#pragma once

#include <utility>
#include <vector>

#include "Animatable.h"
#include "Hold.h"
#include "INode.h"
#include "RefMessages.h"

namespace host {

class StructureNoticeRestore : public RestoreObj {
 public:
  enum When { kOnUndo, kOnRedo };
  StructureNoticeRestore(std::vector<AnimHandle> nodes, When when) : nodes_(std::move(nodes)), when_(when) {}
  void Restore(int /*isUndo*/) override {
    if (when_ == kOnUndo) Tell(nodes_);
  }
  void Redo() override {
    if (when_ == kOnRedo) Tell(nodes_);
  }

  // The nodes whose pipeline holds target: those holding it as their
  // object and those holding a derived object standing on it or applying
  // it as a modifier, at any depth.
  static std::vector<AnimHandle> NodesStandingOn(ReferenceTarget* target);

  static void Tell(const std::vector<AnimHandle>& nodes) {
    for (AnimHandle handle : nodes) {
      for (RefMessage message : {REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}) {
        // A handler of a message may have deleted the node.
        auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
        if (!node || IsAnimDeleted(node)) break;
        node->NotifyDependents(FOREVER, PART_ALL, message);
      }
    }
  }

 private:
  std::vector<AnimHandle> nodes_;
  When when_;
};

}  // namespace host
