/*
 * Records a user's edits to a particle-flow source or event list object (the reference's anim) so
 * they can be replayed on the list merged in after a reload. A monitored table mirrors the live
 * action list entry for entry, and each message from the anim is handled by comparing the two:
 * toggles, inserted actions and removed actions go into the toggled and added tables, and for a
 * source, wired and unwired events go into the added-connection and deleted tables. References are
 * laid out as 0 the anim, 1 the collected node, then one per added action, then one per added
 * connection. Override locates the merged list and PostOverride replays the tables onto it. Save
 * and Load write the tables as chunks, and the duplicate phase temporarily swaps node and action
 * objects until ReleaseTempState swaps them back.
 */
#include "refanim_kinds/RefAnimPFSource.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>

#include "DependentIterator.h"
#include "Hold.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "PFInterfaces.h"
#include "ParamBlock2.h"
#include "ParticleFlow.h"
#include "SceneFile.h"
#include "SuperClassIds.h"
#include "core/ClassTests.h"
#include "core/CopiedNodeReferences.h"
#include "core/DependencySearch.h"
#include "core/EmptyBaseObject.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/RefHolder.h"
#include "core/StringLoader.h"
#include "model/RefNode.h"
#include "model/VantorelRefMessages.h"
#include "refanim/RecordPostSave.h"
#include "refanim_kinds/PFActionsRestore.h"
#include "refanim_kinds/PFConnectionsRestore.h"

namespace {

// String resource id for the type name; GetTypeName falls back to the class name when the resource
// yields nothing.
constexpr int kTypeNameString = 253;
// Kind codes returned by GetKind, chosen by isSource_.
constexpr int kKindSource = 0x30016;
constexpr int kKindEvent = 0x30017;
// Class ids of the two list classes that IsPFListClass accepts and of the parent object whose
// child Collect detaches.
constexpr Class_ID kSourceClassID(0x50320c9a, 0);
constexpr Class_ID kEventClassID(0x74f93b03, 0x1eb34300);
constexpr Class_ID kParentClassID(0x74f93b01, 0x1eb34300);
// Sent after nodes were cloned.
constexpr int kNotifyPostNodesCloned = 135;
// A count in a file larger than this is damage: no particle system holds
// that many actions or events.
constexpr int kMaxCount = 1 << 16;

// Chunk ids of the record after REFANIM_CHUNK_BASE. Save writes them in this order; Load
// dispatches on the id, but the monitored chunks link to added and toggled entries by position, so
// those must already be loaded.
constexpr USHORT kChunkSourceFlag = 42;
constexpr USHORT kChunkToggledCount = 43;
constexpr USHORT kChunkToggled = 44;
constexpr USHORT kChunkAddedCount = 45;
constexpr USHORT kChunkAdded = 46;
constexpr USHORT kChunkAddedConnCount = 47;
constexpr USHORT kChunkDeletedCount = 48;
constexpr USHORT kChunkDeleted = 49;
constexpr USHORT kChunkMonitoredCount = 52;
constexpr USHORT kChunkMonitored = 53;

// A null object is not a list.
bool IsPFListClass(ReferenceTarget* obj) {
  return obj && (obj->ClassID() == kSourceClassID || obj->ClassID() == kEventClassID);
}

// Null-tolerant: a missing node yields no object.
Object* ObjectOf(INode* node) { return node ? node->GetObjectRef() : nullptr; }

// Nearest match of name to hint among count entries (name(i) empty-able).
template <class NameAt>
int FindNearestByName(int count, int hint, const WStr& name, NameAt nameAt) {
  auto matches = [&](int k) {
    WStr n;
    return nameAt(k, n) && n == name;
  };
  // Without a usable hint, the last matching entry wins.
  if (hint < 0 || hint >= count) {
    for (int k = count - 1; k >= 0; --k)
      if (matches(k)) return k;
    return -1;
  }
  if (matches(hint)) return hint;
  int f = -1, b = -1;
  for (int k = hint + 1; k < count; ++k)
    if (matches(k)) {
      f = k;
      break;
    }
  for (int k = hint - 1; k >= 0; --k)
    if (matches(k)) {
      b = k;
      break;
    }
  // On equal distance the forward match is preferred, e.g. hint 2 with matches at 1 and 3 returns
  // 3.
  if (f >= 0 && b >= 0) return f - hint <= hint - b ? f : b;
  return f >= 0 ? f : b;
}

// Names come from GetPFActionName, so a node with a RefNode is matched by the RefNode's name.
int FindPFActionByName(IPFActionList* list, int hint, const WStr& name) {
  return FindNearestByName(list->NumActions(), hint, name, [list](int k, WStr& out) {
    INode* node = list->GetAction(k);
    if (!node) return false;
    out = GetPFActionName(node);
    return true;
  });
}

int FindPFConnectionByName(IPFActionListSet* set, int hint, const WStr& name) {
  return FindNearestByName(set->NumActionLists(), hint, name, [set](int k, WStr& out) {
    INode* node = set->GetActionList(k);
    if (!node) return false;
    out = GetPFActionName(node);
    return true;
  });
}

// The action node is used by another particle system than object's.
bool IsPFActionUsedElsewhere(INode* action, ReferenceTarget* object) {
  // The dependents are gathered first and the iterator is closed before the checks below run.
  if (!action) return false;
  std::vector<ReferenceMaker*> dependents;
  {
    DependentIterator it(action);
    while (ReferenceMaker* dep = it.Next()) dependents.push_back(dep);
  }
  for (ReferenceMaker* dep : dependents) {
    // A record of this class whose added table holds the node counts as use elsewhere, whichever
    // object it records; its other relations are not examined.
    if (dep->ClassID() == REFANIM_PFSOURCE_CLASS_ID) {
      auto* record = static_cast<RefAnimPFSource*>(dep);
      for (const auto& a : record->Tables().added)
        if (a->action == action) return true;
      continue;
    }
    // The list objects of another system hold the action directly.
    auto* target = dynamic_cast<ReferenceTarget*>(dep);
    // Another list object counts only while some node holds it, so a list object outside the scene
    // does not count.
    if (target && target != object && IsPFListClass(target) && FindDependentNode(target)) return true;
    // A list can also reach the action through its parameter block; the block's owner is then
    // tested like a direct dependent.
    if (dep->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID) {
      ReferenceMaker* owner = GetPBlockOwner(static_cast<IParamBlock2*>(dep));
      auto* ownerTarget = dynamic_cast<ReferenceTarget*>(owner);
      if (ownerTarget && ownerTarget != object && IsPFListClass(ownerTarget) && FindDependentNode(ownerTarget))
        return true;
    }
  }
  return false;
}

// Formats a value for the data string: Number(3) gives "(3), ".
WStr Number(long long n) {
  WStr s;
  s.printf(L"(%lld), ", n);
  return s;
}

// An address as a number, whatever the pointer width.
WStr Address(const void* p) {
  WStr s;
  // The pointer goes through uintptr_t to unsigned long long, so %llu fits on both 32- and 64-bit
  // builds.
  s.printf(L"(%llu), ", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
  return s;
}

// Targets that are not nodes become null.
INode* NodeOfTarget(ReferenceTarget* t) { return dynamic_cast<INode*>(t); }

}  // namespace

// A RefNode's name is preferred over the node's own; a null node yields an empty string.
WStr GetPFActionName(INode* node) {
  if (!node) return WStr();
  if (RefNode* refNode = GetRefNodeFromAnim(node)) return refNode->GetName();
  return WStr(node->GetName());
}

RefAnimPFSource::RefAnimPFSource(int isSource) : isSource_(isSource) {}

RefAnimPFSource::~RefAnimPFSource() {
  // Every registration the record can hold, so that no broadcast reaches a
  // freed record (68 and 135 are otherwise dropped only when they fire).
  UnRegisterNotification(OnPostOpenRelink, this, NOTIFY_FILE_POST_OPEN);
  UnRegisterNotification(OnPostOpenRelink, this, NOTIFY_MERGE_DONE);
  DisarmRecordPostSave(OnPostSaveRefresh, this);
  UnRegisterNotification(OnDuplicateNodeDeleted, this, NOTIFY_SCENE_PRE_DELETED_NODE);
  UnRegisterNotification(OnClonedActionsRestore, this, kNotifyPostNodesCloned);
  // Drops every reference: anim, collected node, added actions and added connections.
  DeleteAllRefsFromMe();
}

int RefAnimPFSource::GetKind() { return isSource_ ? kKindSource : kKindEvent; }

WStr RefAnimPFSource::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimPFSource");
}

