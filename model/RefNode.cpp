// The node record itself: construction and destruction, its reference
// table, cloning, lookups, node kind, the scan entry points and the
// diagnostic texts. Chunks, capture, re-application, messages and update
// are in the RefNode*.cpp files beside this one.
#include "model/RefNode.h"

#include <algorithm>
#include <iterator>

#include "Modifier.h"

#include "Control.h"
#include "CreateInstance.h"
#include "DerivedObject.h"
#include "Interface.h"
#include "LightObject.h"
#include "Modifier.h"
#include "MaxScript.h"
#include "NotifyCodes.h"
#include "SuperClassIds.h"
#include "core/BlockPool.h"
#include "core/ClassDescriptors.h"
#include "core/CopiedNodeReferences.h"
#include "core/DependencySearch.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/ErrorReport.h"
#include "core/FlagRestore.h"
#include "core/InterfaceDescriptors.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/ReferenceTransfer.h"
#include "core/StringLoader.h"
#include "model/ChildSlotRestore.h"
#include "model/NodeRecordSceneEvents.h"
#include "model/RefModifier.h"
#include "refanim/RefAnim.h"
#include "refanim/ReferenceServices.h"

namespace {

constexpr int kTypeNameString = 15;
// Base objects that answer this old-style interface make the node kind
// REFNODE_KIND_INTERFACE.
constexpr ULONG kKindInterfaceId = 0x10D0;
constexpr Class_ID kLookAtTargetClassId(0x1020, 0);

WStr Number(long long value) {
  WStr text;
  text.printf(L"%lld", value);
  return text;
}
long long Address(const void* p) { return static_cast<long long>(reinterpret_cast<std::intptr_t>(p)); }

}  // namespace

// ------------------------------------------------------------ construction

namespace {

// Records a slab of the pool holds.
constexpr std::size_t kRecordsPerSlab = 64;

BlockPool& RecordPool() {
  static auto* pool = new BlockPool(sizeof(RefNode), alignof(RefNode), kRecordsPerSlab);
  return *pool;
}

}  // namespace

void* RefNode::operator new(std::size_t bytes) {
  // A class derived from the record has a size of its own.
  return bytes == sizeof(RefNode) ? RecordPool().Take() : ::operator new(bytes);
}

void RefNode::operator delete(void* p, std::size_t bytes) {
  if (bytes == sizeof(RefNode))
    RecordPool().Give(p);
  else
    ::operator delete(p);
}

RefNode::RefNode(BOOL loading) : RefBase(loading) { JoinSceneEvents(this); }

RefNode::RefNode(INode* node, ReferenceServices* owner) : RefNode(node, owner, nullptr) {}

RefNode::RefNode(INode* node, ReferenceServices* owner, RefNode* previous) : RefNode(FALSE) {
  BecomeRecordOf(node, owner, previous);
}

void RefNode::BecomeRecordOf(INode* node, ReferenceServices* owner, RefNode* previous) {
  // previous == this: a renewed record, whose entries are its own already.
  const bool renewed = previous == this;
  Loaded = 1;
  OutForSaveOrCopy = 0;
  Owner = owner;
  try {
    {
      FirstItemScope first(this);
      ReplaceReference(0, node);
    }
    if (Target) {
      // Assigned in place: a renewed record keeps its name's storage.
      Name = node->GetName();
      // A renewed record's node has no modifier stack (CanRenewFor asked,
      // and taking the node runs nothing that could give it one), and
      // ResetAsNew left both modifier counts at zero: nothing to monitor.
      if (!renewed) MonitorModifiersAtCreation();
      if (!(renewed ? RepointRefAnims() : AdoptRefAnims(previous))) CreateRefAnims();
    } else {
      Loaded = 0;
      if (renewed) ForgetRefAnims();
    }
  } catch (const MAXException& e) {
    ReportError(node, WStr(L"Error Creating RefNode"), -1, &e);
  } catch (...) {
    ReportError(node, WStr(L"Unknown Error Creating RefNode"), -1, nullptr);
  }
}

bool RefNode::RenewFor(INode* node, ReferenceServices* owner) {
  if (!CanRenewFor(node)) return false;
  ResetAsNew();
  BecomeRecordOf(node, owner, this);
  return true;
}

