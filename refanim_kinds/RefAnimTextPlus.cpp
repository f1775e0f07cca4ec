#include "refanim_kinds/RefAnimTextPlus.h"

#include <algorithm>

#include "Control.h"
#include "CreateInstance.h"
#include "FunctionPublishing.h"
#include "INode.h"
#include "Interface.h"
#include "Notify.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "TextPlusObject.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "model/RefNode.h"
#include "refanim/RecordPostSave.h"
#include "refanim_kinds/KindChunks.h"

namespace {

constexpr int kTypeNameString = 70;
constexpr USHORT kCountsChunk = 42;
constexpr ParamID kParam16 = 16;
constexpr Class_ID kTextPlusClassID(0x6C3600A5, 0x11634EB8);
constexpr Class_ID kMeshClassID(9, 0);
constexpr Interface_ID kListControlInterface(0x444E7687, 0x722E6E36);

TextPlusElements* ElementsOf(Animatable* obj) {
  if (!obj) return nullptr;
  auto* maker = dynamic_cast<ReferenceMaker*>(obj);
  if (!maker || maker->NumRefs() <= TEXTPLUS_ELEMENTS_REF) return nullptr;
  return dynamic_cast<TextPlusElements*>(maker->GetReference(TEXTPLUS_ELEMENTS_REF));
}

IParamBlock2* FirstBlock(Animatable* obj) { return obj && obj->NumParamBlocks() > 0 ? obj->GetParamBlock(0) : nullptr; }

// One channel of a new element node: a list controller with the current
// controller (or a new one) as entry 0, named "Text Control", and a new
// active entry 1. A list the host cannot make leaves the channel alone.
Control* MakeChannelList(SClass_ID sc, Class_ID listId, Class_ID entryId, Control* current) {
  auto* list = static_cast<Control*>(CreateInstance(sc, listId));
  if (!list) return nullptr;
  Control* first = current ? current : static_cast<Control*>(CreateInstance(sc, entryId));
  auto* second = static_cast<Control*>(CreateInstance(sc, entryId));
  FPInterface* fpi = list->GetInterface(kListControlInterface);
  if (first && second && fpi) {
    list->AssignController(first, 0);
    list->AssignController(second, 1);
    FunctionID setName = fpi->FindFn(L"SetName");
    if (setName != FP_NO_FUNCTION) {
      FPParams args(2, TYPE_INDEX, 0, TYPE_STRING, L"Text Control");
      fpi->Invoke(setName, &args);
    }
    FunctionID setActive = fpi->FindFn(L"SetActive");
    if (setActive != FP_NO_FUNCTION) {
      FPParams args(1, TYPE_INDEX, 1);
      fpi->Invoke(setActive, &args);
    }
  }
  return list;
}

// The host announces the new node as it is made, named and linked: a
// user's handler may delete it (its mesh with it) or the parent at each
// step, so each step finds both again by handle. A node deleted meanwhile
// answers null, the empty entry a list keeps for a deleted node.
INode* NewElementNode(int index, INode* parent) {
  auto* mesh = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, kMeshClassID));
  if (!mesh) return nullptr;
  const AnimHandle parentHandle = Animatable::GetHandleByAnim(parent);
  // The host hands out the new node only while it is still in the scene.
  INode* node = GetCOREInterface()->CreateObjectNode(mesh);
  if (!node) return nullptr;
  const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
  WStr name;
  name.printf(L"ElementNode_%04i", index);
  node->SetName(name.data());
  if (Animatable::GetAnimByHandle(nodeHandle) != node) return nullptr;
  if (Control* tm = node->GetTMController()) {
    if (Control* l = MakeChannelList(CTRL_POSITION_CLASS_ID, Class_ID(0x4B4B1002, 0), Class_ID(0x118F7E02, 0xFFEE238A),
                                     tm->GetPositionController()))
      tm->SetPositionController(l);
    if (Control* l = MakeChannelList(CTRL_ROTATION_CLASS_ID, Class_ID(0x4B4B1003, 0), Class_ID(0x2012, 0),
                                     tm->GetRotationController()))
      tm->SetRotationController(l);
    if (Control* l = MakeChannelList(CTRL_SCALE_CLASS_ID, Class_ID(0x4B4B1004, 0), Class_ID(0x2010, 0),
                                     tm->GetScaleController()))
      tm->SetScaleController(l);
  }
  if (parent && Animatable::GetAnimByHandle(parentHandle) == parent) parent->AttachChild(node, FALSE);
  return Animatable::GetAnimByHandle(nodeHandle) == node ? node : nullptr;
}

}  // namespace

