// A helper object for the scene-file tests: a table of reference slots,
// some of them weak, that logs every SetReference with what its target's
// own slot 0 held at that moment; it can refuse to save or to load, and can
// register a post-load callback that logs when it runs.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ChunkIO.h"
#include "Object.h"
#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace filetest {

constexpr Class_ID HOLDER_CLASS_ID(0x7e570f11, 0x1);

// One log shared by every Holder across all tests; entries pile up in call order until a test
// clears it.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class Holder : public HelperObject {
 public:
  // Chunk ids written by Save and read by Load; Load skips any other id.
  enum : USHORT { kChunkCount = 1, kChunkWeak = 2, kChunkFailLoad = 3, kChunkTag = 4, kChunkCallback = 5 };

  std::string tag;
  std::vector<ReferenceTarget*> refs;
  // Slot indices whose targets IsRealDependency does not count.
  std::set<int> weakSlots;
  bool failSave = false;
  bool failLoad = false;  // saved: the loaded copy refuses its data
  // Save writes the priority only when it is 0 or more, so the default -1 loads with no callback.
  int callbackPriority = -1;  // >= 0: registers a post-load callback when loaded

  Class_ID ClassID() override { return HOLDER_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"TestHolder"; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }

  int NumRefs() override { return static_cast<int>(refs.size()); }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < NumRefs() ? refs[static_cast<size_t>(i)] : nullptr; }
  // Out-of-range slots are ignored and not logged. Example: tag "a", slot 1, target whose slot 0
  // is filled logs "a:1:full"; a null target, or one with no slots, logs "a:1:-".
  void SetReference(int i, RefTargetHandle t) override {
    if (i < 0 || i >= NumRefs()) return;
    refs[static_cast<size_t>(i)] = t;
    std::string seen = "-";
    if (t && t->NumRefs() > 0) seen = t->GetReference(0) ? "full" : "empty";
    Log().push_back(tag + ":" + std::to_string(i) + ":" + seen);
  }
  // A target held both in a weak slot and in a strong slot still counts as a real dependency.
  BOOL IsRealDependency(ReferenceTarget* t) override {
    for (int i = 0; i < NumRefs(); ++i)
      if (refs[static_cast<size_t>(i)] == t && !weakSlots.count(i)) return TRUE;
    return FALSE;
  }

  // Only the slot count is saved, not the targets, so a loaded copy starts with null slots until
  // SetReference fills them.
  IOResult Save(ISave* isave) override {
    if (failSave) return IO_ERROR;
    host::WriteValueChunk(isave, kChunkCount, static_cast<int>(refs.size()));
    for (int w : weakSlots) host::WriteValueChunk(isave, kChunkWeak, w);
    if (failLoad) host::WriteValueChunk(isave, kChunkFailLoad, 1);
    host::WriteStringChunk(isave, kChunkTag, WStr::FromUTF8(tag));
    if (callbackPriority >= 0) host::WriteValueChunk(isave, kChunkCallback, callbackPriority);
    return IO_OK;
  }

  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      int v = 0;
      switch (iload->CurChunkID()) {
        case kChunkCount:
          if (host::ReadValue(iload, v) != IO_OK) return IO_ERROR;
          // Replaces any earlier slot table with v null slots.
          refs.assign(static_cast<size_t>(v), nullptr);
          break;
        case kChunkWeak:
          if (host::ReadValue(iload, v) != IO_OK) return IO_ERROR;
          weakSlots.insert(v);
          break;
        // A file saved with failLoad set is refused here as soon as this chunk is reached.
        case kChunkFailLoad:
          return IO_ERROR;
        case kChunkTag: {
          WStr s;
          if (iload->ReadWStringChunk(s) != IO_OK) return IO_ERROR;
          tag = s.ToUTF8();
          break;
        }
        case kChunkCallback:
          if (host::ReadValue(iload, v) != IO_OK) return IO_ERROR;
          callback_.owner = this;
          callback_.priority = v;
          // callback_ is a member, so the registered pointer stays valid as long as this Holder
          // lives.
          iload->RegisterPostLoadCallback(&callback_);
          break;
        default:
          break;
      }
      iload->CloseChunk();
    }
    // Running out of chunks (IO_END) is success; any other stop is an error.
    return res == IO_END ? IO_OK : IO_ERROR;
  }

 private:
  struct Callback : PostLoadCallback {
    Holder* owner = nullptr;
    int priority = 5;
    // Logs one mark per slot, "x" if set and "." if null. Example: tag "h", slots {p, null, q},
    // opening gives "postload:h:x.x:open".
    void proc(ILoad* iload) override {
      std::string refs;
      for (auto* r : owner->refs) refs += r ? "x" : ".";
      Log().push_back("postload:" + owner->tag + ":" + refs + (iload->IsMerging() ? ":merge" : ":open"));
    }
    int Priority() override { return priority; }
  };
  Callback callback_;
};

inline void RegisterTestClasses() {
  // The static initializer runs once per process, so the class is registered only once; the static
  // descriptor keeps the registered address valid.
  static bool done = [] {
    static host::StdClassDesc desc(HELPER_CLASS_ID, HOLDER_CLASS_ID, L"TestHolder", L"Test",
                                   [](BOOL) -> void* { return new Holder(); });
    host::RegisterHostClass(&desc);
    return true;
  }();
  (void)done;
}

}  // namespace filetest
