/*
 * Holds one biped track's key times as a sorted vector without duplicates. AddKey builds the new
 * list and hands it to SetKeyTimes, which sorts, drops duplicates and, when the list really
 * changes, records an undo entry and notifies dependents. Save writes one chunk per key; Load
 * reads them back and sorts again.
 */
#include "BipedTrack.h"

#include <algorithm>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kKeyChunk = 0x0100;  // one key time
// Load fails once a file holds more than 1048576 keys.
constexpr size_t kMaxKeys = 1 << 20;

host::StdClassDesc& TrackDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, BIPED_TRACK_CLASS_ID, L"Biped SubAnim", L"",
      [](BOOL) -> void* { return static_cast<Animatable*>(new BipedTrack); }, false);
  return desc;
}

}  // namespace

void BipedTrack::AddKey(TimeValue t) {
  // binary_search needs times_ sorted, which SetKeyTimes and Load keep.
  if (std::binary_search(times_.begin(), times_.end(), t)) return;
  std::vector<TimeValue> now = times_;
  // upper_bound keeps the order: with keys {0, 10, 20}, a key at 15 goes in before 20.
  now.insert(std::upper_bound(now.begin(), now.end(), t), t);
  SetKeyTimes(std::move(now));
}

void BipedTrack::SetKeyTimes(std::vector<TimeValue> times) {
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  // An unchanged list, such as {20, 10, 10} set on {10, 20}, records no undo and sends no message.
  if (times == times_) return;
  auto apply = [this](const std::vector<TimeValue>& keys) {
    times_ = keys;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  const std::vector<TimeValue> old = times_;
  // Undo reapplies the old list and redo the new one; both go through apply, so each also notifies
  // dependents.
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, times] { apply(times); });
  apply(times);
}

RefTargetHandle BipedTrack::Clone(RemapDir& remap) {
  auto* c = new BipedTrack;
  remap.AddEntry(this, c);
  c->times_ = times_;
  BaseClone(this, c, remap);
  return c;
}

IOResult BipedTrack::Save(ISave* isave) {
  IOResult res = IO_OK;
  // After a failed write the remaining keys are skipped and that failure is returned.
  for (TimeValue t : times_)
    if (res == IO_OK) res = host::WriteValueChunk(isave, kKeyChunk, t);
  return res;
}

IOResult BipedTrack::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kKeyChunk) {
      TimeValue t = 0;
      if (times_.size() >= kMaxKeys)
        r = IO_ERROR;
      else if ((r = host::ReadValue(iload, t)) == IO_OK)
        times_.push_back(t);
    }
    // The chunk is closed before an error return so the loader stays balanced.
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // Keys from a file may be out of order or repeated.
  std::sort(times_.begin(), times_.end());
  times_.erase(std::unique(times_.begin(), times_.end()), times_.end());
  // IO_END means the chunks ran out normally.
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterBipedTrackClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&TrackDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterBipedTrackClass(), true);
}  // namespace