// ---- references ----

int RefAnimPFSource::NumRefs() { return 2 + static_cast<int>(tables_.added.size() + addedConnections_.size()); }

// Example: with 2 added actions and 3 connections, index 5 gives c = 5 - 2 - 2 = 1, i.e.
// addedConnections_[1]. Indices past the end yield null.
RefTargetHandle RefAnimPFSource::GetReference(int i) {
  if (i < 1) return RefAnim::GetReference(0);
  if (i == 1) return collectedNode_;
  const int a = static_cast<int>(tables_.added.size());
  if (i - 2 < a) return tables_.added[static_cast<size_t>(i - 2)]->action;
  const int c = i - 2 - a;
  return c < static_cast<int>(addedConnections_.size()) ? addedConnections_[static_cast<size_t>(c)] : nullptr;
}

void RefAnimPFSource::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 1) {
    RefAnim::SetReference(0, rtarg);
    // The relink callbacks are armed only when a target is set outside any operation phase;
    // OnPostOpenRelink removes both after its first call.
    if (rtarg && GetOperationPhase() == VT_PHASE_NONE) {
      RegisterNotification(OnPostOpenRelink, this, NOTIFY_FILE_POST_OPEN);
      RegisterNotification(OnPostOpenRelink, this, NOTIFY_MERGE_DONE);
    }
    return;
  }
  if (i == 1) {
    collectedNode_ = NodeOfTarget(rtarg);
    return;
  }
  const int a = static_cast<int>(tables_.added.size());
  if (i - 2 < a) {
    AddedAction& entry = *tables_.added[static_cast<size_t>(i - 2)];
    entry.action = NodeOfTarget(rtarg);
    // The handle is kept beside the node so ApplyPFActionTables can tell whether that node still
    // exists under it.
    entry.handle = entry.action ? Animatable::GetHandleByAnim(entry.action) : 0;
    return;
  }
  const int c = i - 2 - a;
  if (c < static_cast<int>(addedConnections_.size())) addedConnections_[static_cast<size_t>(c)] = NodeOfTarget(rtarg);
}

BOOL RefAnimPFSource::IsRealDependency(ReferenceTarget* rtarg) {
  // The anim is a real dependency only in duplicate mode; every other reference always is.
  if (rtarg && rtarg == GetAnim()) return duplicateMode_;
  return TRUE;
}

void RefAnimPFSource::SetFlag(BYTE mask, BOOL on, BOOL undoable) {
  // REFANIM_LOCDEP is ignored in both directions, so this record never carries it.
  if (mask == REFANIM_LOCDEP) return;
  RefAnim::SetFlag(mask, on, undoable);
}

void RefAnimPFSource::SetModifiedWithUndo() {
  // Only the first change is put in the undo stack; later calls see the flag already set.
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimPFSource::SetAddedNode(int position, INode* node) {
  // The reference change itself is kept out of the undo stack; ReplaceReference's FALSE leaves the
  // old node alive even if this was its last reference.
  host::HoldSuspendScope off;
  ReplaceReference(2 + position, node, FALSE);
}

IPFActionList* RefAnimPFSource::ListOf(ReferenceTarget* object) {
  // Each step may fail (no object, no particle object, no interface), and the result is then null.
  auto* obj = dynamic_cast<Object*>(object);
  Object* pf = obj ? GetPFObject(obj) : nullptr;
  return pf ? dynamic_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
}

IPFActionListSet* RefAnimPFSource::SetOf(ReferenceTarget* object) {
  auto* obj = dynamic_cast<Object*>(object);
  Object* pf = obj ? GetPFObject(obj) : nullptr;
  return pf ? dynamic_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE)) : nullptr;
}

INode* RefAnimPFSource::MonitoredNodeInList(IPFActionList* list, size_t k) const {
  // Returns the monitored node only if the live list still holds that same node at position k; a
  // shifted, shortened or changed list gives null.
  INode* node = k < tables_.monitored.size() ? tables_.monitored[k]->action : nullptr;
  return node && list && static_cast<int>(k) < list->NumActions() && list->GetAction(static_cast<int>(k)) == node
             ? node
             : nullptr;
}

// ---- tables ----

void RefAnimPFSource::ClearTables() {
  // References are released before the tables are reset, while NumRefs still counts the added
  // entries.
  for (int i = static_cast<int>(tables_.added.size()) - 1; i >= 0; --i)
    if (tables_.added[static_cast<size_t>(i)]->action) SetAddedNode(i, nullptr);
  tables_ = PFActionTables();
}

