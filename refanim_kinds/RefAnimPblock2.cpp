#include "refanim_kinds/RefAnimPblock2.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "DependentIterator.h"
#include "Hold.h"
#include "MaxScript.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/ClassTests.h"
#include "core/ExactTypeCast.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "model/RefBase.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefPath.h"
#include "refanim/ReplacementPrimitives.h"
#include "refanim_kinds/Param2ArrayRestore.h"

namespace {

constexpr int kTypeNameString = 212;
constexpr int kTabItemString = 30;
constexpr SClass_ID kParamBlock2SuperClass = PARAMETER_BLOCK2_CLASS_ID;
// Reference parameters whose value the owner holds in a slot of its own;
// the block then does not report their changes.
constexpr int kOwnersRefFlag = 0x200;
// A record count read from a file only sizes a reservation.
constexpr int kMaxReserve = 1024;

std::int64_t IndexKey(int id, int tabIndex) {
  return (static_cast<std::int64_t>(id) << 32) | static_cast<std::uint32_t>(tabIndex);
}

bool HasInternalName(IParamBlock2* block, ParamID id) {
  const MCHAR* name = block->GetParamDef(id).int_name;
  return name && name[0];
}

IOResult WriteIntChunk(ISave* isave, USHORT id, int value) {
  ULONG written = 0;
  isave->BeginChunk(id);
  IOResult res = isave->Write(&value, sizeof value, &written);
  isave->EndChunk();
  return res;
}

IOResult ReadInt(ILoad* iload, int& value) {
  ULONG read = 0;
  return iload->Read(&value, sizeof value, &read);
}

// The snapshot element of a reference parameter as the block shows it.
ReferenceTarget* RefValue(IParamBlock2* block, ParamID id, int tabIndex) {
  return block->GetReferenceTarget(id, 0, tabIndex);
}

// Reads the snapshots of the loaded records again once the whole file is
// in: while its references are restored, a block may not be its owner's
// yet, so the snapshots taken then can be empty. One object for all loads;
// the host does not own it.
class RefreshSnapshotsAfterLoad : public PostLoadCallback {
 public:
  // Registered with every load that brings a record: the first call of a
  // load reads all records waiting, later calls find none. Records of a
  // load that failed (and never calls back) wait for the next one and are
  // then skipped, as they are gone.
  void Add(RefAnimPblock2* record, ILoad* iload) {
    iload->RegisterPostLoadCallback(this);
    pending_.emplace_back(record, record->GetHandle());
  }
  void proc(ILoad*) override {
    std::vector<std::pair<RefAnimPblock2*, AnimHandle>> records;
    records.swap(pending_);
    for (const auto& [record, handle] : records) {
      // A record that went with a staged object nothing kept is skipped.
      if (Animatable::GetAnimByHandle(handle) != record) continue;
      if (auto* block = ExactTypeCast<IParamBlock2>(record->GetAnim())) record->RefreshParamSnapshots(block);
    }
  }

 private:
  std::vector<std::pair<RefAnimPblock2*, AnimHandle>> pending_;
};

RefreshSnapshotsAfterLoad& SnapshotsAfterLoad() {
  static RefreshSnapshotsAfterLoad callback;
  return callback;
}

}  // namespace

struct RefAnimPblock2::Rare {
  ParamTable params;
  ParamTable tabParams;  // TabParam records only
  std::vector<std::unique_ptr<std::vector<ReferenceTarget*>>> refSnapshots;
  // (ParamID, tab index) -> first record of params, rebuilt when stale;
  // made on the first search over a non-empty params.
  std::unique_ptr<std::unordered_map<std::int64_t, Pblock2Param*>> index;
  ReferenceTarget* owner = nullptr;
  int holdValue = 0;  // while hold_ is kHoldInRare
  std::uint8_t watchOwnerRefs = 0;
  bool indexStale = true;
};

