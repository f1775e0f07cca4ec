// Records a user's callback changed while the host undid or redid an edit,
// noted by handle and compared with the scene again once the undo or redo
// has ended (the host announces its end). An undo's own restores that run
// after the callback put back what they held whatever the callback did;
// what the scene shows once it is over is the user's.
#pragma once

#include <vector>

#include "core/OperationState.h"

template <class Record>
class NotedDuringUndo {
 public:
  void Note(Record* record) {
    const AnimHandle handle = Animatable::GetHandleByAnim(record);
    for (AnimHandle noted : handles_)
      if (noted == handle) return;
    handles_.push_back(handle);
  }
  void Forget() { handles_.clear(); }
  // Calls follow(record) for each noted record still alive (the host finds
  // no deleted one by its handle), the list taken first (a follow may change
  // the scene, reach a user's code and note or delete records). Nothing is
  // followed while an operation of the plug-in runs: its own work is no
  // user's.
  template <class Follow>
  void FollowEach(Follow follow) {
    if (GetOperationPhase() != VT_PHASE_NONE) return;
    std::vector<AnimHandle> noted;
    noted.swap(handles_);
    for (AnimHandle handle : noted) {
      auto* record = dynamic_cast<Record*>(Animatable::GetAnimByHandle(handle));
      if (record) follow(record);
    }
  }

 private:
  std::vector<AnimHandle> handles_;
};
