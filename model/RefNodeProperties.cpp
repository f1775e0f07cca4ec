// What the node record learns by looking at its node: the capture of every
// property group the user has not changed (each time the record gets a
// node), the comparisons run before an unload or a save, the commit of the
// light and special-light scans, and the tests whether the node's objects
// are used outside the reference.
//
// Fixed assignment of the node's unnamed switches to the record's words,
// shared by capture, comparison, chunks and re-application:
// - DisplayFlags: bits 0x4 .. 0x200 the display switches box mode .. frozen
//   in gray (NodeDisplaySwitch 0..7), 0x800 vertex colours, 0x1000 shaded
//   vertex colours; DisplayValue1/2 the vertex colour type and channel.
// - RenderFlags: bits 0x1 .. 0x100 the render switches (NodeRenderSwitch
//   0..8, motion blur at time 0), 0x200 .. 0x40000 the global-illumination
//   switches (NodeGISwitch 0..9), bits 29..31 render, motion and GI by layer.
// - RenderInts: motion blur type, G-buffer id, GI mesh subdivisions.
// - RenderFloats: visibility and image blur multiplier at time 0, the five
//   GI floats.
// - BoneFlags: 0x1 bone on, 0x2 auto align, 0x4 freeze length, 0x10 axis flip.
#include <cmath>
#include <cstring>

#include "CustAttrib.h"
#include "DependentIterator.h"
#include "DerivedObject.h"
#include "LightObject.h"
#include "SuperClassIds.h"
#include "core/FlagRestore.h"
#include "core/OperationState.h"
#include "core/ValueRestore.h"
#include "model/RefNode.h"
#include "model/RefNodeSwitches.h"
#include "refanim/RefAnim.h"