namespace {
// hold_'s mark for a hold value other than 0 and 1.
constexpr std::uint8_t kHoldInRare = 2;
const RefAnimPblock2::ParamTable& EmptyParamTable() {
  static const RefAnimPblock2::ParamTable empty;
  return empty;
}
}  // namespace

RefAnimPblock2::RefAnimPblock2(int tabResizeOverride)
    : tabResizeOverride_(static_cast<std::uint8_t>(tabResizeOverride)) {}

RefAnimPblock2::~RefAnimPblock2() {
  if (rare_) {
    DeleteTable(rare_->params);
    DeleteTable(rare_->tabParams);
  }
  ClearSnapshots();
  DeleteAllRefsFromMe();
}

RefAnimPblock2::Rare& RefAnimPblock2::MakeRare() {
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

const RefAnimPblock2::ParamTable& RefAnimPblock2::GetParams() const {
  return rare_ ? rare_->params : EmptyParamTable();
}

const RefAnimPblock2::ParamTable& RefAnimPblock2::GetTabParams() const {
  return rare_ ? rare_->tabParams : EmptyParamTable();
}

RefAnimPblock2::ParamTable* RefAnimPblock2::LiveTable(bool tabs) {
  Rare& rare = MakeRare();
  return tabs ? &rare.tabParams : &rare.params;
}

int RefAnimPblock2::GetHoldOverride() const { return hold_ == kHoldInRare ? rare_->holdValue : hold_; }

void RefAnimPblock2::SetHoldValue(int value) {
  if (value == 0 || value == 1) {
    hold_ = static_cast<std::uint8_t>(value);
  } else {
    MakeRare().holdValue = value;
    hold_ = kHoldInRare;
  }
}

int RefAnimPblock2::GetWatchOwnerRefs() const { return rare_ ? rare_->watchOwnerRefs : 0; }

std::vector<ReferenceTarget*>* RefAnimPblock2::SnapshotAt(std::size_t index) const {
  return index < SnapshotCount() ? rare_->refSnapshots[index].get() : nullptr;
}

std::size_t RefAnimPblock2::SnapshotCount() const { return rare_ ? rare_->refSnapshots.size() : 0; }

ReferenceTarget* RefAnimPblock2::OwnerRef() const { return rare_ ? rare_->owner : nullptr; }

void RefAnimPblock2::DeleteTable(ParamTable& table) {
  for (Pblock2Param* record : table) delete record;
  table.clear();
}

void RefAnimPblock2::ClearSnapshots() {
  if (rare_) rare_->refSnapshots.clear();
  tabSizes_.clear();
}

// ---- references ----

RefTargetHandle RefAnimPblock2::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(0);
  return i == 1 ? OwnerRef() : nullptr;
}

void RefAnimPblock2::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 1) {
    RefAnim::SetReference(0, rtarg);
    if (i != 0) return;
    // An undo or redo only gives the record back the block its snapshots
    // were taken of: a node a parameter names may not be back in the
    // block yet (both deleted at once), and read then the snapshot would
    // take the node's return for the user's pick.
    if (IsUndoOrRedoing()) return;
    if (IParamBlock2* block = Block()) RefreshParamSnapshots(block);
  } else if (i == 1) {
    if (rtarg || rare_) MakeRare().owner = rtarg;
  }
}

BOOL RefAnimPblock2::IsRealDependency(ReferenceTarget* rtarg) {
  if (rtarg && rtarg == GetAnim()) return FALSE;
  return TestFlag(REFANIM_LOCDEP);
}

IParamBlock2* RefAnimPblock2::Block() {
  ReferenceTarget* anim = GetAnim();
  return anim && anim->SuperClassID() == kParamBlock2SuperClass ? ExactTypeCast<IParamBlock2>(anim) : nullptr;
}