namespace {

// Whether something besides maker holds target: letting go of it then
// deletes nothing.
bool HeldBesides(ReferenceTarget* target, ReferenceMaker* maker) {
  DependentIterator it(target);
  while (ReferenceMaker* other = it.Next())
    if (other != maker) return true;
  return false;
}

}  // namespace

bool RefNode::CanRenewFor(INode* node) {
  if (!node || Target || Owner || OverriddenFlags != 0 || HasOverrides() || !RecordedTree || Busy ||
      RecollectPending || OperationEndArmed || TakingFirstItem)
    return false;
  // Only the set keeping it through the merge holds the record, with the
  // host's target lock and no reference; anything else of the host's own
  // the old object carries is not a new record's.
  if (NumDependents() != 0 || GetAFlag() != A_LOCK_TARGET || aprops.Count() != 0 || GetCustAttribContainer())
    return false;
  // A node with modifiers records them before taking entries over, which
  // may make entries of its own: that is left to a new record.
  if (node->GetWSMDerivedObject()) return false;
  Object* object = node->GetObjectRef();
  if (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) return false;
  // What the record lets go of stays where it is: nothing is deleted
  // earlier than the old record's end would have deleted it.
  if (!HoldsNodeSlots()) return true;
  for (int i = RefBase::NumRefs(), n = NumRefs(); i < n; ++i) {
    ReferenceTarget* target = GetReference(i);
    if (target && !HeldBesides(target, this)) return false;
  }
  return true;
}

bool RefNode::HoldsNodeSlots() const {
  if ((IsOverridden(REFNODE_OVR_MATERIAL) && Material) || Parent || Layer || ObjLocDepObject) return true;
  for (int k = 0; k < Children.Count(); ++k)
    if (Children[k]) return true;
  for (int k = 0; k < WSRefMods.Count(); ++k)
    if (WSRefMods[k] && WSRefMods[k]->Modifier) return true;
  for (int k = 0; k < OSRefMods.Count(); ++k)
    if (OSRefMods[k] && OSRefMods[k]->Modifier) return true;
  for (int k = 0; k < ExclLights.Count(); ++k)
    if (ExclLights[k]) return true;
  for (int k = 0; k < ExclListMiscObjects.Count(); ++k)
    if (ExclListMiscObjects[k]) return true;
  return false;
}

void RefNode::ResetAsNew() {
  for (int i = RefBase::NumRefs(), n = HoldsNodeSlots() ? NumRefs() : i; i < n; ++i) {
    if (!GetReference(i)) continue;
    DeleteReference(i);
    n = NumRefs();
  }
  // Most nodes have no stack: their record holds no modifier records, and
  // the five lists are left as they are.
  if (!HasNoModifierRecords()) FreeModifierRecords();
  WSModCount = 0;
  OSModCount = 0;
  BaseObjectPending = 0;
  ModMonitoringEnabled = 1;
  Name = WStr();
  OverrideNodeName = SparseWStr();
  UserPropBuffer = SparseWStr();
  Material = nullptr;
  Parent = nullptr;
  Children.ZeroCount();
  Layer = nullptr;
  ObjLocDepObject = nullptr;
  ReplacedNode = nullptr;
  CachedNodeOf = nullptr;
  CachedNode = nullptr;
  ExclLights.ZeroCount();
  PendingExclLights.ZeroCount();
  SelectionSets.ZeroCount();
  ExclListMiscObjects.ZeroCount();
  PendingExclListMiscObjects.ZeroCount();
  ExclListMiscLists.ZeroCount();
  PendingExclListMiscLists.ZeroCount();
  ObjOffsetPos = Point3();
  ObjOffsetRot = Quat();
  ObjOffsetScale = ScaleValue{Point3(0, 0, 0), Quat()};
  SkinPosePos = Point3();
  SkinPoseRot = RefNodeRotation();
  SkinPoseScale = ScaleValue{Point3(0, 0, 0), Quat()};
  std::fill(std::begin(RenderInts), std::end(RenderInts), 0);
  std::fill(std::begin(RenderFloats), std::end(RenderFloats), 0.0f);
  RenderFlags = 0;
  Loaded = 0;
  LoadedCopy = 0;
  OutForSaveOrCopy = 0;
  OverriddenFlags = 0;
  WireColor = 0;
  NodeKind = 0;
  DisplayFlags = 0;
  TMLocks = 0;
  GroupFlags = 0;
  DisplayValue1 = 0;
  DisplayValue2 = 0;
  BoneFlags = 0;
  BoneScaleType = 0;
  BoneAxis = 0;
  // A new record joins the scene-event list at its end.
  RejoinSceneEvents(this);
}

