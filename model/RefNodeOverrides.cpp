// Re-application after a reload: every change the user had made to the old
// node, as the overridden bits and the captured fields record it, is put
// onto the freshly merged node in a fixed order; then the modifier edits
// and the RefAnim records follow, and last the children.
#include <memory>

#include "DependentIterator.h"
#include "DerivedObject.h"
#include "Interface.h"
#include "LightObject.h"
#include "SuperClassIds.h"
#include "core/DependencySearch.h"
#include "core/FlagRestore.h"
#include "core/FreedUsersChildren.h"
#include "core/KeepAlive.h"
#include "core/NodeListScans.h"
#include "core/OwnNodeLinks.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"
#include "model/RefNodeSwitches.h"
#include "model/SelectionSetStore.h"
#include "model/VantorelRefMessages.h"

namespace {

// The user's parent is put back only while it is in the scene. A parent
// outside it (a node the scene file brought along with a record that lists
// it, whose own reference no longer has it) would take the node out of
// the scene with it; the node then stays where its file puts it.
void AttachToParentInScene(INode* parent, INode* node) {
  INode* root = GetCOREInterface()->GetRootNode();
  INode* above = parent;
  while (above && above != root) above = above->GetParentNode();
  if (!above) return;
  const OwnNodeLinkScope own(node);
  parent->AttachChild(node, FALSE);
}

// Step ids: the string-table text of each is what an error report shows.
constexpr int kStepName = 140;
constexpr int kStepMaterial = 141;
constexpr int kStepParent = 142;
constexpr int kStepGrouping = 143;
constexpr int kStepLayer = 144;
constexpr int kStepObjectOffset = 145;
constexpr int kStepSkinPose = 146;
constexpr int kStepWireColor = 147;
constexpr int kStepHidden = 148;
constexpr int kStepFrozen = 149;
constexpr int kStepDisplay = 150;
constexpr int kStepRender = 151;
constexpr int kStepUser = 152;
constexpr int kStepBone = 153;
constexpr int kStepTMLocks = 154;
constexpr int kStepExclList = 155;
constexpr int kStepObjLocDep = 156;
constexpr int kStepChildren = 157;
constexpr int kStepSelectionSets = 161;
constexpr int kStepExclListMisc = 165;

struct ListFunction {
  Class_ID classID;
  Interface_ID interfaceID;
};
const ListFunction kNodeListSetters[] = {
    {Class_ID(0x963a9436, 0x30d57a4a), Interface_ID(0x21482d22, 0x2f863572)},
    {Class_ID(0x6d5c764b, 0x084f18fd), Interface_ID(0x540f10a8, 0x30521421)},
    {Class_ID(0x7e99293c, 0x0a9013c7), Interface_ID(0x3e9f3354, 0x13dc2f00)},
};

void WriteDisplayValue(INode* node, NodeDisplayValue which, std::uint8_t value) {
  if (node->GetDisplayValue(which) != value) node->SetDisplayValue(which, value);
}

}  // namespace

// Appends node to node list `list` of a render element and sets the list
// back; 1 when done, 0 for an object without such a list.
int AddNodeToObjectNodeList(ReferenceTarget* object, int list, INode* node) {
  if (!object) return 0;
  for (const ListFunction& f : kNodeListSetters) {
    if (object->ClassID() != f.classID) continue;
    std::unique_ptr<INodeTab> nodes(GetObjectNodeList(object, list));
    if (!nodes) return 0;
    FPInterface* fpi = object->GetInterface(f.interfaceID);
    if (!fpi) return 0;
    // A list that holds the node already (it followed the node's shell
    // through the reload) keeps one entry.
    for (INode* listed : *nodes)
      if (listed == node) return 1;
    nodes->Append(node);
    FunctionID setter = 1;
    if (&f == &kNodeListSetters[0]) setter = list == 1 ? 5 : (list == 2 ? 9 : 1);
    FPParams params(1, TYPE_INODE_TAB, nodes.get());
    fpi->Invoke(setter, &params);
    return 1;
  }
  return 0;
}

void RefNode::ApplyOverrides() { ApplyNodeOverrides(0); }

