/*
 * Keeps a held transform for a footprint that has no keys, together with a list of keys sorted by
 * time. ValueAt chooses between them, SetValue decides whether to move the held transform or edit
 * the keys, and SetKeys swaps the key list in an undoable way. Save writes the held transform
 * followed by one chunk per key, and Load reads these back and sorts the keys.
 */
#include "CATFootprintTrans.h"

#include <algorithm>

#include "AnimateMode.h"
#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// One chunk of this ID is written for each key.
constexpr USHORT kKeyChunk = 0x0120;
// A footprint read from a file holds at most this many keys.
constexpr size_t kMaxKeys = 100000;

struct StoredKey {
  TimeValue t;
  Matrix3 tm;
};

host::StdClassDesc& FootprintDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_FOOTPRINT_TRANS_CLASS_ID, L"CAT Footprint", L"CAT",
      [](BOOL) -> void* { return static_cast<Animatable*>(new CATFootprintTrans); }, false);
  return desc;
}

}  // namespace

// Relies on keys_ being sorted by time; with keys at 0 and 100, time 50 gives key 0, time 150
// gives key 100, and time -10 gives key 0 as well.
Matrix3 CATFootprintTrans::ValueAt(TimeValue t) const {
  if (keys_.empty()) return tm_.Get();
  const Key* found = &keys_.front();
  for (const Key& k : keys_)
    if (k.first <= t) found = &k;
  return found->second;
}

void CATFootprintTrans::GetValue(TimeValue t, void* val, Interval&, GetSetMethod method) {
  auto* m = static_cast<Matrix3*>(val);
  *m = method == CTRL_RELATIVE ? ValueAt(t) * *m : ValueAt(t);
}

void CATFootprintTrans::SetKeys(std::vector<Key> keys) {
  // The old list is copied so that undo can put it back, and both undo and redo go through apply
  // so dependents are notified each time.
  std::vector<Key> old = keys_;
  auto apply = [this](const std::vector<Key>& k) {
    keys_ = k;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, keys] { apply(keys); });
  apply(keys);
}

void CATFootprintTrans::SetValue(TimeValue t, void* val, int, GetSetMethod method) {
  Matrix3 tm = *static_cast<Matrix3*>(val);
  if (method == CTRL_RELATIVE) tm = tm * ValueAt(t);
  auto at = std::find_if(keys_.begin(), keys_.end(), [t](const Key& k) { return k.first == t; });
  // Outside animate mode, with no key at t, only the held transform moves, and once any key exists
  // ValueAt ignores that transform.
  if (!Animating() && at == keys_.end()) {
    tm_.Set(tm);
    return;
  }
  // Edits a copy so that SetKeys still sees the old list to record for undo, and the sort keeps
  // the order ValueAt depends on.
  std::vector<Key> keys = keys_;
  auto same = std::find_if(keys.begin(), keys.end(), [t](const Key& k) { return k.first == t; });
  if (same != keys.end()) {
    same->second = tm;
  } else {
    keys.emplace_back(t, tm);
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.first < b.first; });
  }
  SetKeys(std::move(keys));
}

RefTargetHandle CATFootprintTrans::Clone(RemapDir& remap) {
  auto* c = new CATFootprintTrans;
  remap.AddEntry(this, c);
  tm_.CopyTo(c->tm_);
  // Held transform and keys are copied directly, without recording an undo step.
  c->keys_ = keys_;
  BaseClone(this, c, remap);
  return c;
}

IOResult CATFootprintTrans::Save(ISave* isave) {
  IOResult r = tm_.Save(isave);
  for (const Key& k : keys_)
    if (r == IO_OK) r = host::WriteValueChunk(isave, kKeyChunk, StoredKey{k.first, k.second});
  return r;
}

IOResult CATFootprintTrans::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    // Every chunk is offered to the held transform, and key chunks are also read as keys, up to
    // kMaxKeys of them.
    IOResult r = tm_.ReadChunk(iload);
    if (iload->CurChunkID() == kKeyChunk) {
      StoredKey k{0, Matrix3()};
      r = host::ReadValue(iload, k);
      if (r == IO_OK && keys_.size() >= kMaxKeys) r = IO_ERROR;
      if (r == IO_OK) keys_.emplace_back(k.t, k.tm);
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // Keys are sorted after loading because the file order is not relied on.
  std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.first < b.first; });
  // IO_END only means the chunks ran out, so it counts as success.
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterCATFootprintTransClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&FootprintDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterCATFootprintTransClass(), true);
}  // namespace