RefNode::~RefNode() {
  LeaveSceneEvents(this);
  DeleteAllRefsFromMe();
  FreeModifierRecords();
}

void RefNode::OnSceneEvent(void* param, NotifyInfo* info) {
  auto* record = static_cast<RefNode*>(param);
  if (!record || !info) return;
  if (info->intcode == NOTIFY_FILE_PRE_OPEN) {
    // Only a scene file replaces the scene; a material library leaves it.
    const int* fileType = static_cast<const int*>(info->callParam);
    if (fileType && *fileType != 0) return;
  }
  if (record->Target) record->DeleteReference(0);
}

// ------------------------------------------------------------ host interface

FPInterface* RefNode::GetInterface(Interface_ID id) {
  if (id == REFNODE_INTERFACE_ID) return static_cast<RefNodeInterface*>(this);
  return RefBase::GetInterface(id);
}

void RefNode::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kTypeNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"RefNode");
}

BOOL RefNode::CanTransferReference(int i) {
  return i >= RefBase::NumRefs() && GetOperationPhase() == VT_PHASE_LOAD ? TRUE : FALSE;
}

int RefNode::NumRefs() {
  return RefBase::NumRefs() + 4 + Children.Count() + WSRefMods.Count() + OSRefMods.Count() + ExclLights.Count() +
         ExclListMiscObjects.Count();
}

RefTargetHandle RefNode::GetReference(int i) {
  // The host asks for every slot many times: the slot is found by walking
  // down the groups once, each group's size read once.
  const int b = 1 + RefAnims.Count();
  if (i < b) {
    if (i > 0) return RefAnims[i - 1];
    return i == 0 ? Target : nullptr;
  }
  int k = i - b;
  if (k == 0) return IsOverridden(REFNODE_OVR_MATERIAL) ? Material : nullptr;
  if (k == 1) return Parent;
  k -= 2;
  if (k < Children.Count()) return Children[k];
  k -= Children.Count();
  if (k == 0) return Layer;
  k -= 1;
  if (k < WSRefMods.Count()) {
    RefModifier* entry = WSRefMods[k];
    return entry ? entry->Modifier : nullptr;
  }
  k -= WSRefMods.Count();
  if (k < OSRefMods.Count()) {
    RefModifier* entry = OSRefMods[k];
    return entry ? entry->Modifier : nullptr;
  }
  k -= OSRefMods.Count();
  if (k < ExclLights.Count()) return ExclLights[k];
  k -= ExclLights.Count();
  if (k == 0) return ObjLocDepObject;
  k -= 1;
  if (k < ExclListMiscObjects.Count()) return ExclListMiscObjects[k];
  return nullptr;
}

// A file modifier's entry of a reference that is not kept in the scene is
// saved without its details, but the modifier itself is still written in its
// slot: the entry comes back as a file-state entry holding that modifier
// under its name, so the slot keeps what the file names and the scene opens.
void RefNode::StoreModifierSlot(RefModifier*& entry, RefTargetHandle rtarg) {
  if (!entry) {
    if (!rtarg) return;
    entry = new RefModifier();
    if (auto* mod = dynamic_cast<Modifier*>(rtarg)) {
      // The entry keeps the file's name; a user's rename is its own record.
      entry->Name = mod->GetName(false);
      for (ModChangedName* renamed : RenamedMods) {
        if (renamed && renamed->NewName == entry->Name) {
          entry->Name = renamed->Name;
          break;
        }
      }
    }
  }
  entry->Modifier = rtarg;
}