RefAnimTextPlus::~RefAnimTextPlus() { DisarmPostSave(); }

void RefAnimTextPlus::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!GetAnim()) return;
  TextPlusElements* list = ElementsOf(GetAnim());
  elementCount_ = list ? list->Count() : 0;
}

// ---- taking the element nodes out and giving them back ----

void RefAnimTextPlus::Collect(Animatable* root) {
  RefAnim::Collect(root);
  ReferenceTarget* obj = GetAnim();
  if (!obj || GetFlags() == 0) return;
  const int phase = GetOperationPhase();
  // A persisted reference is saved with its content: its element nodes
  // stay in the object, or the file would hold a TextPlus without them.
  if (phase == VT_PHASE_PRESAVE && GetPersistRef()) return;
  // The nodes are out already (a save that never reached its post-save):
  // reading again would keep the emptied object's values in place of the
  // user's.
  if (!taken_.empty()) {
    if (phase == VT_PHASE_PRESAVE) ArmPostSave();
    return;
  }
  IParamBlock2* pb = FirstBlock(obj);
  param16_ = pb ? pb->GetInt(kParam16, 0) : 0;
  TextPlusElements* list = ElementsOf(obj);
  if (!list) return;
  elementCount_ = list->Count();
  if (elementCount_ == 0) return;
  if (pb) pb->SetValue(kParam16, 0, 0);
  taken_.clear();
  for (int n = elementCount_ - 1; n >= 0; --n) {
    INode* e = list->Entry(n);
    const AnimHandle handle = e ? Animatable::GetHandleByAnim(e) : 0;
    if (std::find(taken_.begin(), taken_.end(), handle) == taken_.end()) taken_.insert(taken_.begin(), handle);
    if (e) {
      RefNode* refNode = GetRefNodeFromAnim(e);
      if (!refNode) refNode = AdoptNode(e, nullptr);
      if (refNode) {
        refNode->SetOverridden(REFNODE_OVR_WIRE_COLOR, TRUE, FALSE);
        refNode->CollectWireColor();
      }
    }
    list->Remove(n);
  }
  if (phase == VT_PHASE_PRESAVE)
    ArmPostSave();
  else if (phase == VT_PHASE_DUPLICATE)
    ListForPostDuplicate(this);
}

void RefAnimTextPlus::ReleaseTempState() {
  if (ReferenceTarget* obj = GetAnim()) {
    // A node deleted meanwhile comes back as the empty entry the list
    // would have kept for it.
    if (TextPlusElements* list = ElementsOf(obj)) {
      const INodeTab nodes = GetTakenNodes();
      for (int i = 0; i < nodes.Count(); ++i) list->Append(nodes[i]);
    }
    if (IParamBlock2* pb = FirstBlock(obj)) pb->SetValue(kParam16, 0, param16_);
  }
  taken_.clear();
}

INodeTab RefAnimTextPlus::GetTakenNodes() const {
  INodeTab nodes;
  for (AnimHandle handle : taken_)
    nodes.Append(handle ? dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)) : nullptr);
  return nodes;
}

// Armed once: a save that never reached its post-save leaves the handler
// in place for the next one instead of a second registration.
void RefAnimTextPlus::ArmPostSave() {
  if (postSaveArmed_) return;
  postSaveArmed_ = ArmRecordPostSave(&RefAnimTextPlus::OnPostSave, this, this);
}

void RefAnimTextPlus::DisarmPostSave() {
  if (!postSaveArmed_) return;
  DisarmRecordPostSave(&RefAnimTextPlus::OnPostSave, this);
  postSaveArmed_ = false;
}

void RefAnimTextPlus::OnPostSave(void* param, NotifyInfo*) {
  auto* record = static_cast<RefAnimTextPlus*>(param);
  record->DisarmPostSave();
  record->ReleaseTempState();
}