void RefNode::ApplyNodeOverrides(int firstRecord, const ChangedRefAnims* changedBefore) {
  BusyScope busy(this);
  int step = -1;
  struct Applier {
    std::uint32_t bit;
    int step;
    void (RefNode::*apply)();
  };
  static const Applier kAppliers[] = {
      {REFNODE_OVR_NAME, kStepName, &RefNode::OverrideName},
      {REFNODE_OVR_MATERIAL, kStepMaterial, &RefNode::OverrideMaterial},
      {REFNODE_OVR_PARENT, kStepParent, &RefNode::OverrideParent},
      {REFNODE_OVR_GROUPING, kStepGrouping, &RefNode::OverrideGrouping},
      {REFNODE_OVR_LAYER, kStepLayer, &RefNode::OverrideLayer},
      {REFNODE_OVR_OBJECT_OFFSET_TM, kStepObjectOffset, &RefNode::OverrideObjectOffsetTM},
      {REFNODE_OVR_SKIN_POSE, kStepSkinPose, &RefNode::OverrideSkinPose},
      {REFNODE_OVR_WIRE_COLOR, kStepWireColor, &RefNode::OverrideWireColor},
      {REFNODE_OVR_HIDDEN, kStepHidden, &RefNode::OverrideHidden},
      {REFNODE_OVR_FROZEN, kStepFrozen, &RefNode::OverrideFrozen},
      {REFNODE_OVR_PROPS_DISPLAY, kStepDisplay, &RefNode::OverridePropsDisplay},
      {REFNODE_OVR_PROPS_RENDER, kStepRender, &RefNode::OverridePropsRender},
      {REFNODE_OVR_PROPS_USER, kStepUser, &RefNode::OverridePropsUser},
      {REFNODE_OVR_PROPS_BONE, kStepBone, &RefNode::OverridePropsBone},
      {REFNODE_OVR_TM_LOCKS, kStepTMLocks, &RefNode::OverrideTMLocks},
      {REFNODE_OVR_EXCL_LIST, kStepExclList, &RefNode::OverrideExclList},
      {REFNODE_OVR_EXCL_LIST_MISC, kStepExclListMisc, &RefNode::OverrideExclListMisc},
      {REFNODE_OVR_SELECTION_SETS, kStepSelectionSets, &RefNode::OverrideSelectionSets},
      {REFNODE_OVR_OBJ_LOC_DEP, kStepObjLocDep, &RefNode::OverrideObjLocDep},
  };
  try {
    for (const Applier& a : kAppliers) {
      step = a.step;
      if (IsOverridden(a.bit)) (this->*a.apply)();
    }
    OverrideModifiers();
    ApplyOverridesFrom(firstRecord, changedBefore);
    Busy = 1;
    step = kStepChildren;
    if (IsOverridden(REFNODE_OVR_CHILDREN)) OverrideChildren();
  } catch (const MAXException& e) {
    ReportError(nullptr, WStr(L"Error Overriding RefNode"), step, &e);
  } catch (...) {
    ReportError(nullptr, WStr(L"Unknown Error Overriding RefNode"), step, nullptr);
  }
}

void RefNode::OverrideName() {
  if (INode* node = GetNode()) node->SetName(OverrideNodeName.data());
}

void RefNode::OverrideMaterial() {
  INode* node = GetNode();
  if (!node) return;
  node->SetMtl(Material);
  if (Material) Material->Validity(GetCOREInterface()->GetTime());
}

void RefNode::OverrideParent() {
  INode* node = GetNode();
  if (!node) return;
  if (!Parent) {
    const OwnNodeLinkScope own(node);
    node->Detach(0, FALSE);
  } else if (Parent->SuperClassID() == BASENODE_CLASS_ID) {
    AttachToParentInScene(static_cast<INode*>(Parent), node);
  } else if (RefNode* parentRecord = dynamic_cast<RefNode*>(Parent)) {
    if (INode* parentNode = parentRecord->GetNode()) AttachToParentInScene(parentNode, node);
  }
}