void RefNode::SetReference(int i, RefTargetHandle rtarg) {
  const int b = RefBase::NumRefs();
  if (i < b) {
    if (i == 0) {
      CachedNodeOf = nullptr;
      CachedNode = nullptr;
    }
    RefBase::SetReference(i, rtarg);
    // Every time the record gets a node, the properties the user has not
    // changed are taken from it.
    if (i == 0 && Target) StoreProperties();
    return;
  }
  if (i == MaterialRefIndex()) {
    if (IsOverridden(REFNODE_OVR_MATERIAL)) Material = dynamic_cast<Mtl*>(rtarg);
  } else if (i == ParentRefIndex()) {
    Parent = rtarg;
  } else if (i < LayerRefIndex()) {
    const int k = i - ChildRefIndex(0);
    auto* child = dynamic_cast<INode*>(rtarg);
    // A change the host records (one not made through SetChildEntry): the
    // list keeps its own record too, which puts the child where the list
    // holds it whatever the slot's number has become (ChildSlotRestore).
    if (child != Children[k] && theHold.Holding()) theHold.Put(new ChildSlotRestore(this, k, Children[k], child));
    Children[k] = child;
  } else if (i == LayerRefIndex()) {
    Layer = dynamic_cast<ILayer*>(rtarg);
  } else if (i < OSModRefIndex(0)) {
    StoreModifierSlot(WSRefMods[i - WSModRefIndex(0)], rtarg);
  } else if (i < ExclLightRefIndex(0)) {
    StoreModifierSlot(OSRefMods[i - OSModRefIndex(0)], rtarg);
  } else if (i < ObjLocDepRefIndex()) {
    ExclLights[i - ExclLightRefIndex(0)] = dynamic_cast<LightObject*>(rtarg);
  } else if (i == ObjLocDepRefIndex()) {
    ObjLocDepObject = rtarg;
  } else if (i < NumRefs()) {
    ExclListMiscObjects[i - ExclListMiscRefIndex(0)] = rtarg;
  }
}

void RefNode::SetChildEntry(int k, INode* child, BOOL delOld) {
  if (k < 0 || k >= Children.Count() || Children[k] == child) return;
  if (!theHold.Holding()) {
    ReplaceReference(ChildRefIndex(k), child, delOld);
    return;
  }
  theHold.Put(new ChildSlotRestore(this, k, Children[k], child));
  host::HoldSuspendScope unrecorded;
  ReplaceReference(ChildRefIndex(k), child, delOld);
}

int RefNode::SlotIndex(NodeSlotKind kind, int place) {
  auto within = [place](int count, int first) { return place >= 0 && place < count ? first + place : -1; };
  switch (kind) {
    case NodeSlotKind::kMaterial:
      return within(1, MaterialRefIndex());
    case NodeSlotKind::kParent:
      return within(1, ParentRefIndex());
    case NodeSlotKind::kLayer:
      return within(1, LayerRefIndex());
    case NodeSlotKind::kWorldSpaceModifier:
      return within(WSRefMods.Count(), WSModRefIndex(0));
    case NodeSlotKind::kObjectSpaceModifier:
      return within(OSRefMods.Count(), OSModRefIndex(0));
    case NodeSlotKind::kExclusionLight:
      return within(ExclLights.Count(), ExclLightRefIndex(0));
    case NodeSlotKind::kLocationDependentObject:
      return within(1, ObjLocDepRefIndex());
    case NodeSlotKind::kSpecialLightObject:
      return within(ExclListMiscObjects.Count(), ExclListMiscRefIndex(0));
  }
  return -1;
}

void RefNode::SetSlotEntry(NodeSlotKind kind, int place, ReferenceTarget* target, BOOL delOld, bool relinked) {
  const int slot = SlotIndex(kind, place);
  if (slot < 0) return;
  ReferenceTarget* old = GetReference(slot);
  if (old == target) return;
  if (!theHold.Holding()) {
    ReplaceReference(slot, target, delOld);
    return;
  }
  const AnimHandle oldHandle = old ? Animatable::GetHandleByAnim(old) : 0;
  theHold.Put(new NodeSlotRestore(this, kind, place, old, target, relinked));
  {
    host::HoldSuspendScope unrecorded;
    ReplaceReference(slot, target, FALSE);
  }
  // The slot change was a call out: the old target is looked up again. Its
  // deletion, if it goes, is recorded, so that the undo finds it whole.
  if (!delOld || !oldHandle) return;
  if (auto* left = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(oldHandle))) left->MaybeAutoDelete();
}