int RefAnimPblock2::GetKind() {
  switch (tabResizeOverride_) {
    case PBLOCK2_TAB_RESIZE_REANCHOR:
      return GetHoldOverride() ? REFANIM_KIND_PBLOCK2_OBJECT : REFANIM_KIND_PBLOCK2;
    case PBLOCK2_TAB_RESIZE_RECORD:
      return REFANIM_KIND_PBLOCK2_VARIANT1;
    case PBLOCK2_TAB_RESIZE_ELEMENT:
      return REFANIM_KIND_PBLOCK2_VARIANT2;
    default:
      return REFANIM_KIND_PBLOCK2;
  }
}

bool RefAnimPblock2::HoldsNoReference() {
  // A kind deriving from this one may answer more references.
  if (typeid(*this) != typeid(RefAnimPblock2)) return RefAnim::HoldsNoReference();
  return !RefAnim::GetReference(0) && !OwnerRef();
}

BOOL RefAnimPblock2::RepointAsNew(ReferenceTarget* anim, int kind) {
  if (typeid(*this) != typeid(RefAnimPblock2) || !GetParams().empty() || !GetTabParams().empty()) return FALSE;
  // As the factory makes each kind.
  std::uint8_t tabResize = PBLOCK2_TAB_RESIZE_REANCHOR;
  int hold = 0;
  switch (kind) {
    case REFANIM_KIND_PBLOCK2:
      break;
    case REFANIM_KIND_PBLOCK2_OBJECT:
      hold = 1;
      break;
    case REFANIM_KIND_PBLOCK2_VARIANT1:
      tabResize = PBLOCK2_TAB_RESIZE_RECORD;
      break;
    case REFANIM_KIND_PBLOCK2_VARIANT2:
      tabResize = PBLOCK2_TAB_RESIZE_ELEMENT;
      break;
    default:
      return FALSE;
  }
  tabResizeOverride_ = tabResize;
  SetHoldValue(hold);
  ClearSnapshots();
  if (rare_) {
    rare_->watchOwnerRefs = 0;
    rare_->index.reset();
    rare_->indexStale = true;
  }
  // Taking the block reads the snapshots anew.
  SetAnim(anim);
  return TRUE;
}

bool RefAnimPblock2::IsRefParamType(int type) {
  switch (type) {
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_INODE:
    case TYPE_REFTARG:
    case TYPE_PBLOCK2:
    case 54:
    case 55:
      return true;
    default:
      return false;
  }
}

const std::vector<ReferenceTarget*>* RefAnimPblock2::GetRefSnapshot(int index) const {
  if (index < 0) return nullptr;
  return SnapshotAt(static_cast<size_t>(index));
}

// ---- snapshots ----

void RefAnimPblock2::RefreshParamSnapshots(IParamBlock2* block) {
  ClearSnapshots();
  if (!block || !GetPBlockOwner(block)) return;
  const int n = block->NumParams();
  tabSizes_.assign(static_cast<size_t>(n), 0);
  // The snapshot table is made at the first reference parameter: most
  // blocks have none, and then the table stays empty.
  bool anyList = false;
  ParamBlockDesc2* desc = block->GetDesc();
  for (int i = 0; i < n; ++i) {
    // The definition by its place: no search by id per parameter.
    const ParamDef& def = desc->GetParamDefByIndex(i);
    const ParamID id = def.ID;
    const int type = def.type;
    bool tab = (type & TYPE_TAB) != 0;
    int count = tab ? block->Count(id) : 1;
    tabSizes_[static_cast<size_t>(i)] = tab ? count : 0;
    int base = type & ~TYPE_TAB;
    // Blocks inside blocks are records of their own, not snapshots.
    if (!IsRefParamType(base) || base == TYPE_PBLOCK2) continue;
    auto list = std::make_unique<std::vector<ReferenceTarget*>>();
    for (int k = 0; k < count; ++k) list->push_back(RefValue(block, id, k));
    Rare& rare = MakeRare();
    if (def.flags & kOwnersRefFlag) rare.watchOwnerRefs = 1;
    if (!anyList) rare.refSnapshots.resize(static_cast<size_t>(n));
    rare.refSnapshots[static_cast<size_t>(i)] = std::move(list);
    anyList = true;
  }
  if (!anyList && rare_) rare_->refSnapshots.clear();
}

