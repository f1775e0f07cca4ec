/*
 * Gives the biped's master three key tracks and registers its class. A new master makes one empty
 * BipedTrack per root track; its references, sub-anims and Track all index the same tracks_ array
 * and answer null outside 0 to 2. A clone copies each track through the remap.
 */
#include "BipedMaster.h"

#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Indexed by BipedRootTrack, so SubAnimName(2) gives the turning track's name.
const MCHAR* const kTrackNames[BIPED_NUM_ROOT_TRACKS] = {L"Vertical", L"Horizontal", L"Turning"};

host::StdClassDesc& MasterDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, BIPED_MASTER_CLASS_ID, L"Biped Master", L"",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new BipedMaster(loading != FALSE)); }, false);
  return desc;
}

}  // namespace

BipedMaster::BipedMaster(bool loading) {
  // A master made for loading keeps null tracks until the file's references arrive through
  // SetReference.
  if (loading) return;
  for (int i = 0; i < BIPED_NUM_ROOT_TRACKS; ++i) ReplaceReference(i, new BipedTrack);
}

BipedTrack* BipedMaster::Track(int i) { return i >= 0 && i < BIPED_NUM_ROOT_TRACKS ? tracks_[i] : nullptr; }

RefTargetHandle BipedMaster::GetReference(int i) { return Track(i); }

void BipedMaster::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is not a BipedTrack leaves the slot null.
  if (i >= 0 && i < BIPED_NUM_ROOT_TRACKS) tracks_[i] = dynamic_cast<BipedTrack*>(rtarg);
}

WStr BipedMaster::SubAnimName(int i, bool) {
  return i >= 0 && i < BIPED_NUM_ROOT_TRACKS ? WStr(kTrackNames[i]) : WStr();
}

RefTargetHandle BipedMaster::Clone(RemapDir& remap) {
  auto* c = new BipedMaster(true);
  remap.AddEntry(this, c);
  // Each track is cloned through the remap rather than shared.
  for (int i = 0; i < BIPED_NUM_ROOT_TRACKS; ++i) c->ReplaceReference(i, remap.CloneRef(tracks_[i]));
  BaseClone(this, c, remap);
  return c;
}

namespace host {

void RegisterBipedMasterClass() {
  // Both the static initializer below and the host library's load may call this; the flag
  // registers the class once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&MasterDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterBipedMasterClass(), true);
}  // namespace