void RefAnimPFSource::ApplyPFActionTables(const PFActionTables& from) {
  // The node references leave through the reference system and come back
  // the same way, so the host's graph always matches the tables.
  for (int i = static_cast<int>(tables_.added.size()) - 1; i >= 0; --i)
    if (tables_.added[static_cast<size_t>(i)]->action) SetAddedNode(i, nullptr);
  // The copy's node pointers are cleared so the new table holds no node until SetAddedNode sets it
  // through the reference system below.
  PFActionTables copy = from.Copy();
  for (auto& a : copy.added) {
    a->action = nullptr;
    a->handle = 0;
  }
  tables_ = std::move(copy);
  for (size_t i = 0; i < from.added.size(); ++i) {
    const AddedAction& a = *from.added[i];
    // Only a node still registered under its saved handle is referenced again, so a node deleted
    // since the tables were taken stays out.
    if (a.action && Animatable::GetAnimByHandle(a.handle) == static_cast<Animatable*>(a.action))
      SetAddedNode(static_cast<int>(i), a.action);
  }
}

void RefAnimPFSource::ApplyDeletedConnections(const DeletedConnections& from) {
  deleted_ = CopyDeletedConnections(from);
}

void RefAnimPFSource::Renumber(int from) {
  // A negative start is clamped to 0. Linked added and toggled entries take the position of their
  // monitored entry.
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < tables_.monitored.size(); ++i) {
    MonitoredAction& m = *tables_.monitored[i];
    if (m.added) m.added->index = static_cast<int>(i);
    if (m.toggled) m.toggled->index = static_cast<int>(i);
  }
}

// Actions shared with another particle system are removed from the live list itself, not only left
// out of the table; k does not advance after a removal, so the next action moved into position k
// is tested too.
void RefAnimPFSource::RebuildMonitoredActions(IPFActionList* list, ReferenceTarget* object) {
  tables_.monitored.clear();
  if (!list) return;
  for (int k = 0; k < list->NumActions();) {
    INode* action = list->GetAction(k);
    if (IsPFActionUsedElsewhere(action, object)) {
      list->RemoveAction(k);
      continue;
    }
    auto m = std::make_unique<MonitoredAction>();
    m->action = action;
    m->active = list->IsActionActive(k);
    tables_.monitored.push_back(std::move(m));
    ++k;
  }
}

void RefAnimPFSource::SnapshotConnections(IPFActionListSet* set) {
  // Only the live wiring's order is kept; RecordConnectionChange compares against it.
  monitoredConnections_.clear();
  if (!set) return;
  for (int k = 0; k < set->NumActionLists(); ++k) monitoredConnections_.push_back(set->GetActionList(k));
}

void RefAnimPFSource::SetAnim(ReferenceTarget* anim) {
  // The tables are built from the new anim before the base class takes it; only sources track
  // connections.
  if (anim) {
    RebuildMonitoredActions(ListOf(anim), anim);
    if (isSource_) SnapshotConnections(SetOf(anim));
  }
  RefAnim::SetAnim(anim);
}

// ---- live recording ----

void RefAnimPFSource::RecordToggles() {
  // Compares the monitored active flag with the live one over the positions both hold. A single
  // restore object is made at the first real change, and only while the host holds, so all toggles
  // of one message undo together.
  IPFActionList* list = ListOf(GetAnim());
  if (!list) return;
  const int n = std::min(static_cast<int>(tables_.monitored.size()), list->NumActions());
  PFActionsRestore* restore = nullptr;
  for (int k = 0; k < n; ++k) {
    MonitoredAction& m = *tables_.monitored[static_cast<size_t>(k)];
    const int a = list->IsActionActive(k);
    // Compared as booleans, so stored values 2 and 1 count as the same state.
    if ((m.active != 0) == (a != 0)) continue;
    if (!restore && theHold.Holding()) restore = new PFActionsRestore(this);
    // A toggle of an added or already toggled action updates its entry; only a first toggle of a
    // file action adds a toggled entry and marks the record modified.
    if (m.added) {
      m.added->active = a;
    } else if (m.toggled) {
      m.toggled->active = a;
    } else {
      auto t = std::make_unique<ToggledAction>();
      t->name = GetPFActionName(list->GetAction(k));
      t->index = k;
      t->active = a;
      m.toggled = t.get();
      tables_.toggled.push_back(std::move(t));
      SetModifiedWithUndo();
    }
    m.active = a;
  }
  if (restore) theHold.Put(restore);
}

// Handles one inserted or one removed action per message: the first position where the live list
// and the monitored table differ is the changed one.
void RefAnimPFSource::RecordActionListChange() {
  IPFActionList* list = ListOf(GetAnim());
  if (!list) return;
  const int m = static_cast<int>(tables_.monitored.size());
  const int n = list->NumActions();
  if (m == n) return;
  PFActionsRestore* restore = theHold.Holding() ? new PFActionsRestore(this) : nullptr;
  if (n > m) {
    int p = m;
    // Example: monitored [A, B, C] and live [A, X, B, C] give p = 1; if all m positions match, the
    // new action was appended and p stays m.
    for (int k = 0; k < m; ++k)
      if (list->GetAction(k) != tables_.monitored[static_cast<size_t>(k)]->action) {
        p = k;
        break;
      }
    auto added = std::make_unique<AddedAction>();
    added->index = p;
    added->active = list->IsActionActive(p);
    AddedAction* entry = added.get();
    // The added table is kept ordered by index: the new entry goes before the first entry with a
    // larger index.
    auto at = std::find_if(tables_.added.begin(), tables_.added.end(),
                           [p](const std::unique_ptr<AddedAction>& e) { return e->index > p; });
    const int position = static_cast<int>(at - tables_.added.begin());
    tables_.added.insert(at, std::move(added));
    SetAddedNode(position, list->GetAction(p));
    auto mon = std::make_unique<MonitoredAction>();
    mon->action = list->GetAction(p);
    mon->active = entry->active;
    mon->added = entry;
    tables_.monitored.insert(tables_.monitored.begin() + std::min(p, m), std::move(mon));
    SetModifiedWithUndo();
    // Entries after the insertion move one position up, so their linked indices follow.
    Renumber(p + 1);
  } else {
    int p = n;
    // Example: monitored [A, B, C, D] and live [A, C, D] give p = 1. Since n < m, p is always a
    // valid monitored position.
    for (int k = 0; k < n; ++k)
      if (list->GetAction(k) != tables_.monitored[static_cast<size_t>(k)]->action) {
        p = k;
        break;
      }
    MonitoredAction& gone = *tables_.monitored[static_cast<size_t>(p)];
    // Removing an added action leaves no trace in the tables; removing a file action drops only
    // its monitored entry and any toggle.
    if (gone.added) {
      const int position = tables_.PositionOf(gone.added);
      if (tables_.added[static_cast<size_t>(position)]->action) SetAddedNode(position, nullptr);
      tables_.added.erase(tables_.added.begin() + position);
    }
    if (gone.toggled) tables_.toggled.erase(tables_.toggled.begin() + tables_.PositionOf(gone.toggled));
    tables_.monitored.erase(tables_.monitored.begin() + p);
    Renumber(p);
  }
  if (restore) theHold.Put(restore);
}