void RefAnimPblock2::RefreshParamSnapshot(IParamBlock2* block, ParamID id, int index) {
  if (index < 0) return;
  const auto at = static_cast<size_t>(index);
  if (at < tabSizes_.size()) tabSizes_[at] = block->Count(id);
  std::vector<ReferenceTarget*>* snapshot = SnapshotAt(at);
  if (!snapshot) return;
  std::vector<ReferenceTarget*>& list = *snapshot;
  list.clear();
  if (!GetPBlockOwner(block)) return;
  for (int k = 0; k < block->Count(id); ++k) list.push_back(RefValue(block, id, k));
}

// ---- recording ----

void RefAnimPblock2::MarkModified() {
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

Pblock2Param* RefAnimPblock2::FindParam(ParamID id, int tabIndex) {
  if (!rare_ || rare_->params.empty()) return nullptr;
  Rare& rare = *rare_;
  if (rare.indexStale || !rare.index) {
    if (!rare.index) rare.index = std::make_unique<std::unordered_map<std::int64_t, Pblock2Param*>>();
    rare.index->clear();
    for (Pblock2Param* record : rare.params)
      if (record->GetParamID() >= 0) rare.index->emplace(IndexKey(record->GetParamID(), record->GetTabIndex()), record);
    rare.indexStale = false;
  }
  auto it = rare.index->find(IndexKey(id, tabIndex));
  return it == rare.index->end() ? nullptr : it->second;
}

TabParam* RefAnimPblock2::FindTabParam(ParamID id) {
  // One per table at most: a short scan.
  for (Pblock2Param* record : GetTabParams())
    if (record->GetParamID() == id) return dynamic_cast<TabParam*>(record);
  return nullptr;
}

void RefAnimPblock2::Append(ParamTable& table, Pblock2Param* record) {
  if (theHold.Holding()) theHold.Put(new Param2ArrayRestore(this, &table == &MakeRare().tabParams, record));
  table.push_back(record);
  MakeRare().indexStale = true;
}

void RefAnimPblock2::RestoreTable(ParamTable* live, const ParamTable& contents) {
  *live = contents;
  MakeRare().indexStale = true;
}

void RefAnimPblock2::CaptureAgain(Pblock2Param* record) {
  if (IParamBlock2* block = Block()) record->Capture(block);
}

Pblock2Param* RefAnimPblock2::CreateParamRecord(ParamID id, int tabIndex) {
  IParamBlock2* block = Block();
  if (!block) return nullptr;
  Pblock2Param* record = CreatePblock2Param(Pblock2ParamTypeFor(block->GetParameterType(id)));
  record->Init(id, tabIndex, block);
  return record;
}

void RefAnimPblock2::RecordParamValue(ParamID id, int tabIndex) {
  IParamBlock2* block = Block();
  if (!block) return;
  if (Pblock2Param* record = FindParam(id, tabIndex)) {
    record->Capture(block);
    return;
  }
  if (IsUndoOrRedoing()) return;
  if (Pblock2Param* record = CreateParamRecord(id, tabIndex)) Append(MakeRare().params, record);
}

void RefAnimPblock2::RecordRefParamChange(ParamID id, int tabIndex) {
  IParamBlock2* block = Block();
  RefBase* owner = GetOwner();
  if (!block || !GetPBlockOwner(block) || !owner) return;
  ReferenceTarget* target = RefValue(block, id, tabIndex < 0 ? 0 : tabIndex);
  Tab<WStr*> path = GetPath();
  RefPathNames names = ExtendRefPath(path, GetParamName(block, id));
  RefPathNumbers numbers = ExtendRefPath(GetPathByNumber(), block->IDtoIndex(id) + 1);
  if (tabIndex >= 0) {
    const MCHAR* tabItem = GetString(kTabItemString);
    RefPathNames longer = ExtendRefPath(names, WStr(tabItem ? tabItem : L"TabItem"));
    ClearStringTab(names);
    names = std::move(longer);
    numbers = ExtendRefPath(numbers, tabIndex);
  }
  ScopedRefPathNames scoped(std::move(names));
  owner->CreateRefAnimsForSubTree(target, block, scoped.tab, numbers, TRUE, TRUE);
  owner->RebuildSubAnimTree();
}

int RefAnimPblock2::HandleTabResize(IParamBlock2* block, ParamID id, int index, int baseType) {
  if (IsUndoOrRedoing()) {
    RefreshParamSnapshot(block, id, index);
    return 0;
  }
  switch (tabResizeOverride_) {
    case PBLOCK2_TAB_RESIZE_REANCHOR:
      RefreshParamSnapshot(block, id, index);
      // The record may be gone after this: nothing of it is used again.
      ReanchorToParent();
      return 1;
    case PBLOCK2_TAB_RESIZE_RECORD: {
      if (TabParam* tab = FindTabParam(id)) {
        tab->Capture(block);
      } else {
        auto* record = new TabParam;
        record->SetName(GetParamName(block, id));
        record->SetParamID(id);
        record->SetTabIndex(-1);
        record->Capture(block);
        Append(MakeRare().tabParams, record);
      }
      for (int i = 0; i < block->Count(id); ++i) {
        if (IsRefParamType(baseType))
          RecordRefParamChange(id, i);
        else
          RecordParamValue(id, i);
      }
      RefreshParamSnapshot(block, id, index);
      MarkModified();
      return 1;
    }
    case PBLOCK2_TAB_RESIZE_ELEMENT:
      RefreshParamSnapshot(block, id, index);
      return 0;
    default:
      return 0;
  }
}

RefResult RefAnimPblock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  // The message first: a deletion's word reaches every record of a block.
  if (message != REFMSG_CHANGE) return REF_STOP;
  IParamBlock2* block = Block();
  if (!block || hTarget != block) return REF_STOP;
  int tabIndex = -1;
  ParamID id = block->LastNotifyParamID(tabIndex);
  int index = block->IDtoIndex(id);
  if (index < 0 || (block->GetParamDef(id).flags & PB2PARAM_READ_ONLY_FLAG) || !HasInternalName(block, id))
    return REF_STOP;
  int type = block->GetParameterType(id);
  bool tab = (type & TYPE_TAB) != 0;
  int baseType = type & ~TYPE_TAB;
  const auto at = static_cast<size_t>(index);
  bool resized = tab && at < tabSizes_.size() && block->Count(id) != tabSizes_[at];
  std::vector<ReferenceTarget*>* snapshot = SnapshotAt(at);

  if (GetOperationPhase() != VT_PHASE_NONE) {
    // The plug-in's own operations: the snapshots follow the block.
    if (tab) {
      if (resized) {
        RefreshParamSnapshot(block, id, index);
        return REF_STOP;
      }
      if (tabIndex < 0) return REF_STOP;
    } else {
      tabIndex = 0;
    }
    if (snapshot && static_cast<int>(snapshot->size()) > tabIndex && GetPBlockOwner(block)) {
      ReferenceTarget* now = RefValue(block, id, tabIndex);
      if ((*snapshot)[static_cast<size_t>(tabIndex)] != now) (*snapshot)[static_cast<size_t>(tabIndex)] = now;
    }
    return REF_STOP;
  }

  if (tab) {
    if (resized && HandleTabResize(block, id, index, baseType)) return REF_STOP;
  } else {
    tabIndex = 0;
  }
  if (tabIndex < 0) return REF_STOP;
  // HandleTabResize may have renewed the snapshot.
  snapshot = SnapshotAt(at);
  if (snapshot && static_cast<int>(snapshot->size()) > tabIndex) {
    if (!GetPBlockOwner(block)) return REF_STOP;
    ReferenceTarget* now = RefValue(block, id, tabIndex);
    ReferenceTarget*& recorded = (*snapshot)[static_cast<size_t>(tabIndex)];
    if (now == recorded) return REF_STOP;
    // Stored before the owner records the sub-tree: that may refresh the
    // snapshots of this record.
    recorded = now;
    if (IsUndoOrRedoing()) {
      if (RefBase* owner = GetOwner()) {
        if (baseType == TYPE_TEXMAP) owner->SetRecollectPending(TRUE);
        // Undo and redo put the owner's records of the change back along
        // with the parameter; its recorded tree must follow them, or a
        // later re-collect takes the target the undo put back for one the
        // user put there, and a reload keeps it over the file's.
        owner->RebuildSubAnimTree();
      }
    } else {
      MarkModified();
      RecordRefParamChange(id, tab ? tabIndex : -1);
    }
    return REF_STOP;
  }
  if (block->GetController(id, tabIndex)) return REF_STOP;
  if (!IsUndoOrRedoing()) MarkModified();
  RecordParamValue(id, tabIndex);
  return REF_STOP;
}