namespace {

// Marks lights while the light commit sorts the two sets.
constexpr DWORD kLightMarkFlag = 0x400000;
constexpr float kRotationEpsilon = 1e-6f;
// Walks through dependents stop here: nothing real is nested deeper.
constexpr int kMaxWalkDepth = 99;

constexpr Class_ID kCustAttribContainerClassId(0x5ddb3626, 0x23b708db);
constexpr Class_ID kSceneMaterialsHolderClassId(0x2222, 0);
constexpr Class_ID kSkippedHolderClassId(0x55293bb4, 0x4ad13dad);
constexpr Class_ID kNodeHolderClassId(0x402c7c2d, 0x0f9c3c6d);
const Class_ID kHolderTargetClassIds[] = {Class_ID(0xC80, 0), Class_ID(0xee448b23, 0), Class_ID(0x8d73b8aa, 0x90f2ee71),
                                          Class_ID(0x17356912, 0)};

bool QuatNear(const Quat& a, const Quat& b) {
  return std::fabs(a.x - b.x) <= kRotationEpsilon && std::fabs(a.y - b.y) <= kRotationEpsilon &&
         std::fabs(a.z - b.z) <= kRotationEpsilon && std::fabs(a.w - b.w) <= kRotationEpsilon;
}
// A record's answer as if its location-dependence mark were clear: the mark
// is the result of an earlier walk, never a reason for the next one.
BOOL HoldsBeyondLocDep(RefAnim* record, ReferenceTarget* target) {
  const int saved = record->FlagBits();
  if (!(saved & REFANIM_LOCDEP)) return record->IsRealDependency(target);
  record->SetFlags(saved & ~REFANIM_LOCDEP);
  BOOL holds = FALSE;
  try {
    holds = record->IsRealDependency(target);
  } catch (...) {
    record->SetFlags(saved);
    throw;
  }
  record->SetFlags(saved);
  return holds;
}

bool PointSame(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The node's skin pose, if it has one. The node answers the id with that
// interface: no run-time type search.
INodeSkinPose* SkinPoseOf(INode* node) {
  return node ? static_cast<INodeSkinPose*>(node->GetInterface(SKINPOSE_INTERFACE)) : nullptr;
}

// Below this magnitude no product of two stored numbers overflows, so the
// conversion to Euler angles (sines and cosines of angles, products and
// sums of a quaternion's numbers, an arcsine of a clamped value, arctangents
// of finite values) yields numbers only.
constexpr float kConvertsToNumbersBound = 1e18f;

// Whether the rotation's conversion to XYZ Euler angles surely gives three
// numbers: every stored number is finite and small enough (a NaN fails the
// comparison too).
bool ConvertsToNumbers(const RefNodeRotation& r) {
  for (float v : r.v)
    if (!(std::fabs(v) <= kConvertsToNumbersBound)) return false;
  return true;
}

// Whether two rotations read the same in XYZ Euler angles. The same stored
// rotation converts to the same angles, so the conversion runs once then;
// the angles are still compared with themselves, as an angle that is not a
// number never reads the same. Where the stored numbers cannot convert to
// anything but numbers, the same rotation reads the same without converting.
bool RotationSame(const RefNodeRotation& a, const RefNodeRotation& b) {
  if (a.code == b.code && std::memcmp(a.v, b.v, sizeof(a.v)) == 0) {
    if (ConvertsToNumbers(a)) return true;
    const Point3 euler = RefNodeSwitches::ToXYZEuler(a);
    return PointSame(euler, euler);
  }
  return PointSame(RefNodeSwitches::ToXYZEuler(a), RefNodeSwitches::ToXYZEuler(b));
}

}  // namespace

// ------------------------------------------------------------ captures

void RefNode::CaptureMaterial() {
  if (INode* node = GetNode()) Material = node->GetMtl();
}

void RefNode::CaptureObjectOffset() {
  INode* node = GetNode();
  if (!node) return;
  ObjOffsetPos = node->GetObjOffsetPos();
  ObjOffsetRot = node->GetObjOffsetRot();
  ObjOffsetScale = node->GetObjOffsetScale();
}

void RefNode::CaptureSkinPose() {
  if (INodeSkinPose* pose = SkinPoseOf(GetNode())) StoreSkinPose(pose);
}

void RefNode::StoreSkinPose(INodeSkinPose* pose) {
  SkinPosePos = pose->SkinPos();
  SkinPoseRot = RefNodeSwitches::FromRotationValue(pose->SkinRotValue());
  SkinPoseScale = pose->SkinScaleValue();
}

void RefNode::CaptureHidden() {
  if (INode* node = GetNode())
    DisplayFlags = static_cast<std::uint16_t>(node->IsHidden() ? DisplayFlags | REFNODE_DISP_HIDDEN
                                                               : DisplayFlags & ~REFNODE_DISP_HIDDEN);
}

void RefNode::CaptureFrozen() {
  if (INode* node = GetNode())
    DisplayFlags = static_cast<std::uint16_t>(node->IsFrozen() ? DisplayFlags | REFNODE_DISP_FROZEN
                                                               : DisplayFlags & ~REFNODE_DISP_FROZEN);
}

void RefNode::CaptureDisplay() {
  if (INode* node = GetNode()) CaptureDisplay(node, RefNodeSwitches::LayerPropertiesOf(node));
}

void RefNode::CaptureDisplay(INode* node, INodeLayerProperties* layer) {
  std::uint16_t keep = DisplayFlags & (REFNODE_DISP_HIDDEN | REFNODE_DISP_FROZEN);
  DisplayFlags = static_cast<std::uint16_t>(keep | RefNodeSwitches::ReadDisplayFlags(node, layer));
  DisplayValue1 = static_cast<std::uint8_t>(node->GetDisplayValue(NODE_DISP_VERTEX_COLOR_TYPE));
  DisplayValue2 = static_cast<std::uint8_t>(node->GetDisplayValue(NODE_DISP_VERTEX_COLOR_CHANNEL));
}

void RefNode::CaptureRender() {
  if (INode* node = GetNode()) RefNodeSwitches::ReadRender(node, RenderFlags, RenderInts, RenderFloats);
}

bool RefNode::CaptureRenderWithUndo() {
  INode* node = GetNode();
  if (!node) return false;
  std::uint32_t flags = RenderFlags;
  int ints[5];
  float floats[9];
  for (int k = 0; k < 5; ++k) ints[k] = RenderInts[k];
  for (int k = 0; k < 9; ++k) floats[k] = RenderFloats[k];
  RefNodeSwitches::ReadRender(node, flags, ints, floats);
  bool changed = flags != RenderFlags;
  SetValueWithUndo(this, RenderFlags, flags, RedoGives::kChangedValue);
  for (int k = 0; k < 5; ++k) {
    changed = changed || ints[k] != RenderInts[k];
    SetValueWithUndo(this, RenderInts[k], ints[k], RedoGives::kChangedValue);
  }
  // Exact comparison; an unordered pair (NaN) counts as a change.
  for (int k = 0; k < 9; ++k) {
    changed = changed || !(floats[k] == RenderFloats[k]);
    SetValueWithUndo(this, RenderFloats[k], floats[k], RedoGives::kChangedValue);
  }
  return changed;
}

void RefNode::CaptureUserProps() {
  INode* node = GetNode();
  if (!node) return;
  MSTR buffer;
  node->GetUserPropBuffer(buffer);
  UserPropBuffer = buffer;
}

void RefNode::CaptureBone() {
  INode* node = GetNode();
  if (!node) return;
  BoneFlags = RefNodeSwitches::ReadBoneFlags(node);
  BoneScaleType = static_cast<std::uint8_t>(node->GetBoneScaleType());
  BoneAxis = static_cast<std::uint8_t>(node->GetBoneAxis());
}

void RefNode::CaptureGroupFlags() {
  INode* node = GetNode();
  if (!node) return;
  GroupFlags = static_cast<std::uint8_t>((node->IsGroupMember() ? REFNODE_GROUP_MEMBER : 0) |
                                         (node->IsGroupHead() ? REFNODE_GROUP_HEAD : 0) |
                                         (node->IsOpenGroupMember() ? REFNODE_GROUP_OPEN_MEMBER : 0) |
                                         (node->IsOpenGroupHead() ? REFNODE_GROUP_OPEN_HEAD : 0));
}

void RefNode::CaptureTMLocks() {
  INode* node = GetNode();
  if (!node) return;
  // The nine locks read one by one, the bits gathered in a local: every
  // node is read on each capture and each collect.
  unsigned locks = 0;
  auto read = [&](int type, int axis) {
    if (node->GetTransformLock(type, axis)) locks |= 1u << (3 * type + axis);
  };
  read(0, 0);
  read(0, 1);
  read(0, 2);
  read(1, 0);
  read(1, 1);
  read(1, 2);
  read(2, 0);
  read(2, 1);
  read(2, 2);
  TMLocks = static_cast<std::uint16_t>(locks);
}

void RefNode::CollectWireColor() {
  if (INode* node = GetNode()) WireColor = node->GetWireColor();
}

void RefNode::CollectLayer() {
  INode* node = GetNode();
  if (!node) return;
  ILayer* layer = node->GetLayer();
  if (layer != Layer) SetSlotEntry(NodeSlotKind::kLayer, 0, layer);
}

void RefNode::StoreProperties() {
  INode* node = GetNode();
  if (!node) return;
  // Every time the record gets a node every group the user has not changed
  // is read: the reads call nothing out, so the record's flags are read
  // once, the node is handed to the groups the collect does not share, and
  // display and render share the layer interface.
  const std::uint32_t changed = OverriddenFlags;
  auto kept = [changed](std::uint32_t group) { return (changed & group) == 0; };
  if (kept(REFNODE_OVR_MATERIAL)) Material = node->GetMtl();
  if (kept(REFNODE_OVR_OBJECT_OFFSET_TM)) CaptureObjectOffset();
  if (kept(REFNODE_OVR_WIRE_COLOR)) WireColor = node->GetWireColor();
  std::uint16_t flags = DisplayFlags;
  if (kept(REFNODE_OVR_HIDDEN))
    flags = static_cast<std::uint16_t>(node->IsHidden() ? flags | REFNODE_DISP_HIDDEN : flags & ~REFNODE_DISP_HIDDEN);
  if (kept(REFNODE_OVR_FROZEN))
    flags = static_cast<std::uint16_t>(node->IsFrozen() ? flags | REFNODE_DISP_FROZEN : flags & ~REFNODE_DISP_FROZEN);
  DisplayFlags = flags;
  const bool display = kept(REFNODE_OVR_PROPS_DISPLAY);
  const bool render = kept(REFNODE_OVR_PROPS_RENDER);
  INodeLayerProperties* layer = display || render ? RefNodeSwitches::LayerPropertiesOf(node) : nullptr;
  if (display) CaptureDisplay(node, layer);
  if (render) RefNodeSwitches::ReadRender(node, layer, RenderFlags, RenderInts, RenderFloats);
  if (kept(REFNODE_OVR_SKIN_POSE))
    if (INodeSkinPose* pose = SkinPoseOf(node)) StoreSkinPose(pose);
  if (kept(REFNODE_OVR_PROPS_USER)) CaptureUserProps();
  if (kept(REFNODE_OVR_TM_LOCKS)) CaptureTMLocks();
}

// ------------------------------------------------------------ comparisons

// Each comparison takes the node's values as the capture does and compares
// them with the record's earlier ones: a collect runs over every node before
// each unload and each save, so the skin pose is looked up once and the user
// properties' text is kept only when it differs.

void RefNode::CompareObjectOffset() {
  INode* node = GetNode();
  if (!node) return;
  // The node's values are read once and compared with the kept ones before
  // they are kept: every node is compared on each collect.
  const Point3 pos = node->GetObjOffsetPos();
  const Quat rot = node->GetObjOffsetRot();
  const ScaleValue scale = node->GetObjOffsetScale();
  const bool same = PointSame(ObjOffsetPos, pos) && QuatNear(ObjOffsetRot, rot) &&
                    PointSame(ObjOffsetScale.s, scale.s) && QuatNear(ObjOffsetScale.q, scale.q);
  ObjOffsetPos = pos;
  ObjOffsetRot = rot;
  ObjOffsetScale = scale;
  if (!same) SetOverridden(REFNODE_OVR_OBJECT_OFFSET_TM, TRUE, TRUE);
}

void RefNode::CompareSkinPose() {
  INodeSkinPose* pose = SkinPoseOf(GetNode());
  if (!pose) return;
  // Read once and compared before they are kept, as the object offset.
  const Point3 pos = pose->SkinPos();
  const RefNodeRotation rot = RefNodeSwitches::FromRotationValue(pose->SkinRotValue());
  const ScaleValue scale = pose->SkinScaleValue();
  const bool same = PointSame(SkinPosePos, pos) && RotationSame(SkinPoseRot, rot) && PointSame(SkinPoseScale.s, scale.s);
  SkinPosePos = pos;
  SkinPoseRot = rot;
  SkinPoseScale = scale;
  if (!same) SetOverridden(REFNODE_OVR_SKIN_POSE, TRUE, TRUE);
}

void RefNode::CompareUserProps() {
  INode* node = GetNode();
  if (!node) return;
  MSTR buffer;
  node->GetUserPropBuffer(buffer);
  if (UserPropBuffer.View() == buffer) return;
  UserPropBuffer = buffer;
  SetOverridden(REFNODE_OVR_PROPS_USER, TRUE, TRUE);
}

void RefNode::CompareTMLocks() {
  std::uint16_t before = TMLocks;
  CaptureTMLocks();
  if (before != TMLocks) SetOverridden(REFNODE_OVR_TM_LOCKS, TRUE, TRUE);
}

// ------------------------------------------------------------ scan commits

void RefNode::CommitLightScan() {
  // Most nodes exclude no light and found none: nothing to sort.
  if (ExclLights.Count() == 0 && PendingExclLights.Count() == 0) {
    SetOverridden(REFNODE_OVR_EXCL_LIST, FALSE, FALSE);
    return;
  }
  for (int k = ExclLights.Count() - 1; k >= 0; --k) {
    if (ExclLights[k]) continue;
    // An empty entry holds no reference: only the table shrinks.
    ExclLights.Delete(k, 1);
  }
  for (LightObject* light : PendingExclLights) light->SetAFlag(kLightMarkFlag);
  for (int k = ExclLights.Count() - 1; k >= 0; --k) {
    if (ExclLights[k]->TestAFlag(kLightMarkFlag)) continue;
    DeleteReference(ExclLightRefIndex(k));
    ExclLights.Delete(k, 1);
  }
  for (LightObject* light : PendingExclLights) light->ClearAFlag(kLightMarkFlag);
  for (LightObject* light : ExclLights) light->SetAFlag(kLightMarkFlag);
  Tab<LightObject*> pending = PendingExclLights;
  PendingExclLights.ZeroCount();
  for (LightObject* light : pending) {
    if (light->TestAFlag(kLightMarkFlag)) continue;
    light->SetAFlag(kLightMarkFlag);
    LightObject* none = nullptr;
    ExclLights.Append(none);
    ReplaceReference(ExclLightRefIndex(ExclLights.Count() - 1), light);
  }
  for (LightObject* light : pending) light->ClearAFlag(kLightMarkFlag);
  for (LightObject* light : ExclLights)
    if (light) light->ClearAFlag(kLightMarkFlag);
  SetOverridden(REFNODE_OVR_EXCL_LIST, ExclLights.Count() > 0 ? TRUE : FALSE, FALSE);
}

void RefNode::ForgetLightsWithout(INode* node) {
  for (int k = ExclLights.Count() - 1; k >= 0; --k) {
    ExclList* list = ExclLights[k] ? ExclLights[k]->GetExclList() : nullptr;
    if (list && list->FindNode(node) >= 0) continue;
    if (ExclLights[k]) DeleteReference(ExclLightRefIndex(k));
    ExclLights.Delete(k, 1);
  }
  if (ExclLights.Count() == 0) SetOverridden(REFNODE_OVR_EXCL_LIST, FALSE, FALSE);
}

void RefNode::DropPendingScans() {
  PendingExclLights.ZeroCount();
  PendingExclListMiscObjects.ZeroCount();
  PendingExclListMiscLists.ZeroCount();
}

void RefNode::CommitMiscLightScan() {
  // As above: with nothing kept and nothing found there is nothing to move.
  if (ExclListMiscObjects.Count() == 0 && PendingExclListMiscObjects.Count() == 0 &&
      PendingExclListMiscLists.Count() == 0) {
    SetOverridden(REFNODE_OVR_EXCL_LIST_MISC, FALSE, FALSE);
    return;
  }
  while (ExclListMiscLists.Count() < ExclListMiscObjects.Count()) ExclListMiscLists.Append(0);
  while (PendingExclListMiscLists.Count() < PendingExclListMiscObjects.Count()) PendingExclListMiscLists.Append(0);
  for (int k = ExclListMiscObjects.Count() - 1; k >= 0; --k) {
    if (ExclListMiscObjects[k]) DeleteReference(ExclListMiscRefIndex(k));
    ExclListMiscObjects.Delete(k, 1);
    ExclListMiscLists.Delete(k, 1);
  }
  Tab<ReferenceTarget*> objects = PendingExclListMiscObjects;
  Tab<int> lists = PendingExclListMiscLists;
  PendingExclListMiscObjects.ZeroCount();
  PendingExclListMiscLists.ZeroCount();
  for (int k = 0; k < objects.Count(); ++k) {
    ReferenceTarget* none = nullptr;
    ExclListMiscObjects.Append(none);
    ExclListMiscLists.Append(lists[k]);
    ReplaceReference(ExclListMiscRefIndex(ExclListMiscObjects.Count() - 1), objects[k]);
  }
  SetOverridden(REFNODE_OVR_EXCL_LIST_MISC, ExclListMiscObjects.Count() > 0 ? TRUE : FALSE, FALSE);
}

// ------------------------------------------------------------ Collect

void RefNode::Collect() {
  LoadedCopy = Loaded;
  OutForSaveOrCopy = 0;
  // The scan before this collect noted the lists that hold the node; the
  // notes name objects by pointer and hold them only for this collect, so
  // a record that commits nothing now drops them (a later pass may come
  // after those objects are gone).
  if (!Loaded) return DropPendingScans();
  // The phase first: it is one read, the persist switch a parameter lookup.
  const int phase = GetOperationPhase();
  if (!(phase == VT_PHASE_PRESAVE && IsPersistRef())) {
    Loaded = 0;
    OutForSaveOrCopy = phase == VT_PHASE_PRESAVE || phase == VT_PHASE_DUPLICATE ? 1 : 0;
  }
  if (!GetNode()) return DropPendingScans();
  try {
    if (IsOverridden(REFNODE_OVR_OBJECT_OFFSET_TM))
      CaptureObjectOffset();
    else
      CompareObjectOffset();
    if (IsOverridden(REFNODE_OVR_SKIN_POSE))
      CaptureSkinPose();
    else
      CompareSkinPose();
    if (IsOverridden(REFNODE_OVR_PROPS_USER))
      CaptureUserProps();
    else
      CompareUserProps();
    if (IsOverridden(REFNODE_OVR_TM_LOCKS))
      CaptureTMLocks();
    else
      CompareTMLocks();
    CommitLightScan();
    CommitMiscLightScan();
    if (IsOverridden(REFNODE_OVR_MODIFIERS)) CollectModifiers();
    if (Object* base = CollectObjLocDep())
      ComputeNodeKindOf(GetNode(), base);
    else
      ComputeNodeKind();
    RefBase::Collect();
    CheckObjectShared();
  } catch (const MAXException& e) {
    ReportError(nullptr, WStr(L"Error Collecting RefNode"), -1, &e);
  } catch (...) {
    ReportError(nullptr, WStr(L"Unknown Error Collecting RefNode"), -1, nullptr);
  }
}

void RefNode::CheckObjectShared() {
  if (IsOverridden(REFNODE_MODS_LOCKED)) {
    SetWhenClear(REFNODE_OBJ_SHARED, FALSE);
    return;
  }
  BOOL shared = FALSE;
  if (IsOverridden(REFNODE_OVR_PARENT) && Parent && Parent->SuperClassID() == BASENODE_CLASS_ID &&
      static_cast<INode*>(Parent)->IsGroupHead())
    shared = TRUE;
  else if (Target)
    shared = IsObjectUsedElsewhere(Target);
  SetOverridden(REFNODE_OBJ_SHARED, shared, FALSE);
}

Object* RefNode::CollectObjLocDep() {
  INode* node = GetNode();
  if (IsOverridden(REFNODE_FULL_OS) || !node) return nullptr;
  Object* top = node->GetObjectRef();
  // The base object, when the top one is no derived object: the walk's
  // questions call nothing out, so it stays the node's base object until a
  // reference of the record changes below.
  Object* base = nullptr;
  bool found = false;
  // The derived object the walk came down through (none at the top).
  Object* above = nullptr;
  for (Object* obj = top; obj;) {
    if (IsObjectUsedElsewhere(obj)) {
      // A base object the user gave the node from elsewhere (one of the
      // user's own, or another reference's) is not this file's: the nodes
      // sharing it do not follow the file, and a reload must leave it to
      // them. The record keeps it as the user's, and the reload gives it
      // back to this node as well; so does the record of another node of
      // the reference on the same stack, whose reload puts it back into
      // the stack the two share.
      found = obj->SuperClassID() == GEN_DERIVOB_CLASS_ID ||
              (IsRecordedBaseObject(obj) && !KeepsAsUsersBaseObject(obj) &&
               !(above && SharerKeepsAsUsersBaseObject(above, obj)));
      break;
    }
    if (obj->SuperClassID() != GEN_DERIVOB_CLASS_ID) {
      if (obj == top) base = top;
      break;
    }
    auto* derived = dynamic_cast<IDerivedObject*>(obj);
    above = obj;
    obj = derived ? derived->GetObjRef() : nullptr;
  }
  if (found) {
    SetOverridden(REFNODE_OVR_OBJ_LOC_DEP, TRUE, FALSE);
    if (ObjLocDepObject != top) {
      ReplaceReference(ObjLocDepRefIndex(), top);
      return nullptr;
    }
  } else {
    SetOverridden(REFNODE_OVR_OBJ_LOC_DEP, FALSE, FALSE);
    if (ObjLocDepObject) {
      DeleteReference(ObjLocDepRefIndex());
      return nullptr;
    }
  }
  return base;
}

// ------------------------------------------------------------ dependency walk

BOOL RefNode::IsObjectUsedElsewhere(ReferenceTarget* target) { return IsObjectUsedElsewhereWalk(target, nullptr, 0); }

BOOL RefNode::IsObjectUsedElsewhereWalk(ReferenceTarget* target, ReferenceMaker* start, int depth) {
  // start: the maker whose dependents are walked (the target itself first).
  ReferenceTarget* walked = start ? dynamic_cast<ReferenceTarget*>(start) : target;
  if (!walked || depth > kMaxWalkDepth) return FALSE;
  auto walkInto = [&](ReferenceMaker* maker) -> BOOL {
    if (!maker || !maker->IsRefMaker()) return FALSE;
    return IsObjectUsedElsewhereWalk(target, maker, depth + 1);
  };
  DependentIterator it(walked);
  for (ReferenceMaker* dep = it.Next(); dep; dep = it.Next()) {
    SClass_ID sc = dep->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      if (GetRefNodeFromAnim(dep)) continue;
      return TRUE;
    }
    bool generic = false;
    if (sc == REF_MAKER_CLASS_ID) {
      const Class_ID cid = dep->ClassID();
      if (cid == kCustAttribContainerClassId) {
        auto* container = dynamic_cast<ICustAttribContainer*>(dep);
        auto* owner = container ? dynamic_cast<ReferenceMaker*>(container->GetOwner()) : nullptr;
        if (walkInto(owner)) return TRUE;
        continue;
      }
      if (cid == kSceneMaterialsHolderClassId) {
        Class_ID tid = target->ClassID();
        for (const Class_ID& c : kHolderTargetClassIds)
          if (tid == c) return TRUE;
        generic = true;
      } else if (cid == kSkippedHolderClassId) {
        continue;
      } else {
        generic = true;
      }
    } else if (sc == REFBASE_SUPER_CLASS_ID) {
      if (dep == this) continue;
      // Only records answer the records' superclass. A record of this same
      // reference is not outside it: it counts only for a hold of its own
      // (the user's parent, instance, material or modifier), asked about
      // what it references, the walked maker. A kept reference's records
      // hold everything for real so that the scene file keeps it, and a
      // node's record references the lights that leave the node out (the
      // file's own light among them) only to put the node back into their
      // lists: neither is a use of the target. The records of another
      // reference answer as they answer the host.
      auto* record = static_cast<RefBase*>(dep);
      if (record->GetOwner() == Owner ? record->HoldsForUse(walked) : record->IsRealDependency(target)) return TRUE;
      continue;
    } else if (sc == 0x8663dfa7) {
      continue;
    } else if (sc == REFANIM_SUPERCLASS_ID) {
      auto* record = static_cast<RefAnim*>(dep);
      if (HoldsBeyondLocDep(record, target)) return TRUE;
      // A record that keeps the user's object beyond the unload keeps what
      // that object references too (a Forest's area node, a RailClone's
      // rail): the record is asked about its own object, which is what it
      // holds, not about the target further down.
      if (walked != target && record->GetAnim() == walked && HoldsBeyondLocDep(record, walked)) return TRUE;
      continue;
    } else {
      generic = true;
    }
    if (!generic) continue;
    if (dep->IsRefMaker()) {
      if (walkInto(dep)) return TRUE;
      continue;
    }
    // Classes are read only where a rule needs them: most dependents are
    // told apart by superclass alone.
    if (dep->ClassID() == kNodeHolderClassId && target && target->SuperClassID() == BASENODE_CLASS_ID) {
      auto* holder = dynamic_cast<ReferenceTarget*>(dep);
      if (!holder) continue;
      ReferenceMaker* last = nullptr;
      DependentIterator inner(holder);
      for (ReferenceMaker* d = inner.Next(); d; d = inner.Next())
        if (d != holder) last = d;
      if (walkInto(last)) return TRUE;
    }
  }
  return FALSE;
}