void RefNode::ExchangeChild(INode* out, INode* in, int entry) {
  // Each slot change is a call out: the list is read again after it.
  if (out) {
    for (int k = 0; k < Children.Count(); ++k)
      if (Children[k] == out) DeleteReference(ChildRefIndex(k), FALSE);
  }
  if (!in || GetRefNodeFromAnim(in)) return;
  for (int k = 0; k < Children.Count(); ++k)
    if (Children[k] == in) return;
  int free = entry >= 0 && entry < Children.Count() && !Children[entry] ? entry : -1;
  for (int k = 0; free < 0 && k < Children.Count(); ++k)
    if (!Children[k]) free = k;
  if (free < 0) {
    INode* none = nullptr;
    Children.Append(none);
    free = Children.Count() - 1;
  }
  ReplaceReference(ChildRefIndex(free), in, FALSE);
}

// ------------------------------------------------------------ cloning

// Points a clone's parent at the copy of the source parent record once the
// whole clone is done, or at the source parent when it was not cloned.
class PostPatchParent : public PostPatchProc {
 public:
  PostPatchParent(RefNode* clone, ReferenceTarget* sourceParent) : clone_(clone), sourceParent_(sourceParent) {}
  int Proc(RemapDir& remap) override {
    ReferenceTarget* copy = remap.FindMapping(sourceParent_);
    clone_->ReplaceReference(clone_->ParentRefIndex(), copy ? copy : sourceParent_);
    return TRUE;
  }

 private:
  RefNode* clone_;
  ReferenceTarget* sourceParent_;
};

RefTargetHandle RefNode::Clone(RemapDir& remap) {
  auto* clone = new RefNode(FALSE);
  BaseClone(this, clone, remap);
  clone->Loaded = Loaded;
  clone->Name = Name;
  clone->OverriddenFlags = OverriddenFlags;
  clone->OverrideNodeName = OverrideNodeName;
  clone->GroupFlags = GroupFlags;
  clone->WireColor = WireColor;
  // What kind of node the file has: a reset by kind or part decides on it,
  // and a copy whose file lacks the node has no node to learn it from.
  clone->NodeKind = NodeKind;
  if (IsOverridden(REFNODE_OVR_OBJECT_OFFSET_TM)) {
    clone->ObjOffsetPos = ObjOffsetPos;
    clone->ObjOffsetRot = ObjOffsetRot;
    clone->ObjOffsetScale = ObjOffsetScale;
  }
  if (IsOverridden(REFNODE_OVR_SKIN_POSE)) {
    clone->SkinPosePos = SkinPosePos;
    clone->SkinPoseRot = SkinPoseRot;
    clone->SkinPoseScale = SkinPoseScale;
  }
  if (IsOverridden(REFNODE_OVR_TM_LOCKS)) clone->TMLocks = TMLocks;
  if (IsOverridden(REFNODE_OVR_PROPS_DISPLAY)) {
    clone->DisplayFlags = DisplayFlags;
    clone->DisplayValue1 = DisplayValue1;
    clone->DisplayValue2 = DisplayValue2;
  }
  // The hidden and frozen overrides keep their states in the display word
  // as well.
  const std::uint16_t keptStates = (IsOverridden(REFNODE_OVR_HIDDEN) ? REFNODE_DISP_HIDDEN : 0) |
                                   (IsOverridden(REFNODE_OVR_FROZEN) ? REFNODE_DISP_FROZEN : 0);
  clone->DisplayFlags = static_cast<std::uint16_t>((clone->DisplayFlags & ~keptStates) | (DisplayFlags & keptStates));
  if (IsOverridden(REFNODE_OVR_PROPS_RENDER)) {
    clone->RenderFlags = RenderFlags;
    for (int k = 0; k < 5; ++k) clone->RenderInts[k] = RenderInts[k];
    for (int k = 0; k < 9; ++k) clone->RenderFloats[k] = RenderFloats[k];
  }
  if (IsOverridden(REFNODE_OVR_PROPS_USER)) clone->UserPropBuffer = UserPropBuffer;
  if (IsOverridden(REFNODE_OVR_PROPS_BONE)) {
    clone->BoneFlags = BoneFlags;
    clone->BoneScaleType = BoneScaleType;
    clone->BoneAxis = BoneAxis;
  }
  if (Layer) clone->ReplaceReference(clone->LayerRefIndex(), Layer);
  if (IsOverridden(REFNODE_OVR_MATERIAL))
    clone->ReplaceReference(clone->MaterialRefIndex(), Material);
  else
    clone->Material = Material;
  if (Parent) {
    if (Parent->SuperClassID() == BASENODE_CLASS_ID) {
      clone->ReplaceReference(clone->ParentRefIndex(), Parent);
    } else if (ReferenceTarget* copy = remap.FindMapping(Parent)) {
      clone->ReplaceReference(clone->ParentRefIndex(), copy);
    } else {
      remap.AddPostPatchProc(new PostPatchParent(clone, Parent), true);
    }
  }
  CloneModifierRecords(clone, remap);
  if (IsOverridden(REFNODE_OBJ_SHARED) && Target) {
    // The source's node until the clone is done; its copy then, when the
    // same clone copied it (a duplicated reference owns its own node).
    clone->ReplaceReference(0, Target);
    PointAtCopiedNodes(remap, clone, 0, 1);
  }
  return clone;
}

