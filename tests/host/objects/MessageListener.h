// A reference maker for tests: it holds targets in its slots and records
// every message it hears from them (the slot additions and removals the
// reference system announces are left out). A hook runs on each message,
// for tests that look at the sender while it is sending.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Hold.h"
#include "ReferenceTarget.h"

namespace objtest {

class MessageListener : public ReferenceMaker {
 public:
  struct Heard {
    ReferenceTarget* from;
    RefMessage msg;
    PartID part;
  };

  explicit MessageListener(int slots = 1, bool weak = false)
      : refs_(static_cast<size_t>(slots), nullptr), weak_(weak) {}
  ~MessageListener() override { DeleteAllRefsFromMe(); }

  void Watch(ReferenceTarget* t, int slot = 0) { ReplaceReference(slot, t); }

  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs_[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < NumRefs()) refs_[static_cast<size_t>(i)] = t;
  }
  BOOL IsRealDependency(ReferenceTarget*) override { return weak_ ? FALSE : TRUE; }

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL) override {
    if (message == REFMSG_REF_ADDED || message == REFMSG_REF_DELETED) return REF_SUCCEED;
    heard.push_back({hTarget, message, partID});
    if (onHeard) onHeard(heard.back());
    return REF_SUCCEED;
  }

  int Count(RefMessage m) const {
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [m](const Heard& h) { return h.msg == m; }));
  }
  std::vector<RefMessage> Messages() const {
    std::vector<RefMessage> out;
    for (const Heard& h : heard) out.push_back(h.msg);
    return out;
  }
  void Clear() { heard.clear(); }

  std::vector<Heard> heard;
  std::function<void(const Heard&)> onHeard;

 private:
  std::vector<ReferenceTarget*> refs_;
  bool weak_;
};

// Frees, at the end of a test, the objects it made that nothing holds
// (those still alive: objects freed meanwhile are skipped).
class Loose {
 public:
  ~Loose() {
    theHold.ClearBuffer();
    for (auto it = objs_.rbegin(); it != objs_.rend(); ++it)
      if (Animatable::GetAnimByHandle(it->second) == it->first) it->first->MaybeAutoDelete();
  }
  template <class T>
  T* operator()(T* obj) {
    if (obj) objs_.emplace_back(obj, obj->GetHandle());
    return obj;
  }

 private:
  std::vector<std::pair<ReferenceTarget*, AnimHandle>> objs_;
};

// Runs body inside one undo entry.
template <class Fn>
void Undoable(Fn body, const MCHAR* name = L"Test") {
  theHold.Begin();
  body();
  theHold.Accept(name);
}

}  // namespace objtest
