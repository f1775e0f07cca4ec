/*
 * Keeps one process-wide track set, plus the Workbench window and a scene-event registration, in
 * function-local statics. Opening the window registers a selection follower; each selection change
 * refills the set from the current selection. Closing the window, a follower that finds its window
 * gone, and a reset all end in StopFollowing, which unregisters and empties the set. The set holds
 * its controllers in slots whose order is fixed while they stay filled.
 */
#include "AnimationWorkbench.h"

#include <vector>

#include "Control.h"
#include "Hold.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "SceneEvents.h"
#include "WindowRegistry.h"

namespace {

// Slot i holds the i-th track; a deleted controller leaves its slot empty
// (the host empties it) until the set is filled again.
class TrackSet : public ReferenceTarget {
 public:
  TrackSet() { HoldInScene(); }

  Class_ID ClassID() override { return WORKBENCH_TRACK_SET_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/ = true) const override { s = host::kWorkbenchTrackSetName; }

  // References are the slots, empty ones included; sub-anims skip the empty ones.
  int NumRefs() override { return static_cast<int>(slots_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? slots_[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < NumRefs()) slots_[static_cast<size_t>(i)] = rtarg;
  }
  // Answering FALSE for every reference is what keeps the set from keeping its controllers alive.
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  // The tracks are the controllers the set holds now, in order.
  int NumSubs() override { return static_cast<int>(Tracks().size()); }
  // Indexes the filled slots only: with slots [A, empty, C], SubAnim(1) is C while GetReference(1)
  // is null.
  Animatable* SubAnim(int i) override {
    std::vector<ReferenceTarget*> tracks = Tracks();
    return i >= 0 && i < static_cast<int>(tracks.size()) ? tracks[static_cast<size_t>(i)] : nullptr;
  }
  WStr SubAnimName(int i, bool /*localized*/ = true) override {
    return SubAnim(i) ? WStr(L"Transform") : WStr();
  }

  // SetReference ignores an index past NumRefs, so each slot is pushed before the reference is
  // made into it. Undo is suspended, so refilling leaves no undo record.
  void Fill(const std::vector<INode*>& nodes) {
    host::HoldSuspendScope noUndo;
    Clear();
    for (INode* node : nodes) {
      Control* ctrl = node ? node->GetTMController() : nullptr;
      if (!ctrl) continue;
      slots_.push_back(nullptr);
      ReplaceReference(NumRefs() - 1, ctrl, FALSE);
    }
  }

  // References are released while their indices are still in range; the vector is shrunk only
  // afterwards.
  void Clear() {
    host::HoldSuspendScope noUndo;
    for (int i = NumRefs() - 1; i >= 0; --i)
      if (slots_[static_cast<size_t>(i)]) ReplaceReference(i, nullptr, FALSE);
    slots_.clear();
  }

  // Only the first matching slot is emptied, not erased, so later tracks keep their reference
  // indices until the next Fill.
  BOOL Remove(ReferenceTarget* ctrl) {
    if (!ctrl) return FALSE;
    for (int i = 0; i < NumRefs(); ++i) {
      if (slots_[static_cast<size_t>(i)] != ctrl) continue;
      host::HoldSuspendScope noUndo;
      ReplaceReference(i, nullptr, FALSE);
      return TRUE;
    }
    return FALSE;
  }

 private:
  std::vector<ReferenceTarget*> Tracks() const {
    std::vector<ReferenceTarget*> out;
    for (ReferenceTarget* t : slots_)
      if (t) out.push_back(t);
    return out;
  }

  std::vector<ReferenceTarget*> slots_;
};

TrackSet& Set() {
  // Never freed: the Track View's selection sets live as long as the host.
  static TrackSet* set = new TrackSet;
  return *set;
}

std::vector<INode*> SelectedNodes() {
  Interface* ip = GetCOREInterface();
  std::vector<INode*> nodes;
  for (int i = 0; i < ip->GetSelNodeCount(); ++i) nodes.push_back(ip->GetSelNode(i));
  return nodes;
}

// key 0 means no callback is registered.
struct Workbench {
  HWND window = nullptr;
  CallbackKey key = 0;
};

Workbench& State() {
  static Workbench state;
  return state;
}

// Can run when nothing is open: key 0 skips unregistering, and the set is emptied either way.
void StopFollowing() {
  Workbench& w = State();
  if (w.key) GetISceneEventManager()->UnRegisterCallback(w.key);
  w.key = 0;
  w.window = nullptr;
  Set().Clear();
}

// The Workbench shows the selection once a selection command is over.
class SelectionFollower : public INodeEventCallback {
 public:
  // The event's node list is ignored; the set is rebuilt from the whole current selection.
  void SelectionChanged(NodeKeyTab& /*nodes*/) override {
    if (!IsWindow(State().window)) {
      StopFollowing();  // the window was destroyed without closing it
      return;
    }
    Set().Fill(SelectedNodes());
  }
};

SelectionFollower& Follower() {
  static SelectionFollower follower;
  return follower;
}

// Runs at static initialisation so that every reset closes the Workbench; the stored value is not
// read.
const int kResetHook = host::AddResetHook([] { host::CloseAnimationWorkbench(); });

}  // namespace

namespace host {

HWND OpenAnimationWorkbench() {
  Workbench& w = State();
  if (IsWindow(w.window)) {
    ActivateWindow(w.window);
  } else {
    // Drops a registration left by a window that was destroyed without being closed, so only one
    // follower is ever registered.
    StopFollowing();
    w.window = OpenWindow(kAnimationWorkbenchTitle, WStr(), MainWindow());
    w.key = GetISceneEventManager()->RegisterCallback(&Follower());
  }
  Set().Fill(SelectedNodes());
  return w.window;
}

// The handle is read before StopFollowing clears it, and the answer says whether a window was
// actually destroyed.
BOOL CloseAnimationWorkbench() {
  const HWND window = State().window;
  const BOOL open = IsWindow(window);
  if (open) DestroyWindow(window);
  StopFollowing();
  return open;
}

ReferenceTarget* WorkbenchTrackSet() { return &Set(); }

BOOL RemoveFromWorkbenchTrackSet(ReferenceTarget* ctrl) { return Set().Remove(ctrl); }

}  // namespace host