void RefAnimPFSource::RecordConnectionChange(int flag) {
  // Same first-difference scheme as the actions, applied to the wired events. An added event goes
  // to the end of addedConnections_ and gets the last reference slot.
  IPFActionListSet* set = SetOf(GetAnim());
  if (!set) return;
  const int m = static_cast<int>(monitoredConnections_.size());
  const int n = set->NumActionLists();
  if (m == n) return;
  auto firstDiff = [&](int limit) {
    for (int k = 0; k < limit; ++k)
      if (set->GetActionList(k) != monitoredConnections_[static_cast<size_t>(k)]) return k;
    return limit;
  };
  if (n > m) {
    const int p = firstDiff(m);
    INode* event = set->GetActionList(p);
    monitoredConnections_.insert(monitoredConnections_.begin() + p, event);
    // The vector grows first so that NumRefs() - 1 is the new slot when the reference is set.
    addedConnections_.push_back(nullptr);
    ReplaceReference(NumRefs() - 1, event);
    SetModifiedWithUndo();
    return;
  }
  PFConnectionsRestore* restore = theHold.Holding() ? new PFConnectionsRestore(this) : nullptr;
  const int p = firstDiff(n);
  INode* gone = monitoredConnections_[static_cast<size_t>(p)];
  // A removed event that the user had added loses its reference, and its slot stays null until
  // ApplyConnections compacts the vector. A removed file event is recorded as deleted only when
  // flag is 0.
  auto it = gone ? std::find(addedConnections_.begin(), addedConnections_.end(), gone) : addedConnections_.end();
  if (it != addedConnections_.end()) {
    const int i = static_cast<int>(it - addedConnections_.begin());
    DeleteReference(2 + static_cast<int>(tables_.added.size()) + i, FALSE);
  } else if (!flag) {
    auto d = std::make_unique<DeletedConnection>();
    d->name = GetPFActionName(gone);
    d->index = p;
    deleted_.push_back(std::move(d));
    SetModifiedWithUndo();
  }
  monitoredConnections_.erase(monitoredConnections_.begin() + p);
  if (restore) theHold.Put(restore);
}

void RefAnimPFSource::DropForeignActions() {
  // Runs only while the list and the monitored table have equal length, so their positions still
  // correspond and both can be shortened together.
  IPFActionList* list = ListOf(GetAnim());
  if (!list || list->NumActions() != static_cast<int>(tables_.monitored.size())) return;
  for (int k = 0; k < list->NumActions();) {
    if (IsPFActionUsedElsewhere(list->GetAction(k), GetAnim())) {
      list->RemoveAction(k);
      if (k < static_cast<int>(tables_.monitored.size())) tables_.monitored.erase(tables_.monitored.begin() + k);
      continue;
    }
    ++k;
  }
}

RefResult RefAnimPFSource::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  // Only messages from the anim are handled, and REF_STOP is returned in every case.
  if (!hTarget || hTarget != GetAnim()) return REF_STOP;
  const int phase = GetOperationPhase();
  // During a load only a node transfer is acted on, by dropping actions of other systems.
  if (phase == VT_PHASE_LOAD) {
    if (message == REFMSG_VT_NODE_TRANSFERRED) DropForeignActions();
    return REF_STOP;
  }
  if (phase != VT_PHASE_NONE) return REF_STOP;
  // During undo or redo the tables are restored by the restore objects, so only the wiring
  // snapshot is retaken, so that the next edit is compared with the restored wiring.
  if (IsUndoOrRedoing()) {
    if (isSource_ && (message == REFMSG_SUBANIM_STRUCTURE_CHANGED || message == REFMSG_PF_LIST_CHANGED))
      SnapshotConnections(SetOf(GetAnim()));
    return REF_STOP;
  }
  switch (message) {
    case REFMSG_PF_ACTION_ACTIVE:
      RecordToggles();
      break;
    case REFMSG_PF_ACTIONS_CHANGED:
      RecordActionListChange();
      break;
    case REFMSG_PF_LIST_CHANGED:
      // A list change can move both actions and events; for this message a removed file event is
      // not recorded as a deletion (flag 1).
      RecordActionListChange();
      if (isSource_) RecordConnectionChange(1);
      break;
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
      if (isSource_) RecordConnectionChange(0);
      break;
    default:
      break;
  }
  return REF_STOP;
}

void RefAnimPFSource::CollectOwnedNodes(INodeTab& nodes) {
  // Nodes already in the table are not appended twice (linear scan).
  auto add = [&nodes](INode* node) {
    if (!node) return;
    for (int i = 0; i < nodes.Count(); ++i)
      if (nodes[i] == node) return;
    nodes.Append(node);
  };
  for (const auto& a : tables_.added) add(a->action);
  // Outside the duplicate phase only the added action nodes belong to the record.
  if (GetOperationPhase() != VT_PHASE_DUPLICATE) return;
  // A copy of the reference wires its own copies of the user's events (with
  // the user's actions in them) to its source: one event wired to both
  // sources would be edited through either.
  for (INode* event : addedConnections_) {
    if (!event || GetRefNodeFromAnim(event)) continue;
    add(event);
    if (IPFActionList* list = ListOf(ObjectOf(event)))
      for (int k = 0; k < list->NumActions(); ++k)
        if (!GetRefNodeFromAnim(list->GetAction(k))) add(list->GetAction(k));
  }
}

// ---- a write of the list to the main file ----

void RefAnimPFSource::CollectUsersNodes(INodeTab& nodes) {
  // Nodes with a RefNode belong to the reference and are skipped; a null node is skipped too.
  auto add = [&nodes](INode* node) {
    if (!node || GetRefNodeFromAnim(node)) return;
    for (int i = 0; i < nodes.Count(); ++i)
      if (nodes[i] == node) return;
    nodes.Append(node);
  };
  auto addActions = [&add](IPFActionList* list) {
    if (!list) return;
    for (int k = 0; k < list->NumActions(); ++k) add(list->GetAction(k));
  };
  // The live lists, not the tables: the write takes what they hold.
  addActions(ListOf(GetAnim()));
  IPFActionListSet* set = isSource_ ? SetOf(GetAnim()) : nullptr;
  for (int k = 0; set && k < set->NumActionLists(); ++k) {
    INode* event = set->GetActionList(k);
    if (!event || GetRefNodeFromAnim(event)) continue;
    add(event);
    addActions(ListOf(ObjectOf(event)));
  }
}