// ---- collect and override ----

void RefAnimPblock2::Collect(Animatable* root) {
  RefAnim::Collect(root);
  IParamBlock2* block = Block();
  if (!block) return;
  if (TestFlag(REFANIM_LOCDEP)) {
    ReferenceMaker* owner = GetPBlockOwner(block);
    auto* target = owner ? dynamic_cast<ReferenceTarget*>(owner) : nullptr;
    if (target && target != OwnerRef()) ReplaceReference(1, target);
  }
  if (!GetWatchOwnerRefs() || !GetPBlockOwner(block) || block->NumParams() != static_cast<int>(SnapshotCount())) return;
  for (int i = 0; i < block->NumParams(); ++i) {
    ParamID id = block->IndextoID(i);
    int type = block->GetParameterType(id);
    if (!IsRefParamType(type & ~TYPE_TAB)) continue;
    // Recording may rebuild the snapshots: each step reads them afresh.
    auto list = [this, i]() { return SnapshotAt(static_cast<size_t>(i)); };
    if (!list()) continue;
    if (type & TYPE_TAB) {
      if (block->Count(id) != static_cast<int>(list()->size())) continue;
      for (int j = 0; j < block->Count(id); ++j) {
        ReferenceTarget* now = RefValue(block, id, j);
        if (!list() || j >= static_cast<int>(list()->size()) || (*list())[static_cast<size_t>(j)] == now) continue;
        (*list())[static_cast<size_t>(j)] = now;
        MarkModified();
        RecordRefParamChange(id, j);
      }
    } else {
      ReferenceTarget* now = RefValue(block, id, 0);
      if (list()->empty() || (*list())[0] == now) continue;
      (*list())[0] = now;
      MarkModified();
      RecordRefParamChange(id, -1);
    }
  }
}

