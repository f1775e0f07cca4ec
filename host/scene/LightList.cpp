/*
 * Keeps one process-wide object that weakly references the scene's root node in slot 0 and each
 * light node after it. Start-up, reset, new, open and merge notifications, and a host reset hook,
 * rebuild it by walking the scene tree depth first. A node-added notification appends a single
 * light after squeezing out emptied slots. Every edit runs with undo holding suspended.
 * SceneLightList rebuilds first when slot 0 does not hold the current root.
 */
#include "LightList.h"

#include <unordered_set>
#include <vector>

#include "DerivedObject.h"
#include "Hold.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "Notify.h"
#include "NotifyCodes.h"

namespace {

// Peels derived-object layers through I_DERIVEDOBJECT down to the base object, then tests its
// superclass. Null, the root, a derived object without that interface, and an empty object
// reference all give false.
bool IsLightNode(INode* node) {
  if (!node || node->IsRootNode()) return false;
  Object* obj = node->GetObjectRef();
  while (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
    auto* derived = static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT));
    if (!derived) return false;
    obj = derived->GetObjRef();
  }
  return obj && obj->SuperClassID() == LIGHT_CLASS_ID;
}

// Slot 0 the root, slots 1.. the light nodes. Slot numbers move when the
// list is compacted, so its edits stay out of the undo buffer (the host's
// undo records keep slot numbers).
class LightListObject : public ReferenceTarget {
 public:
  LightListObject() { HoldInScene(); }

  Class_ID ClassID() override { return LIGHT_LIST_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Light List"; }

  int NumRefs() override { return static_cast<int>(slots_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? slots_[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < NumRefs()) slots_[static_cast<size_t>(i)] = rtarg;
  }
  // FALSE for every target marks all of the list's references as weak ones.
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  // Pops every light slot from the end and puts the current root in slot 0 only when it differs,
  // so an unchanged root keeps its link. The lights below it are then appended afresh.
  void Rebuild() {
    host::HoldSuspendScope noUndo;
    while (slots_.size() > 1) DropLast();
    if (slots_.empty()) slots_.push_back(nullptr);
    INode* root = GetCOREInterface()->GetRootNode();
    if (slots_[0] != root) ReplaceReference(0, root);
    AddLightsBelow(root);
  }

  // A changed root means a full rebuild, which already picks up node. Otherwise emptied slots go
  // first, so the duplicate scan and the new last slot see only live entries. Example: [root, A,
  // null, B] compacts to [root, A, B], and a new light C lands in slot 3.
  void Add(INode* node) {
    if (!IsLightNode(node)) return;
    host::HoldSuspendScope noUndo;
    INode* root = GetCOREInterface()->GetRootNode();
    if (slots_.empty()) slots_.push_back(nullptr);
    if (slots_[0] != root) {
      Rebuild();
      return;
    }
    Compact();
    for (size_t i = 1; i < slots_.size(); ++i)
      if (slots_[i] == node) return;
    slots_.push_back(nullptr);
    // The slot is pushed empty first so that NumRefs already covers the index that
    // ReplaceReference writes through SetReference.
    ReplaceReference(NumRefs() - 1, node);
  }

  std::vector<INode*> Lights() const {
    std::vector<INode*> out;
    for (size_t i = 1; i < slots_.size(); ++i)
      if (slots_[i]) out.push_back(static_cast<INode*>(slots_[i]));
    return out;
  }

 private:
  // The link is released while the index is still inside NumRefs; an already empty slot is simply
  // popped.
  void DropLast() {
    if (slots_.back()) ReplaceReference(NumRefs() - 1, nullptr);
    slots_.pop_back();
  }

  // Takes out the slots of deleted lights (emptied by the host).
  void Compact() {
    std::vector<ReferenceTarget*> kept;
    for (size_t i = 1; i < slots_.size(); ++i)
      if (slots_[i]) kept.push_back(slots_[i]);
    // No slot was emptied, so nothing moves.
    if (kept.size() + 1 == slots_.size()) return;
    // Only null slots leave; the others keep their targets, so no link of
    // the host changes.
    slots_.resize(1);
    slots_.insert(slots_.end(), kept.begin(), kept.end());
  }

  // Children are visited in order and recursed into whether or not they are lights, so lights
  // parented under other nodes are found too.
  void AddLightsBelow(INode* node) {
    if (!node) return;
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
      INode* child = node->GetChildNode(i);
      if (IsLightNode(child)) {
        slots_.push_back(nullptr);
        ReplaceReference(NumRefs() - 1, child);
      }
      AddLightsBelow(child);
    }
  }

  std::vector<ReferenceTarget*> slots_;
};

LightListObject& List() {
  // Never freed: it lives as long as the host's scene does.
  static LightListObject* list = new LightListObject;
  return *list;
}

// callParam carries the added node; a missing info passes null, which Add rejects.
void OnNodeAdded(void*, NotifyInfo* info) { List().Add(static_cast<INode*>(info ? info->callParam : nullptr)); }
void OnSceneReplaced(void*, NotifyInfo*) { List().Rebuild(); }

// Runs once during static initialisation through kRegistered, which also creates the list object
// on first use.
int Register() {
  // The scene has its light list from start-up on.
  RegisterNotification(OnSceneReplaced, nullptr, NOTIFY_SYSTEM_STARTUP);
  host::AddResetHook([] { List().Rebuild(); });
  RegisterNotification(OnNodeAdded, nullptr, NOTIFY_SCENE_ADDED_NODE);
  RegisterNotification(OnSceneReplaced, nullptr, NOTIFY_SYSTEM_POST_RESET);
  RegisterNotification(OnSceneReplaced, nullptr, NOTIFY_SYSTEM_POST_NEW);
  RegisterNotification(OnSceneReplaced, nullptr, NOTIFY_FILE_POST_OPEN);
  RegisterNotification(OnSceneReplaced, nullptr, NOTIFY_FILE_POST_MERGE);
  return 0;
}

const int kRegistered = Register();

}  // namespace

namespace host {

ReferenceTarget* SceneLightList() {
  LightListObject& list = List();
  // Builds on first request, or again when the scene's root has changed since the last build.
  if (list.NumRefs() == 0 || list.GetReference(0) != GetCOREInterface()->GetRootNode()) list.Rebuild();
  return &list;
}

void RebuildSceneLightList() { List().Rebuild(); }

std::vector<INode*> SceneLightNodes() { return List().Lights(); }

}  // namespace host
