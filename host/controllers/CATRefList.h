// A CAT part that holds a variable list of parts as its references and
// sub-anims, in order (a layered transform's per-layer values, a limb's
// footstep tracks). Appending and removing are undoable and tell the
// dependents REFMSG_SUBANIM_STRUCTURE_CHANGED; the number of entries is saved in one
// chunk of the owner's data and the entries as its references.
#pragma once

#include <vector>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "RefMessages.h"
#include "ReferenceTarget.h"
#include "RemapDir.h"
#include "SceneIO.h"

template <class Base>
class CATRefList : public Base {
 public:
  int NumRefs() override { return NumEntries(); }
  RefTargetHandle GetReference(int i) override { return Entry(i); }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < NumEntries()) entries_[static_cast<size_t>(i)] = rtarg;
  }
  int NumSubs() override { return NumEntries(); }
  Animatable* SubAnim(int i) override { return Entry(i); }

  int NumEntries() const { return static_cast<int>(entries_.size()); }
  ReferenceTarget* Entry(int i) const {
    return i >= 0 && i < NumEntries() ? entries_[static_cast<size_t>(i)] : nullptr;
  }
  void AppendEntry(ReferenceTarget* entry) {
    const size_t n = entries_.size();
    // The slot exists before the entry moves in, and goes after it left.
    host::PutRestore(
        this,
        [this, n] {
          entries_.resize(n, nullptr);
          NotifyStructure();
        },
        [this, n] { entries_.resize(n + 1, nullptr); });
    entries_.resize(n + 1, nullptr);
    this->ReplaceReference(static_cast<int>(n), entry);
    host::PutRestore(
        this, [] {}, [this] { NotifyStructure(); });
    NotifyStructure();
  }
  // The entries after i move down one place; the last slot goes.
  void RemoveEntry(int i) {
    const int n = NumEntries();
    if (i < 0 || i >= n) return;
    host::PutRestore(
        this, [this] { NotifyStructure(); }, [] {});
    for (int j = i; j < n - 1; ++j) this->ReplaceReference(j, entries_[static_cast<size_t>(j + 1)]);
    this->ReplaceReference(n - 1, nullptr);
    const size_t old = static_cast<size_t>(n);
    host::PutRestore(
        this, [this, old] { entries_.resize(old, nullptr); },
        [this, old] {
          entries_.resize(old - 1, nullptr);
          NotifyStructure();
        });
    entries_.resize(old - 1, nullptr);
    NotifyStructure();
  }

 protected:
  void CloneEntriesTo(CATRefList& c, RemapDir& remap) {
    c.entries_.resize(entries_.size(), nullptr);
    for (size_t i = 0; i < entries_.size(); ++i) c.ReplaceReference(static_cast<int>(i), remap.CloneRef(entries_[i]));
  }
  IOResult SaveCount(ISave* isave) { return host::WriteValueChunk(isave, kCountChunk, NumEntries()); }
  IOResult LoadCount(ILoad* iload) {
    IOResult res = IO_OK;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      if (iload->CurChunkID() == kCountChunk) {
        int n = 0;
        r = host::ReadCount(iload, kMaxEntries, n);
        if (r == IO_OK) entries_.resize(static_cast<size_t>(n), nullptr);
      }
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  static constexpr USHORT kCountChunk = 0x0100;
  // A list read from a file holds at most this many entries.
  static constexpr int kMaxEntries = 4096;
  void NotifyStructure() { this->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }
  std::vector<ReferenceTarget*> entries_;
};