void RefAnimPblock2::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  FoundPathNumbers numbers;
  if (!LookUpOwnPath(root, &found, &owner, &subNum, &paramIndex, numbers)) return;
  if (!found || found->SuperClassID() != kParamBlock2SuperClass) return;
  auto* block = ExactTypeCast<IParamBlock2>(found);
  if (!block) return;
  if (TestFlag(REFANIM_MODIFIED)) {
    bool opened = false;
    if (GetHoldOverride() && !theHold.Holding()) {
      theHold.Begin();
      opened = true;
    }
    // Table sizes first, so that the elements the values go to exist.
    if (rare_) {
      for (Pblock2Param* record : rare_->tabParams) record->Apply(block);
      for (Pblock2Param* record : rare_->params) record->Apply(block);
      rare_->indexStale = true;  // ids may have been found anew
    }
    if (opened) theHold.Accept(L"Override");
  }
  SetAnim(block);
  // The numbers found, kept without an undo record.
  KeepFoundNumbers(numbers);
}

// Modified, the kept values go into the found block, which the record then
// takes; the block's messages reach its own dependents only. (LocDep moves
// the old block's holders, whose messages can reach records that append.)
bool RefAnimPblock2::OverrideKeepsTable() {
  return typeid(*this) == typeid(RefAnimPblock2) && HasOnlyFlag(REFANIM_MODIFIED);
}