bool RefNode::RetryParentOverride() {
  if (!Loaded || !IsOverridden(REFNODE_OVR_PARENT) || !Parent) return false;
  INode* node = GetNode();
  if (!node) return false;
  INode* wanted = nullptr;
  if (Parent->SuperClassID() == BASENODE_CLASS_ID)
    wanted = static_cast<INode*>(Parent);
  else if (RefNode* parentRecord = dynamic_cast<RefNode*>(Parent))
    wanted = parentRecord->GetNode();
  if (!wanted || node->GetParentNode() == wanted) return false;
  const KeepAlive hold(this);
  FollowAttachedParent();
  node = GetNode();
  return node && node->GetParentNode() == wanted;
}

void RefNode::OverrideGrouping() {
  INode* node = GetNode();
  if (!node) return;
  node->SetGroupMember((GroupFlags & REFNODE_GROUP_MEMBER) ? TRUE : FALSE);
  node->SetGroupHead((GroupFlags & REFNODE_GROUP_HEAD) ? TRUE : FALSE);
  node->SetGroupMemberOpen((GroupFlags & REFNODE_GROUP_OPEN_MEMBER) ? TRUE : FALSE);
  node->SetGroupHeadOpen((GroupFlags & REFNODE_GROUP_OPEN_HEAD) ? TRUE : FALSE);
}

void RefNode::OverrideLayer() {
  INode* node = GetNode();
  if (!node || !Layer) return;
  if (IsLayerInScene(Layer)) {
    Layer->AddToLayer(node);
    return;
  }
  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  if (!manager) return;
  // A layer of the same name took the place of the recorded one.
  for (int k = 0; k < manager->GetLayerCount(); ++k) {
    ILayer* layer = manager->GetLayer(k);
    if (layer && layer->GetName() == Layer->GetName()) {
      layer->AddToLayer(node);
      CollectLayer();
      return;
    }
  }
  manager->AddLayer(Layer);
  Layer->AddToLayer(node);
}

void RefNode::OverrideObjectOffsetTM() {
  INode* node = GetNode();
  if (!node) return;
  node->SetObjOffsetPos(ObjOffsetPos);
  node->SetObjOffsetRot(ObjOffsetRot);
  node->SetObjOffsetScale(ObjOffsetScale);
}

void RefNode::OverrideSkinPose() {
  INode* node = GetNode();
  auto* pose = node ? dynamic_cast<INodeSkinPose*>(node->GetInterface(SKINPOSE_INTERFACE)) : nullptr;
  if (!pose) return;
  pose->SetSkinPos(SkinPosePos);
  pose->SetSkinRotValue(RefNodeSwitches::ToRotationValue(SkinPoseRot));
  pose->SetSkinScaleValue(SkinPoseScale);
}

void RefNode::OverrideWireColor() {
  if (INode* node = GetNode()) node->SetWireColor(WireColor);
}

void RefNode::OverrideHidden() {
  if (INode* node = GetNode()) node->Hide((DisplayFlags & REFNODE_DISP_HIDDEN) ? TRUE : FALSE);
}

void RefNode::OverrideFrozen() {
  if (INode* node = GetNode()) node->Freeze((DisplayFlags & REFNODE_DISP_FROZEN) ? TRUE : FALSE);
}

void RefNode::OverridePropsDisplay() {
  // Each write that changes a switch is broadcast, and a user's callback
  // may delete the node: it is read again from the reference after each.
  INode* node = GetNode();
  if (!node) return;
  // A node answers the interface's id with that interface alone (as
  // RefNodeSwitches reads it).
  auto layerProperties = [](INode* of) {
    return static_cast<INodeLayerProperties*>(of->GetInterface(NODELAYERPROPERTIES_INTERFACE));
  };
  INodeLayerProperties* byLayer = layerProperties(node);
  // While the node displays by layer its own switches cannot be written.
  const BOOL wasOn = byLayer ? byLayer->GetDisplayByLayer() : FALSE;
  if (wasOn) byLayer->SetDisplayByLayer(FALSE);
  RefNodeSwitches::WriteDisplaySwitches(*this, DisplayFlags);
  node = GetNode();
  if (!node) return;
  byLayer = layerProperties(node);
  if (byLayer) {
    if (wasOn) byLayer->SetDisplayByLayer(TRUE);
    const BOOL recorded = (DisplayFlags & REFNODE_DISP_BY_LAYER) ? TRUE : FALSE;
    if ((byLayer->GetDisplayByLayer() ? TRUE : FALSE) != recorded) byLayer->SetDisplayByLayer(recorded);
  }
  // As the switches: a value already as recorded is not written again.
  WriteDisplayValue(node, NODE_DISP_VERTEX_COLOR_TYPE, DisplayValue1);
  if (INode* still = GetNode()) WriteDisplayValue(still, NODE_DISP_VERTEX_COLOR_CHANNEL, DisplayValue2);
}

