// The records carrying the user's changes on an item whose reload leaves
// every record in its entry (RefNode::Update): a node has few of them, so
// they are looked through in order. They are named by handle: the changes
// are put back between the moments they are asked about, and any call out
// to the host can drop a record meanwhile.
#pragma once

#include "Animatable.h"
#include "refanim/RefAnim.h"

class ChangedRefAnims {
 public:
  // More changed records than this on one item: the update takes the
  // usual way.
  static constexpr int kMaxRecords = 4;

  // False when there is no room left.
  bool Add(RefAnim* record) {
    if (count_ == kMaxRecords) return false;
    handles_[count_++] = Animatable::GetHandleByAnim(record);
    return true;
  }
  bool Contains(RefAnim* record) const {
    const AnimHandle handle = Animatable::GetHandleByAnim(record);
    for (int i = 0; i < count_; ++i)
      if (handles_[i] == handle) return true;
    return false;
  }
  int Count() const { return count_; }
  // The record added at, or null once it is gone.
  RefAnim* At(int i) const { return dynamic_cast<RefAnim*>(Animatable::GetAnimByHandle(handles_[i])); }

 private:
  AnimHandle handles_[kMaxRecords] = {};
  int count_ = 0;
};
