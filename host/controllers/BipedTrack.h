// A key track of the host's Biped: the key times of one part of a biped,
// or of one of the three tracks of the biped's root (vertical, horizontal,
// turning). The pose a key holds is the part's pose (BipedControl); the
// track keeps only when the keys are, at most one key a time.
//
// Key edits are undoable while theHold is holding and tell the dependents
// REFMSG_CHANGE with PART_ALL.
#pragma once

#include <vector>

#include "ReferenceTarget.h"

constexpr Class_ID BIPED_TRACK_CLASS_ID(0x9158, 0);

class HOST_API BipedTrack : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return BIPED_TRACK_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Biped SubAnim"; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  int NumKeys() override { return static_cast<int>(times_.size()); }
  const std::vector<TimeValue>& KeyTimes() const { return times_; }
  // A key at t; nothing when there is one at t already.
  void AddKey(TimeValue t);
  // Replaces every key (sorted, duplicates dropped).
  void SetKeyTimes(std::vector<TimeValue> times);

 private:
  std::vector<TimeValue> times_;
};

namespace host {
HOST_API void RegisterBipedTrackClass();
}  // namespace host