void RefAnimPblock2::OverrideLocDep(ReferenceTarget* newAnim) {
  ReferenceTarget* old = GetAnim();
  if (!old || !TestFlag(REFANIM_LOCDEP) || !newAnim || newAnim == old || newAnim->ClassID() != old->ClassID()) return;
  IParamBlock2* block = Block();
  ReferenceMaker* keep = block ? GetPBlockOwner(block) : nullptr;
  ReplacingAnimScope replacing;
  // The slots are gathered first and replaced after: replacing changes the
  // list of the old block's dependents.
  std::vector<std::pair<ReferenceMaker*, int>> slots;
  DependentIterator dependents(old);
  while (ReferenceMaker* maker = dependents.Next()) {
    if (maker == keep) continue;
    for (int i = 0; i < maker->NumRefs(); ++i)
      if (maker->GetReference(i) == old && maker->CanTransferReference(i)) slots.emplace_back(maker, i);
  }
  for (const auto& [maker, i] : slots)
    if (maker->GetReference(i) == old) maker->ReplaceReference(i, newAnim, TRUE);
  newAnim->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  newAnim->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_CHANGE);
  SetLastOperation(REFANIM_OP_OVERRIDE_LOCDEP);
}

// ---- clone ----

RefTargetHandle RefAnimPblock2::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPblock2(PBLOCK2_TAB_RESIZE_REANCHOR);
  BaseClone(this, copy, remap);
  ReferenceTarget* block = GetAnim();
  if (TestFlag(REFANIM_LOCDEP) && block && OwnerRef()) {
    ReferenceTarget* ownerClone = remap.CloneRef(OwnerRef());
    copy->ReplaceReference(1, ownerClone);
    ReferenceTarget* blockClone = remap.CloneRef(block);
    if (ownerClone)
      for (int i = 0; i < ownerClone->NumRefs(); ++i)
        if (ownerClone->GetReference(i) == blockClone) {
          copy->ReplaceReference(0, blockClone);
          break;
        }
  }
  for (Pblock2Param* record : GetParams()) copy->MakeRare().params.push_back(record->Clone());
  for (Pblock2Param* record : GetTabParams()) copy->MakeRare().tabParams.push_back(record->Clone());
  if (copy->rare_) copy->rare_->indexStale = true;
  return copy;
}

// ---- scene chunks ----

IOResult RefAnimPblock2::SaveParamTable(ISave* isave, const ParamTable& table) {
  IOResult res = WriteIntChunk(isave, REFANIM_PBLOCK2_TABLE_COUNT, static_cast<int>(table.size()));
  for (Pblock2Param* record : table) {
    if (res != IO_OK) break;
    res = WriteIntChunk(isave, REFANIM_PBLOCK2_TABLE_TYPE, record->GetType());
    if (res != IO_OK) break;
    isave->BeginChunk(REFANIM_PBLOCK2_TABLE_RECORD);
    res = record->Save(isave);
    isave->EndChunk();
  }
  return res;
}

IOResult RefAnimPblock2::LoadParamTable(ILoad* iload, bool tabs, int onlyType) {
  // Sub-chunks are read by position, whatever their ids.
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return IO_ERROR;
  int count = 0;
  res = ReadInt(iload, count);
  iload->CloseChunk();
  if (res != IO_OK) return res;
  if (count < 0) return IO_ERROR;
  if (count == 0) return IO_OK;
  ParamTable& table = *LiveTable(tabs);
  table.reserve(table.size() + static_cast<size_t>(std::min(count, kMaxReserve)));
  for (int i = 0; i < count; ++i) {
    if (iload->OpenChunk() != IO_OK) return IO_ERROR;
    int type = 0;
    res = ReadInt(iload, type);
    iload->CloseChunk();
    if (res != IO_OK) return res;
    if (onlyType >= 0 && type != onlyType) return IO_ERROR;
    if (iload->OpenChunk() != IO_OK) return IO_ERROR;
    Pblock2Param* record = CreatePblock2Param(type);
    res = record->Load(iload);
    iload->CloseChunk();
    if (res != IO_OK) {
      delete record;
      return res;
    }
    table.push_back(record);
  }
  return IO_OK;
}

