// The record of one Particle Flow action list in a referenced scene: the
// list of a source (which also has events wired to it) or of an event. It
// follows the user's edits live (actions switched on or off, actions
// inserted, events wired or unwired) and puts them back into the list of
// the reloaded particle system. It never keeps the whole object: after a
// reload the file's list is taken and the user's edits are applied to it.
//
// References: 0 the list's object, 1 the node collected with it, 2 .. 1+A
// the nodes of the added actions, 2+A .. 1+A+C the added connections.
#pragma once

#include <vector>

#include "refanim/RefAnim.h"
#include "refanim_kinds/PFActionTables.h"

class IPFActionList;
class IPFActionListSet;
struct NotifyInfo;

constexpr Class_ID REFANIM_PFSOURCE_CLASS_ID(0x30016, 0);

class RefAnimPFSource : public RefAnim {
 public:
  explicit RefAnimPFSource(int isSource = 1);
  // Unregisters every notification the record may hold.
  ~RefAnimPFSource() override;

  Class_ID ClassID() override { return REFANIM_PFSOURCE_CLASS_ID; }
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  // LocDep is never set on a Particle Flow record.
  void SetFlag(BYTE mask, BOOL on, BOOL undoable) override;
  void Collect(Animatable* root) override;
  void ReleaseTempState() override;
  void Override(Animatable* root) override;
  void PostOverride() override;
  int GetKind() override;
  // The added actions; for a duplicate also the user's events wired to the
  // source, with the user's actions in them.
  void CollectOwnedNodes(INodeTab& nodes) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  // The user's nodes the list holds (the added actions, the events wired
  // to the source and the user's actions in them): a write of the list
  // takes them as nodes of the file.
  void CollectNodesToWrite(INodeTab& nodes) override;
  // Notes the list's action nodes (their count first) and, for a source,
  // the events wired to it, as written.
  bool NoteWrittenEdits(std::vector<AnimHandle>& written) override;
  // The added actions and events the write put in the file become the
  // file's; the unwirings, which the file written reflects, are dropped.
  // The user's nodes written (see CollectNodesToWrite) become the
  // reference's nodes: the next reload replaces them by the file's, which
  // the reloaded lists hold.
  void FollowWrittenFile(const std::vector<AnimHandle>& written) override;
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // ---- tables (undo records and tests) ----
  const PFActionTables& Tables() const { return tables_; }
  const DeletedConnections& DeletedConns() const { return deleted_; }
  const std::vector<INode*>& AddedConnections() const { return addedConnections_; }
  const std::vector<INode*>& MonitoredConnections() const { return monitoredConnections_; }
  int IsSource() const { return isSource_; }
  // Replaces the live tables by a copy of from; the added actions' node
  // references follow.
  void ApplyPFActionTables(const PFActionTables& from);
  void ApplyDeletedConnections(const DeletedConnections& from);

  // ---- live recording ----
  void RebuildMonitoredActions(IPFActionList* list, ReferenceTarget* object);
  void RecordToggles();
  void RecordActionListChange();
  void SnapshotConnections(IPFActionListSet* set);
  void RecordConnectionChange(int flag);

 private:
  IPFActionList* ListOf(ReferenceTarget* object);
  IPFActionListSet* SetOf(ReferenceTarget* object);
  // The node monitored at position k while the live list still holds it
  // there, else null: the monitored pointer is not a reference, and a
  // deleted action (its entry emptied) is freed once no undo keeps it.
  INode* MonitoredNodeInList(IPFActionList* list, size_t k) const;
  void Renumber(int from);
  void DropForeignActions();
  void ApplyConnections(IPFActionListSet* set);
  void ClearTables();
  // Sets the reference of an added action without an undo record of its
  // own (the tables' restore carries it).
  void SetAddedNode(int position, INode* node);
  void SetModifiedWithUndo();
  // The user's nodes of the list and of its added events (see
  // CollectNodesToWrite), each once.
  void CollectUsersNodes(INodeTab& nodes);

  static void OnPostOpenRelink(void* param, NotifyInfo* info);
  static void OnPostSaveRefresh(void* param, NotifyInfo* info);
  static void OnDuplicateNodeDeleted(void* param, NotifyInfo* info);
  static void OnClonedActionsRestore(void* param, NotifyInfo* info);
  static void GiveActionObjectsBack(IPFActionList* list);

  int duplicateMode_ = 0;
  int isSource_ = 1;
  INode* duplicateNode_ = nullptr;
  INode* collectedNode_ = nullptr;
  PFActionTables tables_;
  std::vector<INode*> addedConnections_;
  DeletedConnections deleted_;
  std::vector<INode*> monitoredConnections_;
};

// The registry's creator of the class (a source record; chunk 42 decides).
void* CreateRefAnimPFSourceObject(BOOL loading);
// The action's name for matching: its name in the referenced file when the
// node is referenced, else its current name.
WStr GetPFActionName(INode* node);