void RefAnimPFSource::CollectNodesToWrite(INodeTab& nodes) {
  // Nothing is collected unless the user added actions or events.
  if (tables_.added.empty() && addedConnections_.empty()) return;
  CollectUsersNodes(nodes);
}

bool RefAnimPFSource::NoteWrittenEdits(std::vector<AnimHandle>& written) {
  // Returns false when there is nothing to note. Layout example: 3 actions, 1 event and 2 user
  // nodes give [3, a1, a2, a3, 1, e1, u1, u2]; the counts are stored as AnimHandle values.
  if (tables_.added.empty() && addedConnections_.empty() && deleted_.empty()) return false;
  IPFActionList* list = ListOf(GetAnim());
  if (!list) return false;
  const int n = list->NumActions();
  written.push_back(static_cast<AnimHandle>(n));
  for (int k = 0; k < n; ++k) written.push_back(Animatable::GetHandleByAnim(list->GetAction(k)));
  IPFActionListSet* set = isSource_ ? SetOf(GetAnim()) : nullptr;
  const int e = set ? set->NumActionLists() : 0;
  written.push_back(static_cast<AnimHandle>(e));
  for (int k = 0; k < e; ++k) written.push_back(Animatable::GetHandleByAnim(set->GetActionList(k)));
  // Then the user's nodes the write took as nodes of the file.
  INodeTab users;
  if (!tables_.added.empty() || !addedConnections_.empty()) CollectUsersNodes(users);
  for (INode* node : users) written.push_back(Animatable::GetHandleByAnim(node));
  return true;
}

void RefAnimPFSource::FollowWrittenFile(const std::vector<AnimHandle>& written) {
  // [actions count, actions.., events count, events.., the user's nodes..]
  if (written.size() < 2 || written[0] > written.size() - 2) return;
  const auto actionsEnd = written.begin() + 1 + static_cast<long>(written[0]);
  if (*actionsEnd > static_cast<AnimHandle>(written.end() - actionsEnd - 1)) return;
  const auto eventsBegin = actionsEnd + 1;
  const auto eventsEnd = eventsBegin + static_cast<long>(*actionsEnd);
  const std::vector<AnimHandle> users(eventsEnd, written.end());
  auto wasWritten = [](auto first, auto last, INode* node) {
    return node && std::find(first, last, Animatable::GetHandleByAnim(node)) != last;
  };
  // As the user's removal of an added action, but the live list keeps the
  // node: its monitored entry stays and links no added entry any more.
  PFActionsRestore* actionsRestore = nullptr;
  // Walks back to front so erasing entry i does not shift entries still to be visited; monitored
  // entries pointing at it are unlinked first.
  for (size_t i = tables_.added.size(); i-- > 0;) {
    AddedAction* entry = tables_.added[i].get();
    if (!wasWritten(written.begin() + 1, actionsEnd, entry->action)) continue;
    if (!actionsRestore && theHold.Holding()) actionsRestore = new PFActionsRestore(this);
    for (auto& m : tables_.monitored)
      if (m->added == entry) m->added = nullptr;
    SetAddedNode(static_cast<int>(i), nullptr);
    tables_.added.erase(tables_.added.begin() + static_cast<long>(i));
  }
  if (actionsRestore) theHold.Put(actionsRestore);
  if (isSource_) {
    // As the user's unwiring of an added event: its slot is emptied (undo
    // puts the reference back), the next reload drops the empty entry.
    const int a = static_cast<int>(tables_.added.size());
    // DeleteReference leaves a null slot, so the positions of later connections and the value of a
    // stay valid within the loop.
    for (size_t i = 0; i < addedConnections_.size(); ++i)
      if (wasWritten(eventsBegin, eventsEnd, addedConnections_[i]))
        DeleteReference(2 + a + static_cast<int>(i), FALSE);
    // The unwirings name events of the file before, by index and name; the
    // file written has the wiring the scene had, without them. A deletion
    // kept would unwire what the file holds now in the unwired one's place.
    if (!deleted_.empty()) {
      if (theHold.Holding()) theHold.Put(new PFConnectionsRestore(this));
      deleted_.clear();
    }
  }
  // The file holds the user's nodes written as nodes of its own, which the
  // next reload brings with the lists that hold them: the user's nodes
  // become the reference's, which that reload replaces by the file's (kept
  // beside them, they would stand in the scene in no list). Adopting calls
  // out: every node and this record are looked up again by handle.
  const AnimHandle self = Animatable::GetHandleByAnim(this);
  for (AnimHandle handle : users) {
    // Stops as soon as this record is no longer registered under its handle.
    if (Animatable::GetAnimByHandle(self) != static_cast<Animatable*>(this)) return;
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (node && !GetRefNodeFromAnim(node)) AdoptNode(node, nullptr);
  }
}

// ---- operations ----

void RefAnimPFSource::Collect(Animatable* root) {
  // The base class collects first; the gate below decides whether the record also takes the node.
  RefAnim::Collect(root);
  ReferenceTarget* object = GetAnim();
  if (!object) return;
  // The gate opens when the user added actions, or when a file action still in place has a RefNode
  // whose object is shared; the loop stops at the first such action.
  bool gate = !tables_.added.empty();
  IPFActionList* list = gate ? nullptr : ListOf(object);
  for (size_t k = 0; !gate && k < tables_.monitored.size(); ++k) {
    if (tables_.monitored[k]->added) continue;
    INode* action = MonitoredNodeInList(list, k);
    if (!action) continue;
    if (RefNode* refNode = GetRefNodeFromAnim(action)) {
      refNode->CheckObjectShared();
      gate = refNode->IsObjectShared() != FALSE;
    }
  }
  // The root is treated as a node only when its super class is a base node.
  auto* node = root && root->SuperClassID() == BASENODE_CLASS_ID
                   ? static_cast<INode*>(static_cast<ReferenceTarget*>(root))
                   : nullptr;
  if (gate && node) {
    INode* parent = node->GetParentNode();
    // A source node whose parent holds the parent list class is detached from that parent.
    if (isSource_ && parent && !parent->IsRootNode() && ObjectOf(parent) &&
        ObjectOf(parent)->ClassID() == kParentClassID)
      node->Detach(0, FALSE);
    if (!collectedNode_) ReplaceReference(1, node);
    // In a duplicate of the anim's own node, the node gets an empty object and every action's
    // object is wrapped in a RefHolder; ReleaseTempState and GiveActionObjectsBack swap them back.
    if (GetOperationPhase() == VT_PHASE_DUPLICATE && ObjectOf(node) == object) {
      duplicateMode_ = 1;
      RegisterNotification(OnDuplicateNodeDeleted, this, NOTIFY_SCENE_PRE_DELETED_NODE);
      duplicateNode_ = node;
      node->SetObjectRef(new EmptyBaseObject);
      if (IPFActionList* list = ListOf(object))
        for (int k = 0; k < list->NumActions(); ++k) {
          INode* action = list->GetAction(k);
          if (!action || !action->GetObjectRef()) continue;
          // The holder keeps the action's object in its reference 0, where GiveActionObjectsBack
          // reads it.
          auto* holder = new RefHolder(1);
          holder->ReplaceReference(0, action->GetObjectRef());
          action->SetObjectRef(holder);
        }
      ListForPostDuplicate(this);
    }
  }
  // At presave the post-save refresh is armed; OnPostSaveRefresh disarms it after one call.
  if (GetOperationPhase() == VT_PHASE_PRESAVE) ArmRecordPostSave(OnPostSaveRefresh, this, this);
}