void RefNode::OverridePropsRender() {
  // A node without the global-illumination interface keeps the switches it
  // has; the interface's values are skipped.
  RefNodeSwitches::WriteRender(*this, RenderFlags, RenderInts, RenderFloats);
}

void RefNode::OverridePropsUser() {
  if (INode* node = GetNode()) node->SetUserPropBuffer(UserPropBuffer);
}

void RefNode::OverridePropsBone() {
  // Each bone setter is broadcast: the node is read again after each.
  RefNodeSwitches::WriteBoneFlags(*this, BoneFlags);
  if (INode* node = GetNode()) node->SetBoneScaleType(BoneScaleType);
  if (INode* node = GetNode()) node->SetBoneAxis(BoneAxis);
}

void RefNode::OverrideTMLocks() {
  INode* node = GetNode();
  if (!node) return;
  for (int type = 0; type < 3; ++type)
    for (int axis = 0; axis < 3; ++axis)
      node->SetTransformLock(type, axis, (TMLocks & (1u << (3 * type + axis))) ? TRUE : FALSE);
}

void RefNode::OverrideExclList() {
  INode* node = GetNode();
  if (!node) return;
  // A list that holds the node already (it followed the node's shell
  // through the reload) keeps one entry.
  for (LightObject* light : ExclLights)
    if (light)
      if (ExclList* list = light->GetExclList(); list && list->FindNode(node) < 0) list->AddNode(node);
}

void RefNode::OverrideExclListMisc() {
  INode* node = GetNode();
  if (!node) return;
  while (ExclListMiscLists.Count() < ExclListMiscObjects.Count()) ExclListMiscLists.Append(0);
  for (int k = 0; k < ExclListMiscObjects.Count(); ++k)
    if (ExclListMiscObjects[k]) AddNodeToObjectNodeList(ExclListMiscObjects[k], ExclListMiscLists[k], node);
}

void RefNode::OverrideSelectionSets() {
  INode* node = GetNode();
  if (!node || IsOwnerNested()) return;
  for (int index : SelectionSets) AddNodeToSelectionSetStore(node, index);
  SelectionSets.ZeroCount();
  SetOverridden(REFNODE_OVR_SELECTION_SETS, FALSE, TRUE);
}

bool RefNode::IsUsersStackLevel(IDerivedObject* level) {
  const int count = level->NumModifiers();
  for (int i = 0; i < count; ++i) {
    Modifier* mod = level->GetModifier(i);
    const auto isUsers = [mod](const SparseTab<RefModifier*>& list) {
      for (RefModifier* entry : list)
        if (entry && entry->Modifier == mod) return entry->State == REFMOD_STATE_USER;
      return false;
    };
    if (!mod || !(isUsers(OSRefMods) || isUsers(WSRefMods))) return false;
  }
  return count > 0;
}

