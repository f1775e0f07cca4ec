// The master of one host Biped: what belongs to the biped as a whole and is
// animated, referenced by the biped's root controller (its reference 0).
// It holds the root's three key tracks (references 0 to 2, also the root
// controller's sub-anims 0 to 2): vertical, horizontal and turning. A key
// on any of them is a change of the master, which its dependents hear
// (REFMSG_CHANGE, passed on from the track).
#pragma once

#include "BipedTrack.h"

constexpr Class_ID BIPED_MASTER_CLASS_ID(0x9159, 0);

// The root's tracks, in sub-anim order.
enum BipedRootTrack { BIPED_TRACK_VERTICAL = 0, BIPED_TRACK_HORIZONTAL = 1, BIPED_TRACK_TURNING = 2 };
constexpr int BIPED_NUM_ROOT_TRACKS = 3;

class HOST_API BipedMaster : public ReferenceTarget {
 public:
  // A new master gets three empty tracks; one made to be loaded gets its
  // tracks from the file.
  explicit BipedMaster(bool loading = false);

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return BIPED_MASTER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Biped Master"; }
  int NumRefs() override { return BIPED_NUM_ROOT_TRACKS; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return BIPED_NUM_ROOT_TRACKS; }
  Animatable* SubAnim(int i) override { return Track(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  // Null outside the three tracks.
  BipedTrack* Track(int i);

 private:
  BipedTrack* tracks_[BIPED_NUM_ROOT_TRACKS] = {};
};

namespace host {
HOST_API void RegisterBipedMasterClass();
}  // namespace host