// ------------------------------------------------------------ name and flags

WStr RefNode::GetTypeName() {
  const MCHAR* name = GetString(kTypeNameString);
  return name ? WStr(name) : WStr(L"RefNode");
}

BOOL RefNode::HasOverrides() { return RefBase::HasOverrides() || OverriddenFlags != 0 ? TRUE : FALSE; }

void RefNode::SetWhenClear(std::uint32_t mask, BOOL undoable) {
  if (!IsOverridden(mask)) SetOverridden(mask, TRUE, undoable);
}

void RefNode::SetName(const WStr& name) {
  Name = name;
  INode* node = GetNode();
  if (!node || IsOverridden(REFNODE_OVR_NAME) || !Owner) return;
  WStr prefix = Owner->GetNamePrefix();
  WStr shown = prefix.isNull() ? name : prefix + L"_" + name;
  // The plug-in's own rename is not the user's.
  OperationPhaseScope phase(VT_PHASE_RENAME);
  node->SetName(shown);
}

// ------------------------------------------------------------ scans

void RefNode::AddExclListLight(LightObject* light) {
  if (light) PendingExclLights.Append(light);
}

void RefNode::AddExclListMiscLight(ReferenceTarget* object, int list) {
  if (!object) return;
  PendingExclListMiscObjects.Append(object);
  PendingExclListMiscLists.Append(list);
}

void RefNode::AddSelectionSet(int index) {
  SetWhenClear(REFNODE_OVR_SELECTION_SETS, TRUE);
  // Every operation and save notes the memberships again: a set already
  // noted is noted once.
  for (int noted : SelectionSets)
    if (noted == index) return;
  SelectionSets.Append(index);
}

void RefNode::OnSelectionSetDeleted(int index) {
  if (Loaded) return;
  for (int k = SelectionSets.Count() - 1; k >= 0; --k) {
    if (SelectionSets[k] == index)
      SelectionSets.Delete(k, 1);
    else if (SelectionSets[k] > index)
      SelectionSets[k] = SelectionSets[k] - 1;
  }
}

// ------------------------------------------------------------ node kind

int RefNode::ComputeNodeKind() {
  INode* node = GetNode();
  return ComputeNodeKindOf(node, node ? GetNodeBaseObject(node) : nullptr);
}

int RefNode::ComputeNodeKindOf(INode* node, Object* base) {
  if (!node || !base) return NodeKind;
  NodeKind = static_cast<int>(base->SuperClassID());
  if (node->GetBoneNodeOnOff()) NodeKind = REFNODE_KIND_BONE;
  if (base->ClassID() == kLookAtTargetClassId) {
    if (INode* source = FindLookAtNode(node)) {
      Object* sourceBase = GetNodeBaseObject(source);
      SClass_ID sc = sourceBase ? sourceBase->SuperClassID() : 0;
      if (sc == LIGHT_CLASS_ID || sc == CAMERA_CLASS_ID) NodeKind = static_cast<int>(sc);
    }
  }
  if (base->GetInterface(kKindInterfaceId)) NodeKind = REFNODE_KIND_INTERFACE;
  return NodeKind;
}