IOResult RefAnimPblock2::Save(ISave* isave) {
  IOResult first = IO_OK;
  auto keep = [&first](IOResult res) {
    if (first == IO_OK && res != IO_OK) first = res;
  };
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  keep(RefAnim::Save(isave));
  isave->EndChunk();
  isave->BeginChunk(REFANIM_PBLOCK2_CHUNK_PARAMS);
  keep(SaveParamTable(isave, GetParams()));
  isave->EndChunk();
  isave->BeginChunk(REFANIM_PBLOCK2_CHUNK_TAB_PARAMS);
  keep(SaveParamTable(isave, GetTabParams()));
  isave->EndChunk();
  ULONG written = 0;
  isave->BeginChunk(REFANIM_PBLOCK2_CHUNK_TAB_RESIZE);
  keep(isave->Write(&tabResizeOverride_, 1, &written));
  isave->EndChunk();
  keep(WriteIntChunk(isave, REFANIM_PBLOCK2_CHUNK_HOLD, GetHoldOverride()));
  return first;
}

IOResult RefAnimPblock2::Load(ILoad* iload) {
  SnapshotsAfterLoad().Add(this, iload);
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case REFANIM_PBLOCK2_CHUNK_PARAMS:
        res = LoadParamTable(iload, false);
        break;
      case REFANIM_PBLOCK2_CHUNK_TAB_PARAMS:
        // This table holds table sizes only; another record there is damage.
        res = LoadParamTable(iload, true, PB2PARAM_TYPE_TAB);
        break;
      case REFANIM_PBLOCK2_CHUNK_TAB_RESIZE: {
        std::uint8_t byte = 0;
        res = iload->Read(&byte, 1, &read);
        if (res == IO_OK) tabResizeOverride_ = byte;
        break;
      }
      case REFANIM_PBLOCK2_CHUNK_HOLD: {
        int value = 0;
        res = ReadInt(iload, value);
        if (res == IO_OK) SetHoldValue(value);
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (rare_) rare_->indexStale = true;
  if (res == IO_END) return IO_OK;
  if (rare_) DeleteTable(rare_->params);
  return res;
}

// ---- texts ----

WStr RefAnimPblock2::OwnDataLines() {
  WStr text;
  WStr line;
  line.printf(L"\nTabResizeOverride: %d", static_cast<int>(tabResizeOverride_));
  text += line;
  text += L"\nOverridden Params: ";
  for (Pblock2Param* record : GetParams()) {
    line.printf(L"%d-%d,", record->GetParamID(), record->GetTabIndex());
    text += line;
  }
  text += L"\nOverridden Tabs: ";
  for (Pblock2Param* record : GetTabParams()) {
    auto* tab = dynamic_cast<TabParam*>(record);
    line.printf(L"%d-%d,", record->GetParamID(), tab ? tab->count : 0);
    text += line;
  }
  return text;
}

WStr RefAnimPblock2::GetDataString() { return RefAnim::GetDataString() + OwnDataLines(); }

void RefAnimPblock2::PrintData() {
  // The base prints the whole data string; the own lines follow once more.
  RefAnim::PrintData();
  // The listener writes through, so nothing is left to flush after this.
  ListenerPrint(OwnDataLines() + WStr(L"\n"));
}

WStr RefAnimPblock2::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimPblock2");
}

void* CreateRefAnimPblock2Object(BOOL) { return static_cast<Animatable*>(new RefAnimPblock2); }