void RefAnimPFSource::GiveActionObjectsBack(IPFActionList* list) {
  if (!list) return;
  for (int k = 0; k < list->NumActions(); ++k) {
    INode* action = list->GetAction(k);
    Object* obj = ObjectOf(action);
    if (!obj || obj->ClassID() != REFHOLDER_CLASS_ID) continue;
    auto* held = dynamic_cast<Object*>(obj->GetReference(0));
    // Only a helper object held by a RefHolder is given back; other objects stay as they are.
    if (held && held->SuperClassID() == HELPER_CLASS_ID) action->SetObjectRef(held);
  }
}

void RefAnimPFSource::ReleaseTempState() {
  ReferenceTarget* object = GetAnim();
  // The anim goes back only if the node still exists (OnDuplicateNodeDeleted clears it) and still
  // holds the empty object set by Collect.
  if (object && duplicateNode_ && ObjectOf(duplicateNode_) &&
      ObjectOf(duplicateNode_)->ClassID() == EMPTY_BASE_OBJECT_CLASS_ID)
    duplicateNode_->SetObjectRef(static_cast<Object*>(object));
  duplicateMode_ = 0;
  GiveActionObjectsBack(ListOf(object));
  UnRegisterNotification(OnDuplicateNodeDeleted, this, NOTIFY_SCENE_PRE_DELETED_NODE);
}

void RefAnimPFSource::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  // The path is resolved from root; a failed lookup or an unmodified record leaves the merged
  // object untouched.
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers) || !found) return;
  auto* object = dynamic_cast<ReferenceTarget*>(found);
  if (!IsPFListClass(object) || !TestFlag(REFANIM_MODIFIED)) return;
  // The base SetAnim is used, so the monitored table is not rebuilt here; PostOverride rebuilds it
  // once queued.
  RefAnim::SetAnim(object);
  SetPathByNumber(numbers, FALSE);
  QueuePostOverride();
}

void RefAnimPFSource::PostOverride() {
  ReferenceTarget* object = GetAnim();
  IPFActionList* list = ListOf(object);
  if (!list) return;
  // The merged list is the file's; the user's additions are inserted into it below.
  RebuildMonitoredActions(list, object);
  for (const auto& a : tables_.added) {
    auto mon = std::make_unique<MonitoredAction>();
    mon->action = a->action;
    mon->active = a->active;
    mon->added = a.get();
    // An index beyond the table is clamped to its end, so the entry goes last.
    if (a->index >= static_cast<int>(tables_.monitored.size())) a->index = static_cast<int>(tables_.monitored.size());
    // The monitored table mirrors the list entry for entry: the live
    // recording finds the user's next edit by comparing the two.
    int at = a->index;
    if (a->action) {
      // Null slots in the list move the insert position up by one. Example: list [A, null, B] with
      // index 2: at k = 1 the null makes j = 3, no k reaches j, and j = 3 equals the size, so the
      // action is appended.
      int j = a->index;
      for (int k = 0; k < list->NumActions(); ++k) {
        if (!list->GetAction(k)) {
          ++j;
          continue;
        }
        if (k >= j) break;
      }
      if (j < list->NumActions()) {
        list->InsertAction(a->action, j);
        list->ActivateAction(j, a->active);
      } else {
        j = list->NumActions();
        list->AppendAction(a->action);
        list->ActivateAction(j, a->active);
      }
      at = j;
    }
    // An entry without a node keeps its monitored place at its stored index without any list
    // change.
    tables_.monitored.insert(tables_.monitored.begin() + std::min(at, static_cast<int>(tables_.monitored.size())),
                             std::move(mon));
  }
  for (const auto& t : tables_.toggled) {
    // A toggle is matched by name nearest its stored position, then takes the found position; a
    // position already linked to an added or toggled entry is left to that entry.
    const int k = FindPFActionByName(list, t->index, t->name);
    if (k < 0 || k >= static_cast<int>(tables_.monitored.size())) continue;
    MonitoredAction& m = *tables_.monitored[static_cast<size_t>(k)];
    if (m.added || m.toggled) continue;
    t->index = k;
    list->ActivateAction(k, t->active);
    m.toggled = t.get();
    m.active = t->active;
  }
  // Only sources carry connections.
  if (isSource_) ApplyConnections(SetOf(object));
}

void RefAnimPFSource::ApplyConnections(IPFActionListSet* set) {
  if (!set) return;
  // Deletions are matched by name nearest the recorded index; a name no longer present is skipped.
  for (const auto& d : deleted_) {
    const int k = FindPFConnectionByName(set, d->index, d->name);
    if (k >= 0) set->RemoveActionList(k);
  }
  const int a = static_cast<int>(tables_.added.size());
  for (int i = 0; i < static_cast<int>(addedConnections_.size());) {
    INode* event = addedConnections_[static_cast<size_t>(i)];
    if (!event) {
      // Later entries move down one slot: their references go first.
      std::vector<INode*> rest(addedConnections_.begin() + i + 1, addedConnections_.end());
      for (int j = static_cast<int>(addedConnections_.size()) - 1; j > i; --j)
        if (addedConnections_[static_cast<size_t>(j)]) DeleteReference(2 + a + j, FALSE);
      addedConnections_.erase(addedConnections_.begin() + i);
      for (size_t j = 0; j < rest.size(); ++j)
        if (rest[j]) ReplaceReference(2 + a + i + static_cast<int>(j), rest[j], FALSE);
      continue;
    }
    Object* obj = ObjectOf(event);
    // An event whose base object is not of the event class stays referenced but is not wired.
    if (obj && obj->FindBaseObject()->ClassID() == kEventClassID) set->AppendActionList(event);
    ++i;
  }
  // The snapshot is taken after the replay, so later edits are compared with the wiring this
  // produced.
  SnapshotConnections(set);
}

// ---- callbacks ----