void RefNode::OverrideObjLocDep() {
  INode* node = GetNode();
  if (!node || !ObjLocDepObject || IsOverridden(REFNODE_FULL_OS)) return;
  ReferenceTarget* fresh = node->GetObjectRef();
  ReferenceTarget* recorded = ObjLocDepObject;
  ReferenceMaker* previous = this;
  while (fresh && recorded && fresh != recorded) {
    auto* recordedLevel =
        recorded->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(recorded) : nullptr;
    if (recordedLevel && IsUsersStackLevel(recordedLevel)) {
      // A level holding only the user's modifiers is no file's: the host put
      // it over the object below when the user gave a modifier to a node of
      // their own sharing that object. It stays on the user's nodes, and
      // what it stands on follows the fresh chain at the same place, unless
      // that is the user's own object given to this node: then nothing
      // further down is the file's.
      recorded = recordedLevel->GetObjRef();
      auto* base =
          recorded && recorded->SuperClassID() != GEN_DERIVOB_CLASS_ID ? dynamic_cast<Object*>(recorded) : nullptr;
      if (base && KeepsAsUsersBaseObject(base)) break;
      continue;
    }
    Tab<ReferenceMaker*> dependents;
    DependentIterator it(recorded);
    for (ReferenceMaker* dep = it.Next(); dep; dep = it.Next()) dependents.Append(dep);
    for (ReferenceMaker* dep : dependents) {
      if (dep == previous || dep->SuperClassID() == REFANIM_SUPERCLASS_ID) continue;
      for (int i = 0; i < dep->NumRefs(); ++i)
        if (dep->GetReference(i) == recorded && dep->CanTransferReference(i)) dep->ReplaceReference(i, fresh);
    }
    fresh->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    fresh->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    previous = recorded;
    auto* freshDerived = fresh->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(fresh) : nullptr;
    auto* recordedDerived =
        recorded->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(recorded) : nullptr;
    fresh = freshDerived ? freshDerived->GetObjRef() : nullptr;
    recorded = recordedDerived ? recordedDerived->GetObjRef() : nullptr;
  }
  DeleteReference(ObjLocDepRefIndex());
}

void RefNode::OverrideChildren() {
  INode* root = GetCOREInterface()->GetRootNode();
  // Each link is broadcast, and a user's callback may delete the node (or
  // a child, whose entry then empties): both are read again for each link.
  for (int k = 0; k < Children.Count(); ++k) {
    INode* node = GetNode();
    if (!node) break;
    INode* child = Children[k];
    if (!child) continue;
    // The unload freed the user's children to the scene's root. One found
    // under another node was linked there by the user since (a record not
    // loaded hears nothing of it): it stays, and is no child of this node
    // any more.
    INode* parent = child->GetParentNode();
    if (!parent) {
      // Not in the scene: a redo took the node out again without a word to
      // this record (one a user's callback linked here after the undo
      // brought it back). The user's deletion stands: linked back, the
      // node would come back from the undo history.
      DeleteReference(ChildRefIndex(k));
      continue;
    }
    if (parent != root) {
      // A user's callback linked the freed child before the record had
      // this node: it goes where it stood below the node.
      Matrix3 standsAt;
      if (TakeFreedUsersChild(child, &standsAt)) {
        Matrix3 tm = standsAt * node->GetNodeTM(0);
        child->SetNodeTM(0, tm);
        node = GetNode();
        if (!node) break;
      }
      // The move is announced: the table is read again, by its count too.
      if (k >= Children.Count() || Children[k] != child) continue;
      if (child->GetParentNode() != node) {
        DeleteReference(ChildRefIndex(k));
        continue;
      }
    } else {
      // A user's callback linked the freed child elsewhere and back to the
      // scene's root before the record had this node: the root is the
      // user's last word. The child stays there, where it stood below the
      // node (it still stands in the node's terms), and is no child of the
      // node any more.
      bool linked = false;
      if (TakeFreedUsersChild(child, nullptr, &linked) && linked) {
        Matrix3 tm = child->GetNodeTM(0) * node->GetNodeTM(0);
        child->SetNodeTM(0, tm);
        // The move is announced: the table is read again, by its count too.
        if (k < Children.Count() && Children[k] == child) DeleteReference(ChildRefIndex(k));
        continue;
      }
    }
    TakeFreedUsersChild(child);
    const OwnNodeLinkScope own(child);
    node->AttachChild(child, FALSE);
  }
  NotifyDependents(FOREVER, 0, REFMSG_VT_CHILDREN_ATTACHED, NOTIFY_ALL, FALSE);
}