// ---- the user's edits ----

RefResult RefAnimTextPlus::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL propagate) {
  ReferenceTarget* obj = GetAnim();
  if (GetOperationPhase() == VT_PHASE_NONE && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && hTarget &&
      hTarget == obj) {
    TextPlusElements* list = ElementsOf(obj);
    const int count = list ? list->Count() : 0;
    if (IsUndoOrRedoing()) {
      elementCount_ = count;
    } else {
      const bool changed = count != elementCount_;
      elementCount_ = count;
      if (changed && list) {
        INodeTab adopted;
        for (int i = 0; i < count; ++i) {
          INode* e = list->Entry(i);
          if (!e || GetRefNodeFromAnim(e)) continue;
          bool seen = false;
          for (int k = 0; k < adopted.Count() && !seen; ++k) seen = adopted[k] == e;
          if (seen) continue;
          adopted.Append(e);
          AdoptNode(e, nullptr);
        }
      }
    }
  }
  return RefAnimWithRefs::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
}

// ---- re-applying ----

void RefAnimTextPlus::Override(Animatable* root) {
  ReferenceTarget* recorded = GetAnim();
  if (!recorded) return;
  if (!TestFlag(REFANIM_REPLACED) && !TestFlag(REFANIM_MODIFIED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, nullptr, nullptr, &numbers) || !found) return;
  if (found->ClassID() != kTextPlusClassID) return;
  // The element nodes taken out at the collect went with the unload; the
  // reloaded object's take their place.
  taken_.clear();
  INode* ownerNode = GetOwnerNode();
  TextPlusElements* mine = ElementsOf(recorded);
  TextPlusElements* theirs = ElementsOf(found);
  if (!ownerNode || !mine || !theirs || mine == theirs) return;
  for (int i = mine->Count(); i > 0; --i) mine->Remove(0);
  // A node made here reaches the user's handlers: one that deletes the
  // owner node takes the reloaded object (and its list) with it, and the
  // override ends there.
  const AnimHandle ownerHandle = Animatable::GetHandleByAnim(ownerNode);
  auto ownerGone = [&] { return Animatable::GetAnimByHandle(ownerHandle) != ownerNode; };
  const int foundCount = theirs->Count();
  for (int i = 0; i < foundCount; ++i) {
    INode* e = theirs->Entry(i);
    mine->Append(e ? e : NewElementNode(i, ownerNode));
    if (!e && ownerGone()) return;
  }
  for (int i = foundCount - 1; i >= 0; --i) theirs->Remove(i);
  for (int i = foundCount; i < elementCount_; ++i) {
    mine->Append(NewElementNode(i, ownerNode));
    if (ownerGone()) return;
  }
  elementCount_ = std::max(elementCount_, foundCount);
  RefAnim::Override(root);
  if (param16_ != 0)
    if (IParamBlock2* pb = FirstBlock(recorded)) pb->SetValue(kParam16, 0, param16_);
  FinishOverride(numbers);
}

// ---- chunks, clone, names ----

IOResult RefAnimTextPlus::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  const int counts[2] = {elementCount_, param16_};
  out.Value(kCountsChunk, counts);
  return out.Result();
}

IOResult RefAnimTextPlus::Load(ILoad* iload) {
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    if (id == REFANIM_CHUNK_BASE) return RefAnim::Load(in);
    if (id != kCountsChunk) return IO_OK;
    int counts[2] = {};
    IOResult res = ReadChunkValue(in, counts);
    if (res == IO_OK) {
      elementCount_ = counts[0];
      param16_ = counts[1];
    }
    return res;
  });
}

RefTargetHandle RefAnimTextPlus::Clone(RemapDir& remap) {
  auto* copy = new RefAnimTextPlus;
  RefAnim::BaseClone(this, copy, remap);
  copy->elementCount_ = elementCount_;
  copy->param16_ = param16_;
  return copy;
}

WStr RefAnimTextPlus::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimTextPlus");
}

void* CreateRefAnimTextPlusObject(BOOL) { return static_cast<Animatable*>(new RefAnimTextPlus); }