void RefAnimPFSource::OnDuplicateNodeDeleted(void* param, NotifyInfo* info) {
  auto* self = static_cast<RefAnimPFSource*>(param);
  // The deleted node arrives in callParam; only the record's own duplicate node is forgotten.
  if (info && info->callParam == self->duplicateNode_) self->duplicateNode_ = nullptr;
}

void RefAnimPFSource::OnPostSaveRefresh(void* param, NotifyInfo*) {
  auto* self = static_cast<RefAnimPFSource*>(param);
  if (self->GetAnim())
    if (IPFActionList* list = self->ListOf(self->GetAnim())) {
      // The list's present collapsed state is applied again; the callback then disarms itself, so
      // it runs once per save.
      if (list->IsCollapsed())
        list->Collapse();
      else
        list->Expand();
    }
  DisarmRecordPostSave(OnPostSaveRefresh, self);
}

void RefAnimPFSource::OnPostOpenRelink(void* param, NotifyInfo*) {
  auto* self = static_cast<RefAnimPFSource*>(param);
  // One-shot: both registrations are removed at the first open or merge.
  UnRegisterNotification(OnPostOpenRelink, self, NOTIFY_FILE_POST_OPEN);
  UnRegisterNotification(OnPostOpenRelink, self, NOTIFY_MERGE_DONE);
  ReferenceTarget* object = self->GetAnim();
  if (!object) return;
  if (IPFActionList* list = self->ListOf(object)) {
    // The monitored nodes are refreshed by position over the positions both hold.
    const int n = std::min(static_cast<int>(self->tables_.monitored.size()), list->NumActions());
    for (int k = 0; k < n; ++k) self->tables_.monitored[static_cast<size_t>(k)]->action = list->GetAction(k);
  }
  if (self->isSource_) self->SnapshotConnections(self->SetOf(object));
}

void RefAnimPFSource::OnClonedActionsRestore(void* param, NotifyInfo*) {
  auto* self = static_cast<RefAnimPFSource*>(param);
  GiveActionObjectsBack(self->ListOf(self->GetAnim()));
  // Registered by Clone for the copy; after one call it removes itself.
  UnRegisterNotification(OnClonedActionsRestore, self, kNotifyPostNodesCloned);
}

// ---- cloning ----

RefTargetHandle RefAnimPFSource::Clone(RemapDir& remap) {
  // Built as a source, then given the original's kind.
  auto* copy = new RefAnimPFSource(1);
  copy->isSource_ = isSource_;
  BaseClone(this, copy, remap);
  for (const auto& t : tables_.toggled) copy->tables_.toggled.push_back(std::make_unique<ToggledAction>(*t));
  for (size_t i = 0; i < tables_.added.size(); ++i) {
    // Each copied entry starts without a node; the node is then referenced by the copy through the
    // reference system at the matching slot.
    auto a = std::make_unique<AddedAction>(*tables_.added[i]);
    a->action = nullptr;
    a->handle = 0;
    copy->tables_.added.push_back(std::move(a));
    if (tables_.added[i]->action) copy->ReplaceReference(2 + static_cast<int>(i), tables_.added[i]->action);
  }
  if (!tables_.added.empty()) RegisterNotification(OnClonedActionsRestore, copy, kNotifyPostNodesCloned);
  const int a = static_cast<int>(copy->tables_.added.size());
  // The copy's slots start null so ReplaceReference finds each slot in place.
  copy->addedConnections_.assign(addedConnections_.size(), nullptr);
  for (size_t i = 0; i < addedConnections_.size(); ++i)
    if (addedConnections_[i]) copy->ReplaceReference(2 + a + static_cast<int>(i), addedConnections_[i]);
  copy->deleted_ = CopyDeletedConnections(deleted_);
  // The copies of the added actions and connections, when the same clone
  // copied them (a duplicated reference fills its own lists).
  PointAtCopiedNodes(remap, copy, 2);
  return copy;
}

// ---- scene chunks ----

IOResult RefAnimPFSource::Save(ISave* isave) {
  // Writing goes on after a failure; the first failing result is returned.
  IOResult first = IO_OK;
  auto keep = [&first](IOResult res) {
    if (first == IO_OK && res != IO_OK) first = res;
  };
  ULONG n = 0;
  auto intChunk = [&](USHORT id, int value) {
    isave->BeginChunk(id);
    keep(isave->Write(&value, sizeof value, &n));
    isave->EndChunk();
  };
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  keep(RefAnim::Save(isave));
  isave->EndChunk();
  intChunk(kChunkSourceFlag, isSource_);
  if (!tables_.toggled.empty()) {
    intChunk(kChunkToggledCount, static_cast<int>(tables_.toggled.size()));
    for (const auto& t : tables_.toggled) {
      isave->BeginChunk(kChunkToggled);
      isave->BeginChunk(0);
      keep(isave->WriteWString(t->name.data()));
      isave->EndChunk();
      isave->BeginChunk(1);
      keep(isave->Write(&t->index, sizeof t->index, &n));
      keep(isave->Write(&t->active, sizeof t->active, &n));
      isave->EndChunk();
      isave->EndChunk();
    }
  }
  // Only index and active of an added action are written here; its node is not.
  if (!tables_.added.empty()) {
    intChunk(kChunkAddedCount, static_cast<int>(tables_.added.size()));
    for (const auto& a : tables_.added) {
      isave->BeginChunk(kChunkAdded);
      isave->BeginChunk(0);
      keep(isave->Write(&a->index, sizeof a->index, &n));
      keep(isave->Write(&a->active, sizeof a->active, &n));
      isave->EndChunk();
      isave->EndChunk();
    }
  }
  // Of the added connections only the count is written; Load sizes the vector with null slots from
  // it.
  if (!addedConnections_.empty()) intChunk(kChunkAddedConnCount, static_cast<int>(addedConnections_.size()));
  if (!deleted_.empty()) {
    intChunk(kChunkDeletedCount, static_cast<int>(deleted_.size()));
    for (const auto& d : deleted_) {
      isave->BeginChunk(kChunkDeleted);
      isave->BeginChunk(0);
      keep(isave->WriteWString(d->name.data()));
      isave->EndChunk();
      isave->BeginChunk(1);
      keep(isave->Write(&d->index, sizeof d->index, &n));
      isave->EndChunk();
      isave->EndChunk();
    }
  }
  // The monitored table is written only when GetPersistRef holds.
  if (GetPersistRef()) {
    intChunk(kChunkMonitoredCount, static_cast<int>(tables_.monitored.size()));
    for (const auto& m : tables_.monitored) {
      isave->BeginChunk(kChunkMonitored);
      // Each entry is stored as active, its position in the added table and its position in the
      // toggled table; Load accepts a position only if it is in range.
      const int values[3] = {m->active, tables_.PositionOf(m->added), tables_.PositionOf(m->toggled)};
      keep(isave->Write(values, sizeof values, &n));
      isave->EndChunk();
    }
  }
  return first;
}