int RefNode::GetNodeKindCategory() const {
  switch (NodeKind) {
    case static_cast<int>(GEOMOBJECT_CLASS_ID):
      return 0x8;
    case static_cast<int>(SHAPE_CLASS_ID):
      return 0x10;
    case static_cast<int>(LIGHT_CLASS_ID):
      return 0x20;
    case static_cast<int>(CAMERA_CLASS_ID):
      return 0x40;
    case static_cast<int>(HELPER_CLASS_ID):
      return 0x80;
    case static_cast<int>(WSM_OBJECT_CLASS_ID):
      return 0x100;
    case REFNODE_KIND_INTERFACE:
      return 0x200;
    case REFNODE_KIND_BONE:
      return 0x400;
    default:
      return 0;
  }
}

BOOL RefNode::IsRefAnimInScope(RefAnim* record, int resetFlags) {
  if (!record) return FALSE;
  Tab<int> path = record->GetPathByNumber();
  if (path.Count() == 0) return FALSE;
  switch (path[0]) {
    case 0:
    case 4:
      return (resetFlags & REFNODE_RESET_OBJECT) ? TRUE : FALSE;
    case 2:
      return (resetFlags & REFNODE_RESET_MODIFIERS) ? TRUE : FALSE;
    case 3:
      return (resetFlags & REFNODE_RESET_TRANSFORM) ? TRUE : FALSE;
    case 1:
    case 6:
    case 7:
      return (resetFlags & REFNODE_RESET_PROPERTIES) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

bool RefNode::KeepsUsersTransform() const {
  // The node's transform is its sub-anim 3: the first number of the path of
  // every record below it.
  constexpr int kTransformPathChild = 3;
  for (RefAnim* record : RefAnims) {
    if (!record || record->FlagBits() == 0) continue;
    Tab<int> path = record->GetPathByNumber();
    if (path.Count() > 0 && path[0] == kTransformPathChild) return true;
  }
  return false;
}

// ------------------------------------------------------------ shared pipelines

void RefNode::CollectRefNodesOfObject(ReferenceTarget* object, ReferenceMaker* skip, Tab<RefNode*>& list) {
  if (!object) return;
  DependentIterator it(object);
  for (ReferenceMaker* dep = it.Next(); dep; dep = it.Next()) {
    if (dep == skip) continue;
    SClass_ID sc = dep->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      if (dep == Target) continue;
      if (RefNode* other = GetRefNodeFromAnim(dep)) list.Append(other);
    } else if (sc == GEN_DERIVOB_CLASS_ID || sc == 12 || sc == 13) {
      CollectRefNodesOfObject(static_cast<ReferenceTarget*>(dep), nullptr, list);
    }
  }
}

// ------------------------------------------------------------ gathering

void RefNode::GatherNodes(INodeTab& nodes) {
  INode* node = GetNode();
  if (IsOverridden(REFNODE_OBJ_SHARED) && node) {
    INode* gathered = node;
    Control* tm = node->GetTMController();
    if (GetOperationPhase() == VT_PHASE_DUPLICATE && tm && !tm->IsReplaceable()) {
      auto* stand = new EmptyBaseObject();
      const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
      const AnimHandle self = Animatable::GetHandleByAnim(this);
      const WStr name = Name;
      INode* placeholder = GetCOREInterface()->CreateObjectNode(stand, node->GetName());
      // The creation is announced: a handler may have deleted the new node
      // (the copy then cannot go on), this record's node (nothing of it is
      // left to copy) or, with the node the user deleted, this record.
      if (!placeholder) throw MAXException(WStr(L"The node made to stand in for ") + name + L" was deleted as it was made", 0);
      if (Animatable::GetAnimByHandle(self) != static_cast<Animatable*>(this)) {
        GetCOREInterface()->DeleteNode(placeholder, FALSE);
        return;
      }
      if (Animatable::GetAnimByHandle(nodeHandle) != node || GetNode() != node) {
        GetCOREInterface()->DeleteNode(placeholder, FALSE);
        GatherRefAnimNodes(nodes);
        return;
      }
      auto* ctrl = new EmptyController(node->GetNodeTM(0));
      placeholder->SetTMController(ctrl);
      ReplacedNode = node;
      TransferDependentRefs(node, placeholder, FALSE);
      gathered = placeholder;
    }
    bool present = false;
    for (INode* n : nodes) present = present || n == gathered;
    if (!present) nodes.Append(gathered);
  }
  GatherRefAnimNodes(nodes);
}

// ------------------------------------------------------------ texts

WStr RefNode::GetDescription() {
  WStr text = WStr(L"Node: ") + Name + L" - " + Number(Address(Target));
  if (INode* node = GetNode()) {
    try {
      text += WStr(L"\nBase Object: ") + DescribeTarget(GetNodeBaseObject(node)) + L"\nController: " +
              DescribeTarget(node->GetTMController());
    } catch (...) {
      text += L"\nFailed to retrieve Node Info";
    }
  }
  text += Loaded ? L"\nNode Loaded: TRUE" : L"\nNode Loaded: FALSE";
  text += WStr(L"\nOverridden Flags: ") + Number(OverriddenFlags);
  if (IsOverridden(REFNODE_OVR_MATERIAL) && Material)
    text += WStr(L"\nOverridden Material: ") + Number(Address(Material));
  else
    text += L"\nOverridden Material: None";
  text += DescribeModifierLists();
  return text + L"\n" + RefBase::GetDescription();
}

void RefNode::PrintData(int mode) {
  // Names are data: they are put into the text, never used as a format.
  if (mode == 1) {
    WStr text = WStr(L"\n\n***************************\nRefNode: ") + Name + L" - " + Number(Address(Target)) + L"\n\n";
    text += Loaded ? L"\nNode Loaded: TRUE" : L"\nNode Loaded: FALSE";
    text += WStr(L"\nOverridden Flags: ") + Number(OverriddenFlags);
    if (IsOverridden(REFNODE_OVR_MATERIAL) && Material)
      text += WStr(L"\nOverridden Material: ") + Number(Address(Material));
    else
      text += L"\nOverridden Material: None";
    text += DescribeModifierLists();
    ListenerPrint(text + L"\n");
  } else {
    ListenerPrint(WStr(L"\nRefNode: ") + Name + L" - " + Number(Address(Target)) + L"\n");
  }
  RefBase::PrintData(mode);
}

// ------------------------------------------------------------ published interface

FPInterfaceDesc* RefNodeInterface::GetDesc() { return GetRefNodeInterfaceDesc(); }

FPStatus RefNodeInterface::_dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result, FPParams* p) {
  switch (fid) {
    case RefNodeFn::NumRefAnims:
      result.LoadInt(TYPE_INT, FpNumRefAnims());
      return FPS_OK;
    case RefNodeFn::GetRefAnim:
      if (!p || p->Count() < 1) throw MAXException(L"Invalid index passed into a Max SDK Tab::operator[]", 0);
      result.LoadRefTarg(TYPE_REFTARG, FpGetRefAnim(p->params[0].i));
      return FPS_OK;
    case RefNodeFn::GetName:
      result.LoadString(TYPE_STRING, FpGetName());
      return FPS_OK;
    case RefNodeFn::SetName:
      if (!p || p->Count() < 1) throw MAXException(L"Invalid index passed into a Max SDK Tab::operator[]", 0);
      FpSetName(WStr(p->params[0].s ? p->params[0].s : L""));
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ lookups

RefNode* GetRefNodeFromAnim(Animatable* anim) {
  RefBase* record = GetRefBaseFromAnim(anim);
  if (!record || record->ClassID() != REFNODE_CLASS_ID) return nullptr;
  return static_cast<RefNode*>(record);
}

ReferenceTarget* RecordedParentOf(INode* parent) {
  if (!parent || parent->IsRootNode()) return nullptr;
  RefNode* parentRecord = GetRefNodeFromAnim(parent);
  return parentRecord ? static_cast<ReferenceTarget*>(parentRecord) : parent;
}

void* CreateRefNodeObject(BOOL loading) {
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new RefNode(loading)));
}