IOResult RefAnimPFSource::Load(ILoad* iload) {
  // Tables start empty so a load never mixes with earlier state.
  tables_ = PFActionTables();
  addedConnections_.clear();
  deleted_.clear();
  IOResult res;
  ULONG n = 0;
  auto readCount = [&](int& count) {
    // Counts outside 0 to kMaxCount make the load fail; only the connection count is used
    // afterwards.
    IOResult r = iload->Read(&count, sizeof count, &n);
    if (r == IO_OK && (count < 0 || count > kMaxCount)) r = IO_ERROR;
    return r;
  };
  // The sub-chunks of an entry, in order, whatever their ids.
  auto openSub = [&]() {
    // Inside an entry a missing sub-chunk (IO_END) is treated as an error, not as the end of the
    // record.
    IOResult r = iload->OpenChunk();
    return r == IO_END ? IO_ERROR : r;
  };
  while ((res = iload->OpenChunk()) == IO_OK) {
    int count = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case kChunkSourceFlag:
        res = iload->Read(&isSource_, sizeof isSource_, &n);
        break;
      case kChunkToggledCount:
      case kChunkAddedCount:
      case kChunkDeletedCount:
        res = readCount(count);
        break;
      case kChunkToggled: {
        auto t = std::make_unique<ToggledAction>();
        res = openSub();
        if (res == IO_OK) res = iload->ReadWStringChunk(t->name);
        if (res == IO_OK) res = iload->CloseChunk();
        if (res == IO_OK) res = openSub();
        if (res == IO_OK) res = iload->Read(&t->index, sizeof t->index, &n);
        if (res == IO_OK) res = iload->Read(&t->active, sizeof t->active, &n);
        if (res == IO_OK) res = iload->CloseChunk();
        if (res == IO_OK) tables_.toggled.push_back(std::move(t));
        break;
      }
      case kChunkAdded: {
        // The added table is capped at kMaxCount entries.
        if (tables_.added.size() >= static_cast<size_t>(kMaxCount)) {
          res = IO_ERROR;
          break;
        }
        auto a = std::make_unique<AddedAction>();
        res = openSub();
        if (res == IO_OK) res = iload->Read(&a->index, sizeof a->index, &n);
        if (res == IO_OK) res = iload->Read(&a->active, sizeof a->active, &n);
        if (res == IO_OK) res = iload->CloseChunk();
        if (res == IO_OK) tables_.added.push_back(std::move(a));
        break;
      }
      case kChunkAddedConnCount:
        res = readCount(count);
        if (res == IO_OK) addedConnections_.assign(static_cast<size_t>(count), nullptr);
        break;
      case kChunkDeleted: {
        auto d = std::make_unique<DeletedConnection>();
        res = openSub();
        if (res == IO_OK) res = iload->ReadWStringChunk(d->name);
        if (res == IO_OK) res = iload->CloseChunk();
        if (res == IO_OK) res = openSub();
        if (res == IO_OK) res = iload->Read(&d->index, sizeof d->index, &n);
        if (res == IO_OK) res = iload->CloseChunk();
        if (res == IO_OK) deleted_.push_back(std::move(d));
        break;
      }
      case kChunkMonitoredCount:
        res = readCount(count);
        // A monitored count starts the monitored table afresh.
        tables_.monitored.clear();
        break;
      case kChunkMonitored: {
        int values[3] = {0, -1, -1};
        res = iload->Read(values, sizeof values, &n);
        if (res == IO_OK && tables_.monitored.size() >= static_cast<size_t>(kMaxCount)) res = IO_ERROR;
        if (res == IO_OK) {
          auto m = std::make_unique<MonitoredAction>();
          m->active = values[0];
          // Links are made by position into tables already loaded; a link out of range stays null.
          if (values[1] >= 0 && values[1] < static_cast<int>(tables_.added.size()))
            m->added = tables_.added[static_cast<size_t>(values[1])].get();
          if (values[2] >= 0 && values[2] < static_cast<int>(tables_.toggled.size()))
            m->toggled = tables_.toggled[static_cast<size_t>(values[2])].get();
          tables_.monitored.push_back(std::move(m));
        }
        break;
      }
      default:
        break;
    }
    // The chunk is closed whatever happened; a close failure counts only if the chunk itself
    // succeeded.
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  // IO_END means every chunk was read; any other result clears the partly read tables.
  if (res == IO_END) return IO_OK;
  tables_ = PFActionTables();
  addedConnections_.clear();
  deleted_.clear();
  return res;
}

// ---- descriptions ----

WStr RefAnimPFSource::GetDataString() {
  // Appends one section per table to the base description, each entry using the "(n), " formats
  // above.
  WStr text = RefAnim::GetDataString();
  IPFActionList* list = ListOf(GetAnim());
  text += L"\nMonitored Actions: ";
  for (size_t k = 0; k < tables_.monitored.size(); ++k) {
    const MonitoredAction& m = *tables_.monitored[k];
    // Only a node still at that position of the live list is named.
    INode* live = MonitoredNodeInList(list, k);
    text += live ? GetPFActionName(live) : WStr(L"No Action Ref");
    text += Number(m.active) + Number(tables_.PositionOf(m.added)) + Number(tables_.PositionOf(m.toggled));
  }
  text += L"\nToggled Actions: ";
  for (const auto& t : tables_.toggled) {
    WStr item;
    item.printf(L"(%d)->", t->index);
    text += t->name + item + (t->active ? L"Active, " : L"Not Active, ");
  }
  text += L"\nAdded Actions: ";
  for (const auto& a : tables_.added)
    text += (a->action ? GetPFActionName(a->action) : WStr(L"No Action Ref")) + Number(a->index) + Address(a->action);
  text += L"\nMonitored Connections: ";
  for (INode* c : monitoredConnections_) text += Address(c);
  text += L"\nAdded Connections: ";
  for (INode* c : addedConnections_) text += (c ? GetPFActionName(c) : WStr(L"No Connection Ref")) + Address(c);
  text += L"\nDeleted Connections: ";
  for (const auto& d : deleted_) {
    WStr item;
    item.printf(L"(%d)->", d->index);
    text += d->name + item;
  }
  return text;
}

// Prints the data string to the MAXScript listener on a new line.
void RefAnimPFSource::PrintData() { ListenerPrint(WStr(L"\n") + GetDataString()); }

// The loading flag is not used; the record is built as a source, and Load then reads the stored
// kind.
void* CreateRefAnimPFSourceObject(BOOL) { return static_cast<Animatable*>(new RefAnimPFSource(1)); }
