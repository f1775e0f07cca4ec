// Recording a CAT rig: reading the rig through CAT's published interfaces,
// marking the user's changes (live and at collect), adopting the nodes CAT
// adds, and refusing changes of the rig's bone structure. Overriding is in
// RefAnimCATOverride.cpp, chunks and texts in RefAnimCATChunks.cpp.
#include "refanim_kinds/RefAnimCAT.h"

#include <algorithm>
#include <unordered_set>

#include "Control.h"
#include "Hold.h"
#include "INode.h"
#include "Interface.h"
#include "NotifyCodes.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "SuperClassIds.h"
#include "UIRecorder.h"
#include "core/EmptyController.h"
#include "core/ErrorReport.h"
#include "core/FlagRestore.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/ScriptRunner.h"
#include "core/StringLoader.h"
#include "core/StringTabRestore.h"
#include "core/ValueRestore.h"
#include "model/RefBase.h"
#include "model/RefNode.h"
#include "refanim_kinds/CATCalls.h"
#include "refanim_kinds/CATNodeCallback.h"
#include "refanim_kinds/CATRenameWatch.h"

namespace {

// Sub-anim indexes and parameter IDs used to reach into the rig's controllers. Equal values
// (kWeldedParam and kSpinesParam, kLeafLimbsParam and kLimbsParam) don't clash because each is
// looked up in a different block.
constexpr int kLayerRootSub = 2;
constexpr int kMotionSub = 4;
constexpr int kLayerNodeRef = 3;
constexpr ParamID kPathNodeParam = 8;
constexpr ParamID kWeldedParam = 9;
constexpr ParamID kLeafLimbsParam = 11;
constexpr ParamID kSpinesParam = 9;
constexpr ParamID kLimbsParam = 11;
constexpr ParamID kNextHubParam = 2;
constexpr ParamID kWalkModeParam = 24;
constexpr ParamID kLayerWeightParam = 6;
constexpr ParamID kFootprintsParam = 12;
constexpr ParamID kAddedControlParam = 0;
constexpr int kTMString = 38;
// Caps the hubs WalkLimbs visits. Once the seen set holds more than this many hubs, the walk stops
// descending.
constexpr int kHubWalkLimit = 1024;
// Shown by CheckBoneStructure, only in interactive sessions, before it runs kUndoAction.
constexpr const MCHAR* kBoneRefusal = L"The bone structure of a referenced CAT rig can't be modified.";
// Script that CheckBoneStructure runs whenever it refuses a change of the rig's node count.
constexpr const MCHAR* kUndoAction = L"actionMan.executeAction 0 \"40015\"";

// The table of live records. The constructor appends each record and the destructor takes it out.
// A function-local static is built on first use, so it exists before the first record registers.
Tab<RefAnimCAT*>& LiveRecords() {
  static Tab<RefAnimCAT*> records;
  return records;
}

// Null for a null animatable or an index outside 0..NumSubs()-1. A chain such as Sub(Sub(motion,
// 0), 0) therefore yields null at the first missing level instead of failing.
Animatable* Sub(Animatable* a, int i) { return a && i >= 0 && i < a->NumSubs() ? a->SubAnim(i) : nullptr; }

// The first parameter block, or null when the animatable is null or has no blocks. Every block
// read below goes through this.
IParamBlock2* Block0(Animatable* a) { return a && a->NumParamBlocks() > 0 ? a->GetParamBlock(0) : nullptr; }

// IDtoIndex gives a negative index for an ID the block lacks, so a null block or a missing ID both
// answer false.
bool HasParam(IParamBlock2* pb, ParamID id) { return pb && pb->IDtoIndex(id) >= 0; }

// A parameter counts as a table when its type carries the TYPE_TAB bit.
bool IsTab(IParamBlock2* pb, ParamID id) { return HasParam(pb, id) && (pb->GetParameterType(id) & TYPE_TAB); }

// 0 for a null block, a missing ID or a non-table parameter, so loops bounded by it simply run no
// times.
int TabCount(IParamBlock2* pb, ParamID id) { return IsTab(pb, id) ? pb->Count(id) : 0; }

// Writes value only when the parameter exists and is not a table. Otherwise the caller's initial
// value stays, which the callers use as their default, such as welded = 1 or walkMode = 0.
bool HasIntParam(IParamBlock2* pb, ParamID id, int& value) {
  if (!HasParam(pb, id) || IsTab(pb, id)) return false;
  value = pb->GetInt(id);
  return true;
}

// A layer's weight, in its own block; a new layer's where it has none.
float LayerWeightOf(Animatable* layer) {
  // Falls back to CAT_LAYER_NEW_WEIGHT when the layer has no block, lacks the parameter, or holds
  // it as anything other than TYPE_FLOAT.
  IParamBlock2* pb = Block0(layer);
  return HasParam(pb, kLayerWeightParam) && pb->GetParameterType(kLayerWeightParam) == TYPE_FLOAT
             ? pb->GetFloat(kLayerWeightParam)
             : CAT_LAYER_NEW_WEIGHT;
}

// Exact, case-sensitive matches on the layer type text. Any other text, the empty string included,
// counts as an absolute layer.
std::uint8_t LayerTypeOf(const WStr& name) {
  if (name == WStr(L"Relative Local")) return CAT_LAYER_TYPE_RELATIVE_LOCAL;
  if (name == WStr(L"Relative World")) return CAT_LAYER_TYPE_RELATIVE_WORLD;
  if (name == WStr(L"CATMotion")) return CAT_LAYER_TYPE_CATMOTION;
  return CAT_LAYER_TYPE_ABSOLUTE;
}

// Judged by the class of the object passed in; callers pass a node's base object, so modifiers on
// the node don't change the answer.
bool IsBoneOrHub(Object* obj) {
  return obj && (obj->ClassID() == cat::kBoneObjectClassID || obj->ClassID() == cat::kHubObjectClassID);
}

// 0 for null, so callers can test counts of levels that may not exist.
int SubCount(Animatable* a) { return a ? a->NumSubs() : 0; }

}  // namespace

// The same table as LiveRecords, for code outside this file.
Tab<RefAnimCAT*>& GetRefAnimCATList() { return LiveRecords(); }

// ---------------------------------------------------------------- life

RefAnimCAT::RefAnimCAT() : nodeCallback_(std::make_unique<CATNodeCallback>(this)) {
  // Both notifications pass this record as param, and the static handlers cast it back. The record
  // must therefore unregister before it dies, as the destructor does.
  RegisterNotification(OnNodeAdded, this, NOTIFY_SCENE_ADDED_NODE);
  RegisterNotification(OnNodePostDeleted, this, NOTIFY_SCENE_POST_DELETED_NODE);
  if (ISceneEventManager* manager = GetISceneEventManager())
    nodeEventKey_ = manager->RegisterCallback(nodeCallback_.get(), FALSE, 0, TRUE);
  // Registration happens last, once the callbacks are in place.
  LiveRecords().Append(this);
}

// Unregisters first, so no notification or scene event reaches a record whose tables are being
// torn down.
RefAnimCAT::~RefAnimCAT() {
  UnRegisterNotification(OnNodeAdded, this, NOTIFY_SCENE_ADDED_NODE);
  UnRegisterNotification(OnNodePostDeleted, this, NOTIFY_SCENE_POST_DELETED_NODE);
  if (nodeEventKey_)
    if (ISceneEventManager* manager = GetISceneEventManager()) manager->UnRegisterCallback(nodeEventKey_);
  DropAllRenameWatches();
  // The references go while the tables still answer for them.
  DeleteAllRefsFromMe();
  // The layer and limb tables are emptied only after DeleteAllRefsFromMe, which still asks
  // GetReference for every slot.
  layers_.clear();
  limbs_.clear();
  // Empties the limb-key tables that TrackLimb fills.
  ClearStringTab(createdIKTargets_);
  ClearStringTab(createdUpNodes_);
  // Scans from the back so that Delete does not shift entries not yet visited. Every occurrence of
  // this record is removed.
  Tab<RefAnimCAT*>& live = LiveRecords();
  for (int i = live.Count() - 1; i >= 0; --i)
    if (live[i] == this) live.Delete(i, 1);
}

// Casts to RefAnim* before converting to void*, so a creator that casts the result back to
// RefAnim* gets the base-class address.
void* CreateRefAnimCATObject(BOOL) { return static_cast<RefAnim*>(new RefAnimCAT); }

// Resource string 63, or the class name when the string can't be loaded.
WStr RefAnimCAT::GetTypeName() {
  const MCHAR* text = GetString(63);
  return text ? WStr(text) : WStr(L"RefAnimCAT");
}

// ---------------------------------------------------------------- references

int RefAnimCAT::NumRefs() { return 2 + static_cast<int>(layers_.size() + limbs_.size()); }

// Slot layout: 0 is the base class's reference (any index below 1 maps there), 1 is the watched
// node, and from 2 come one slot per layer path node, then the limb controls. For example, 3
// layers and 2 limbs give NumRefs 7, with slots 2 to 4 holding the path nodes. An index past both
// tables answers null.
RefTargetHandle RefAnimCAT::GetReference(int i) {
  if (i < 1) return RefAnim::GetReference(0);
  if (i == 1) return watchedNode_;
  const int layer = i - 2;
  if (layer < static_cast<int>(layers_.size())) return layers_[static_cast<size_t>(layer)].pathNode;
  const int limb = i - FirstLimbRef();
  if (limb < static_cast<int>(limbs_.size())) return limbs_[static_cast<size_t>(limb)].control;
  return nullptr;
}

// Mirrors GetReference's layout. dynamic_cast leaves a node slot null when the target is not an
// INode, and an index past both tables is ignored.
void RefAnimCAT::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 1) {
    RefAnim::SetReference(0, rtarg);
    return;
  }
  if (i == 1) {
    watchedNode_ = dynamic_cast<INode*>(rtarg);
    return;
  }
  const int layer = i - 2;
  if (layer < static_cast<int>(layers_.size())) {
    layers_[static_cast<size_t>(layer)].pathNode = dynamic_cast<INode*>(rtarg);
    return;
  }
  const int limb = i - FirstLimbRef();
  if (limb < static_cast<int>(limbs_.size())) limbs_[static_cast<size_t>(limb)].control = rtarg;
}

// The watched node and the limb controls are never transferred. Layer path nodes, and any index
// outside the limb range, are.
BOOL RefAnimCAT::CanTransferReference(int i) {
  if (i < 1) return RefAnim::CanTransferReference(0);
  if (i == 1) return FALSE;
  const int limb = i - FirstLimbRef();
  if (limb >= 0 && limb < static_cast<int>(limbs_.size())) return FALSE;
  return TRUE;
}

// Only scene nodes other than the watched node count as real dependencies, which here means the
// layer path nodes. The watched node, and limb controls that are not nodes, don't keep the
// record's references alive.
BOOL RefAnimCAT::IsRealDependency(ReferenceTarget* rtarg) {
  return rtarg && rtarg->SuperClassID() == BASENODE_CLASS_ID && rtarg != watchedNode_ ? TRUE : FALSE;
}

// Each slot is computed as 2 + j while layers_ still has its old size, so DeleteReference reaches
// the right path node. Empty entries are skipped.
void RefAnimCAT::ClearLayers() {
  for (size_t j = 0; j < layers_.size(); ++j)
    if (layers_[j].pathNode) DeleteReference(2 + static_cast<int>(j));
  // The limbs move down with the layers gone; their slots follow the table.
  layers_.clear();
}

// The limb slots are computed from FirstLimbRef before the table is cleared, for the same reason
// as in ClearLayers.
void RefAnimCAT::ClearLimbs() {
  for (size_t i = 0; i < limbs_.size(); ++i)
    if (limbs_[i].control) DeleteReference(FirstLimbRef() + static_cast<int>(i));
  limbs_.clear();
}

// New entries start empty. References are taken only later, through ReplaceReference in ReadLayer
// and ReadLimbs.
void RefAnimCAT::SetLayerCount(size_t n) { layers_.resize(n); }
void RefAnimCAT::SetLimbCount(size_t n) { limbs_.resize(n); }

// ---------------------------------------------------------------- reading

void RefAnimCAT::ReadLayers(Animatable* control) {
  // Clearing first drops the old path-node references before the table is resized. A control
  // without the layer-root sub-anim leaves the table empty.
  ClearLayers();
  Animatable* root = Sub(control, kLayerRootSub);
  if (!root) return;
  // One entry per sub of the layer root. A sub without the control interface keeps a default
  // entry, so entry j always matches sub j, which LayersDiffer relies on.
  SetLayerCount(static_cast<size_t>(root->NumSubs()));
  for (int j = 0; j < root->NumSubs(); ++j) {
    Animatable* layer = root->SubAnim(j);
    if (cat::Has(layer, cat::kControlInterface)) ReadLayer(layer, layers_[static_cast<size_t>(j)], j);
  }
  // The two layer indexes are compared by LayersDiffer. Both are 0 when the control lacks the
  // layer-root interface.
  FPInterface* layerRoot = cat::GetInterface(control, cat::kLayerRootInterface);
  layerIndexA_ = layerRoot ? cat::CallInt(layerRoot, cat::kGetLayerIndexA) : 0;
  layerIndexB_ = layerRoot ? cat::CallInt(layerRoot, cat::kGetLayerIndexB) : 0;
}

// Reads the settings shared by every layer type first. Only CATMotion layers go on to the motion
// data, path node and branches.
void RefAnimCAT::ReadLayer(Animatable* layer, CATLayer& record, int index) {
  FPInterface* ctrl = cat::GetInterface(layer, cat::kControlInterface);
  record.enabled = cat::CallInt(ctrl, cat::kGetLayerEnabled) ? 1 : 0;
  // When the colour can't be read, the default Color is stored, so a later compare reads the same
  // default the same way.
  if (!cat::CallColour(ctrl, cat::kGetLayerColour, record.color)) record.color = Color();
  record.name = cat::CallText(ctrl, cat::kGetLayerName);
  record.removeDisp = cat::CallInt(ctrl, cat::kGetRemoveDisp) ? 1 : 0;
  record.transformNodeOn = cat::CallInt(ctrl, cat::kGetTransformNodeOn) ? 1 : 0;
  record.type = LayerTypeOf(cat::CallText(ctrl, cat::kGetLayerType));
  record.weight = LayerWeightOf(layer);
  if (record.type != CAT_LAYER_TYPE_CATMOTION) return;
  // Set once any CATMotion layer is read, and never cleared in this file. While set, Collect asks
  // the owner to recollect.
  hasMotionLayer_ = 1;
  Animatable* motion = Sub(layer, kMotionSub);
  // The number of subs two levels below the motion sub's first sub, or 0 when any of those levels
  // is missing.
  record.numSubLayers = SubCount(Sub(Sub(motion, 0), 0));
  IParamBlock2* pb = Block0(motion);
  int walkMode = 0;
  record.walkMode = HasIntParam(pb, kWalkModeParam, walkMode) ? static_cast<std::uint8_t>(walkMode) : 0;
  INode* pathNode = HasParam(pb, kPathNodeParam) ? pb->GetINode(kPathNodeParam) : nullptr;
  // The path node is held as reference slot 2 + index. When there is none, the slot stays as
  // ClearLayers left it.
  if (pathNode) ReplaceReference(2 + index, pathNode);
  FPInterface* motionInterface = cat::GetInterface(layer, cat::kMotionInterface);
  // 0 when the layer has no motion interface.
  record.stepMasks = motionInterface && cat::CallInt(motionInterface, cat::kGetStepMasks) ? 1 : 0;
  record.notWeldedBranches = WalkBranches(layer);
}

// Collects, as name paths, the parts of a motion layer whose welded parameter is 0. It walks
// motion subs from index 3 that have more than one sub, then their subs from index 1 that have at
// least one sub. Each part below those is either checked itself, or, when it has a block whose
// leaf-limb table is empty or missing, each of its own subs is checked. A result looks like
// {motion sub name, group name, part name[, leaf name]}. path always holds the names of the levels
// currently entered.
std::vector<CATBranch> RefAnimCAT::WalkBranches(Animatable* layer) {
  std::vector<CATBranch> branches;
  Animatable* m = Sub(layer, kMotionSub);
  if (!m) return branches;
  CATBranch path;
  // A part counts as not welded only when its block holds a non-table welded parameter equal to 0.
  // A part with no block or no such parameter counts as welded.
  auto notWelded = [](Animatable* a) {
    int welded = 1;
    return HasIntParam(Block0(a), kWeldedParam, welded) && welded == 0;
  };
  for (int i = 3; i < m->NumSubs(); ++i) {
    Animatable* a = m->SubAnim(i);
    if (SubCount(a) <= 1) continue;
    path.push_back(m->SubAnimName(i));
    for (int j = 1; j < a->NumSubs(); ++j) {
      Animatable* b = a->SubAnim(j);
      if (SubCount(b) < 1) continue;
      path.push_back(a->SubAnimName(j));
      for (int k = 0; k < b->NumSubs(); ++k) {
        Animatable* n = b->SubAnim(k);
        if (!n) continue;
        IParamBlock2* pb = Block0(n);
        if (pb && TabCount(pb, kLeafLimbsParam) == 0) {
          if (n->NumSubs() == 0) continue;
          path.push_back(b->SubAnimName(k));
          for (int l = 0; l < n->NumSubs(); ++l) {
            if (!notWelded(n->SubAnim(l))) continue;
            // Each branch is a copy of the current prefix plus the leaf's name, so path itself
            // returns to its prefix.
            CATBranch branch = path;
            branch.push_back(n->SubAnimName(l));
            branches.push_back(std::move(branch));
          }
          // Every push_back at a level is matched by one pop_back on leaving it. Levels that are
          // skipped with continue before their push don't pop.
          path.pop_back();
        } else if (notWelded(n)) {
          CATBranch branch = path;
          branch.push_back(b->SubAnimName(k));
          branches.push_back(std::move(branch));
        }
      }
      path.pop_back();
    }
    path.pop_back();
  }
  return branches;
}

// Gathers the limb entries of every hub reachable from the rig's root hub. For each hub, its limbs
// come first in table order, then the next hub of each spine is entered. A rig without the parent
// interface, or without a root hub, gives an empty list.
std::vector<Animatable*> RefAnimCAT::WalkLimbs(Animatable* control) {
  std::vector<Animatable*> limbs;
  FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
  ReferenceTarget* rootHub = parent ? cat::CallTarget(parent, cat::kGetRootHub) : nullptr;
  std::unordered_set<Animatable*> seen;
  std::vector<Animatable*> pending;
  // Depth first in table order, each hub once (a rig read from a file may
  // loop).
  auto walk = [&](auto& self, Animatable* hub) -> void {
    // seen.insert fails for a hub already visited, which stops loops. The size test stops the walk
    // after kHubWalkLimit hubs.
    if (!hub || !seen.insert(hub).second || static_cast<int>(seen.size()) > kHubWalkLimit) return;
    IParamBlock2* pb = Block0(hub);
    if (!pb) return;
    for (int i = 0; i < TabCount(pb, kLimbsParam); ++i) limbs.push_back(pb->GetReferenceTarget(kLimbsParam, 0, i));
    for (int i = 0; i < TabCount(pb, kSpinesParam); ++i) {
      Animatable* spine = pb->GetReferenceTarget(kSpinesParam, 0, i);
      IParamBlock2* spb = Block0(spine);
      Animatable* next = HasParam(spb, kNextHubParam) ? spb->GetReferenceTarget(kNextHubParam) : nullptr;
      if (next) self(self, next);
    }
  };
  walk(walk, rootHub);
  return limbs;
}

// limbs_[i] lines up with entry i of WalkLimbs. Entries without both the limb and control
// interfaces keep a default record and take no reference.
void RefAnimCAT::ReadLimbs(Animatable* control) {
  ClearLimbs();
  if (!cat::Has(control, cat::kParentInterface)) return;
  std::vector<Animatable*> entries = WalkLimbs(control);
  SetLimbCount(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Animatable* entry = entries[i];
    FPInterface* limb = cat::GetInterface(entry, cat::kLimbInterface);
    if (!limb || !cat::Has(entry, cat::kControlInterface)) continue;
    // Only whether an IK target and an up node exist is stored. TrackLimb compares these flags
    // against the rig later.
    limbs_[i].hasIKTarget = cat::CallNode(limb, cat::kGetIKTarget) ? 1 : 0;
    limbs_[i].hasUpNode = cat::CallNode(limb, cat::kGetUpNode) ? 1 : 0;
    // The control is held in the limb's slot, so NotifyRefChanged hears its REFMSG_CHANGE and can
    // find the limb by pointer.
    if (auto* target = dynamic_cast<ReferenceTarget*>(entry))
      ReplaceReference(FirstLimbRef() + static_cast<int>(i), target);
  }
}

// Builds the key under which TrackLimb files the nodes CAT created for a limb: the hub's part
// name, then "Arm" or "Leg", then the limb's part name. For example, a hub named "Pelvis" and a
// leg named "L" give "PelvisLegL". The key is empty when the limb lacks either interface.
WStr RefAnimCAT::GetLimbKey(Animatable* limb) {
  FPInterface* limbInterface = cat::GetInterface(limb, cat::kLimbInterface);
  FPInterface* control = cat::GetInterface(limb, cat::kControlInterface);
  if (!limbInterface || !control) return WStr();
  WStr key;
  IParamBlock2* pb = Block0(limb);
  // Parameter 1 of the limb's block holds its hub. Without it, the key starts at "Arm" or "Leg".
  Animatable* hub = HasParam(pb, 1) ? pb->GetReferenceTarget(1) : nullptr;
  if (FPInterface* hubControl = cat::GetInterface(hub, cat::kControlInterface))
    key += cat::CallText(hubControl, cat::kGetPartName);
  key += cat::CallInt(limbInterface, cat::kIsArm) ? L"Arm" : L"Leg";
  key += cat::CallText(control, cat::kGetPartName);
  return key;
}

// Sets the baselines that the Compare* methods measure against. Units default to 1.0 without the
// parent interface.
void RefAnimCAT::ReadSettings(Animatable* control) {
  FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
  rigColoringMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetColourMode));
  catMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetCATMode));
  catUnits_ = parent ? cat::CallFloat(parent, cat::kGetCATUnits) : 1.0f;
  trackDisplay_ = static_cast<std::uint8_t>(
      cat::CallInt(cat::GetInterface(control, cat::kLayerRootInterface), cat::kGetTrackDisplay));
  bool ok = false;
  WStr axis = cat::CallText(parent, cat::kGetLengthAxis, &ok);
  // Stored as a flag: 0 when the axis reads "X" or can't be read, 1 for any other answer.
  lengthAxis_ = ok && !(axis == WStr(L"X")) ? 1 : 0;
}

// Watches the first rig node whose TM controller has the watched class. Slot 1 is replaced only
// when the node differs, and it is dropped when none is found any more.
void RefAnimCAT::ReadWatchedNode(Animatable* control) {
  INode* watched = nullptr;
  for (INode* node : cat::CallNodeTab(cat::GetInterface(control, cat::kParentInterface), cat::kGetRigNodes)) {
    Control* c = node ? node->GetTMController() : nullptr;
    if (c && c->ClassID() == cat::kWatchedControlClassID) {
      watched = node;
      break;
    }
  }
  if (watched != watchedNode_) ReplaceReference(1, watched);
}

// Counts nodes whose base object is a bone or hub and whose TM controller's class is not the
// excluded one. A node with no TM controller is not counted.
int RefAnimCAT::CountBones(const INodeTab& nodes) {
  int count = 0;
  for (INode* node : nodes) {
    if (!node || !IsBoneOrHub(GetNodeBaseObject(node))) continue;
    Control* c = node->GetTMController();
    if (c && c->ClassID().PartA() != cat::kUncountedBoneControlPartA) ++count;
  }
  return count;
}

// For each limb that has footprints, the footprint nodes are read from the IK target's controller.
// The first sub of that controller is read, and its references are searched up to the smaller of
// its sub and reference counts. Each node is listed once, even when several limbs share it.
INodeTab RefAnimCAT::CollectFootprintNodes() {
  INodeTab nodes;
  Animatable* control = GetAnim();
  if (!cat::Has(control, cat::kParentInterface)) return nodes;
  for (Animatable* entry : WalkLimbs(control)) {
    FPInterface* limb = cat::GetInterface(entry, cat::kLimbInterface);
    if (!limb || !cat::CallInt(limb, cat::kHasFootprints)) continue;
    INode* target = cat::CallNode(limb, cat::kGetIKTarget);
    Control* c = target ? target->GetTMController() : nullptr;
    Animatable* sub = c && c->NumSubs() > 0 ? c->SubAnim(0) : nullptr;
    auto* maker = sub ? dynamic_cast<ReferenceMaker*>(sub) : nullptr;
    if (!maker) continue;
    for (int j = 0; j < sub->NumSubs() && j < maker->NumRefs(); ++j) {
      IParamBlock2* pb = Block0(maker->GetReference(j));
      for (int k = 0; k < TabCount(pb, kFootprintsParam); ++k) {
        INode* footprint = pb->GetINode(kFootprintsParam, 0, k);
        if (footprint && nodes.IndexOf(footprint) < 0) nodes.Append(footprint);
      }
    }
  }
  return nodes;
}

// ---------------------------------------------------------------- SetAnim

void RefAnimCAT::SetAnim(ReferenceTarget* anim) {
  // The base class is set first, so GetAnim returns the new control. A null control leaves every
  // table and baseline as it was. Otherwise layers, settings, limbs, the optional node, the
  // watched node and the node and bone counts are all re-read before the post-override is queued.
  RefAnim::SetAnim(anim);
  Animatable* control = GetAnim();
  if (!control) return;
  // Baseline for CheckLayerCount, taken before ReadLayers.
  knownLayerCount_ = SubCount(Sub(control, kLayerRootSub));
  ReadLayers(control);
  ReadSettings(control);
  ReadLimbs(control);
  FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
  if (parent) hasOptionalNode_ = cat::CallNode(parent, cat::kGetOptionalNode) ? 1 : 0;
  ReadWatchedNode(control);
  INodeTab nodes = cat::CallNodeTab(parent, cat::kGetRigNodes);
  // Baselines for CheckBoneStructure. Both are 0 without the parent interface.
  rigNodeCount_ = parent ? nodes.Count() : 0;
  boneCount_ = parent ? CountBones(nodes) : 0;
  QueuePostOverride();
}

// ---------------------------------------------------------------- marking

void RefAnimCAT::MarkModified(std::uint16_t bit) {
  // The record flag is set once. A bit of 0 marks the record modified without claiming any single
  // setting, as TrackLimb does.
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  if (bit) SetShortFlag(this, &overriddenParams_, bit, TRUE, TRUE);
}

// Each Compare* method follows the same pattern. If the rig's value equals the copy, nothing
// happens. Otherwise the copy takes the new value and the setting's bit is marked, so a later
// compare fires only on a further change.
void RefAnimCAT::CompareColourMode() {
  auto v =
      static_cast<std::uint8_t>(cat::CallInt(cat::GetInterface(GetAnim(), cat::kParentInterface), cat::kGetColourMode));
  if (v == rigColoringMode_) return;
  rigColoringMode_ = v;
  MarkModified(CAT_OVR_COLOUR_MODE);
}

void RefAnimCAT::CompareCATMode() {
  auto v =
      static_cast<std::uint8_t>(cat::CallInt(cat::GetInterface(GetAnim(), cat::kParentInterface), cat::kGetCATMode));
  if (v == catMode_) return;
  // The copy goes back with the mark when the edit that compared it is
  // undone: the mode may be an earlier edit of the user's, which the
  // compare at the next save must find again.
  SetValueWithUndo(this, catMode_, v);
  MarkModified(CAT_OVR_CAT_MODE);
}

void RefAnimCAT::CompareTrackDisplay() {
  auto v = static_cast<std::uint8_t>(
      cat::CallInt(cat::GetInterface(GetAnim(), cat::kLayerRootInterface), cat::kGetTrackDisplay));
  if (v == trackDisplay_) return;
  trackDisplay_ = v;
  MarkModified(CAT_OVR_TRACK_DISPLAY);
}

void RefAnimCAT::CompareCATUnits() {
  FPInterface* parent = cat::GetInterface(GetAnim(), cat::kParentInterface);
  float v = parent ? cat::CallFloat(parent, cat::kGetCATUnits) : 1.0f;
  if (v == catUnits_) return;
  catUnits_ = v;
  MarkModified(CAT_OVR_CAT_UNITS);
}

void RefAnimCAT::CompareLengthAxis() {
  // The old flag is kept before reading, so the compare runs against the copy as it stood on
  // entry.
  const std::uint8_t old = lengthAxis_;
  FPInterface* parent = cat::GetInterface(GetAnim(), cat::kParentInterface);
  bool ok = false;
  WStr axis = cat::CallText(parent, cat::kGetLengthAxis, &ok);
  std::uint8_t v = ok && !(axis == WStr(L"X")) ? 1 : 0;
  if (v == old) return;
  lengthAxis_ = v;
  MarkModified(CAT_OVR_LENGTH_AXIS);
}

// The weight is not compared: a weight changed alone leaves the layers the
// master's, and the layer block's own record keeps it.
bool RefAnimCAT::LayersDiffer(Animatable* control) {
  // Checks in order: the two layer indexes, then the layer count, then each layer's fields. The
  // first difference answers true.
  FPInterface* layerRoot = cat::GetInterface(control, cat::kLayerRootInterface);
  if (!layerRoot) return false;
  if (cat::CallInt(layerRoot, cat::kGetLayerIndexA) != layerIndexA_) return true;
  if (cat::CallInt(layerRoot, cat::kGetLayerIndexB) != layerIndexB_) return true;
  Animatable* root = Sub(control, kLayerRootSub);
  if (!root) return false;
  // Equal counts guarantee that layers_[j] exists for each sub read below.
  if (root->NumSubs() != static_cast<int>(layers_.size())) return true;
  // A rig with no layers, matching a record with none, never differs.
  if (root->NumSubs() == 0) return false;
  for (int j = 0; j < root->NumSubs(); ++j) {
    Animatable* layer = root->SubAnim(j);
    if (!cat::Has(layer, cat::kControlInterface)) continue;
    const CATLayer& old = layers_[static_cast<size_t>(j)];
    CATLayer now;
    // Reading into a scratch record takes no reference: the path node is
    // compared by pointer.
    FPInterface* ctrl = cat::GetInterface(layer, cat::kControlInterface);
    now.enabled = cat::CallInt(ctrl, cat::kGetLayerEnabled) ? 1 : 0;
    if (!cat::CallColour(ctrl, cat::kGetLayerColour, now.color)) now.color = Color();
    now.name = cat::CallText(ctrl, cat::kGetLayerName);
    now.removeDisp = cat::CallInt(ctrl, cat::kGetRemoveDisp) ? 1 : 0;
    now.transformNodeOn = cat::CallInt(ctrl, cat::kGetTransformNodeOn) ? 1 : 0;
    now.type = LayerTypeOf(cat::CallText(ctrl, cat::kGetLayerType));
    if (now.enabled != old.enabled || now.removeDisp != old.removeDisp || now.transformNodeOn != old.transformNodeOn)
      return true;
    if (now.color.r != old.color.r || now.color.g != old.color.g || now.color.b != old.color.b) return true;
    if (!(now.name == old.name) || now.type != old.type) return true;
    if (now.type != CAT_LAYER_TYPE_CATMOTION) continue;
    // Comparing also notes that a CATMotion layer exists, just as ReadLayer does.
    hasMotionLayer_ = 1;
    Animatable* motion = Sub(layer, kMotionSub);
    if (SubCount(Sub(Sub(motion, 0), 0)) != old.numSubLayers) return true;
    IParamBlock2* pb = Block0(motion);
    int walkMode = 0;
    if ((HasIntParam(pb, kWalkModeParam, walkMode) ? static_cast<std::uint8_t>(walkMode) : 0) != old.walkMode)
      return true;
    INode* pathNode = HasParam(pb, kPathNodeParam) ? pb->GetINode(kPathNodeParam) : nullptr;
    if (pathNode != old.pathNode) return true;
    // Branch lists must match in order and content. A part that becomes unwelded or welded changes
    // the list.
    if (WalkBranches(layer) != old.notWeldedBranches) return true;
    // Step masks are compared as truth values. A layer without the motion interface skips this
    // check.
    if (FPInterface* motionInterface = cat::GetInterface(layer, cat::kMotionInterface))
      if ((cat::CallInt(motionInterface, cat::kGetStepMasks) != 0) != (old.stepMasks != 0)) return true;
  }
  return false;
}

void RefAnimCAT::CompareLayers() {
  // Once the layers are the user's, they are never compared again. Collect re-reads them instead.
  if (overriddenParams_ & CAT_OVR_LAYERS) return;
  Animatable* control = GetAnim();
  if (!LayersDiffer(control)) return;
  MarkModified(CAT_OVR_LAYERS);
  // Re-reading makes the record hold the user's layers, with fresh path-node references. The CAT
  // mode bit is set with the layers bit, so from now on the CAT mode is read rather than compared.
  ReadLayers(control);
  SetShortFlag(this, &overriddenParams_, CAT_OVR_CAT_MODE, TRUE, TRUE);
}

// Acts only when the number of layers changes, whether layers were added or removed. The first
// CATMotion layer found, new or not, sets motionLayerAdded_ and flags every rig node except the
// first for recollection. Then the scan stops.
void RefAnimCAT::CheckLayerCount() {
  Animatable* control = GetAnim();
  Animatable* root = Sub(control, kLayerRootSub);
  const int n = SubCount(root);
  // Resyncing before the scan means a second notification with the same count does nothing.
  if (n == knownLayerCount_) return;
  knownLayerCount_ = n;
  for (int j = 0; j < n; ++j) {
    Animatable* layer = root->SubAnim(j);
    FPInterface* ctrl = cat::GetInterface(layer, cat::kControlInterface);
    if (!ctrl || LayerTypeOf(cat::CallText(ctrl, cat::kGetLayerType)) != CAT_LAYER_TYPE_CATMOTION) continue;
    motionLayerAdded_ = 1;
    FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
    if (!parent) return;
    INodeTab nodes = cat::CallNodeTab(parent, cat::kGetRigNodes);
    for (int k = 1; k < nodes.Count(); ++k)
      if (RefBase* base = GetRefBaseFromAnim(nodes[k])) base->SetRecollectPending(TRUE);
    return;
  }
}

// ---------------------------------------------------------------- collect

void RefAnimCAT::Collect(Animatable*) {
  // For each setting, a bit that is already set means the user's value is simply read into the
  // copy. A clear bit means the value is compared, so a change since the last collect gets marked.
  // Nothing is read without a control.
  Animatable* control = GetAnim();
  if (control) {
    if (overriddenParams_ & CAT_OVR_LAYERS)
      ReadLayers(control);
    else
      CompareLayers();
    FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
    if (overriddenParams_ & CAT_OVR_COLOUR_MODE)
      rigColoringMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetColourMode));
    else
      CompareColourMode();
    if (overriddenParams_ & CAT_OVR_CAT_MODE)
      catMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetCATMode));
    else
      CompareCATMode();
    if (overriddenParams_ & CAT_OVR_TRACK_DISPLAY)
      trackDisplay_ = static_cast<std::uint8_t>(
          cat::CallInt(cat::GetInterface(control, cat::kLayerRootInterface), cat::kGetTrackDisplay));
    else
      CompareTrackDisplay();
    Animatable* root = Sub(control, kLayerRootSub);
    // The node at reference kLayerNodeRef of each layer is adopted when it has no RefNode yet.
    if (cat::Has(control, cat::kLayerRootInterface) && root) {
      for (int j = 0; j < root->NumSubs(); ++j) {
        Animatable* layer = root->SubAnim(j);
        auto* maker = layer && cat::Has(layer, cat::kControlInterface) ? dynamic_cast<ReferenceMaker*>(layer) : nullptr;
        auto* node = maker && maker->NumRefs() > kLayerNodeRef
                         ? dynamic_cast<INode*>(maker->GetReference(kLayerNodeRef))
                         : nullptr;
        if (node && !GetRefNodeFromAnim(node)) AdoptNode(node, nullptr);
      }
    }
    if (parent) {
      INode* optional = cat::CallNode(parent, cat::kGetOptionalNode);
      // An optional node that appears is marked and adopted. One that disappears clears its bit,
      // while the record's modified flag stays set.
      if (optional && !hasOptionalNode_) {
        hasOptionalNode_ = 1;
        MarkModified(CAT_OVR_OPTIONAL_NODE);
        AdoptNode(optional, nullptr);
      } else if (!optional && hasOptionalNode_) {
        hasOptionalNode_ = 0;
        SetShortFlag(this, &overriddenParams_, CAT_OVR_OPTIONAL_NODE, FALSE, TRUE);
      }
      // The footprints lose the rig that placed them: each keeps the place
      // it has now (a footprint of the user's own stays where it was laid).
      if (GetOperationPhase() == VT_PHASE_UNLOAD)
        for (INode* footprint : CollectFootprintNodes())
          footprint->SetTMController(
              new EmptyController(footprint->GetNodeTM(0) * Inverse(footprint->GetParentTM(0))));
    }
  }
  // While the rig has, or has gained, a CATMotion layer, the owner is asked to recollect.
  if (hasMotionLayer_ || motionLayerAdded_)
    if (RefBase* owner = GetOwner()) owner->SetRecollectPending(TRUE);
  // Cleared at unload, so the record counts as not overridden afterwards.
  if (GetOperationPhase() == VT_PHASE_UNLOAD) overrideDone_ = 0;
}

// ---------------------------------------------------------------- live edits

RefResult RefAnimCAT::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // Listens only while no operation runs and a control is set. It always answers REF_STOP. The
  // sender chooses the branch: the watched node, the control itself, or one of the limb controls.
  Animatable* control = GetAnim();
  if (GetOperationPhase() != VT_PHASE_NONE || !control) return REF_STOP;
  // While undoing or redoing, copies are refreshed without marking, so a state the hold restores
  // is not taken for a new edit of the user's.
  const bool undoing = IsUndoOrRedoing() != FALSE;
  FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
  // The watched node reports track display changes as structure changes, and colour mode changes
  // as wire colour changes.
  if (hTarget && hTarget == watchedNode_) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      if (undoing || (overriddenParams_ & CAT_OVR_TRACK_DISPLAY))
        trackDisplay_ = static_cast<std::uint8_t>(
            cat::CallInt(cat::GetInterface(control, cat::kLayerRootInterface), cat::kGetTrackDisplay));
      else
        CompareTrackDisplay();
    } else if (message == REFMSG_NODE_WIRECOLOR_CHANGED) {
      if (undoing || (overriddenParams_ & CAT_OVR_COLOUR_MODE))
        rigColoringMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetColourMode));
      else
        CompareColourMode();
      // The rig tells no change of its mode but the parts' wire colours: an
      // undo of the colour mode keeps the record's copy of the file's mode,
      // since the rig's mode may be the user's (set before, or by a user's
      // callback while the undo ran), not compared yet.
      if (overriddenParams_ & CAT_OVR_CAT_MODE)
        catMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetCATMode));
      else if (!undoing)
        CompareCATMode();
    }
    return REF_STOP;
  }
  // REFMSG_CHANGE from the control can carry a change of units or length axis. A structure change
  // can carry a change of layers.
  if (hTarget == control) {
    if (message == REFMSG_CHANGE) {
      if (undoing || (overriddenParams_ & CAT_OVR_CAT_UNITS))
        catUnits_ = parent ? cat::CallFloat(parent, cat::kGetCATUnits) : 1.0f;
      else
        CompareCATUnits();
      if (undoing || (overriddenParams_ & CAT_OVR_LENGTH_AXIS)) {
        bool ok = false;
        WStr axis = cat::CallText(parent, cat::kGetLengthAxis, &ok);
        lengthAxis_ = ok && !(axis == WStr(L"X")) ? 1 : 0;
      } else {
        CompareLengthAxis();
      }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      // During undo, the layer table is re-read unless it is the user's. The known count is
      // resynced so that CheckLayerCount does not treat the restored layers as added.
      if (undoing) {
        if (!(overriddenParams_ & CAT_OVR_LAYERS)) ReadLayers(control);
        knownLayerCount_ = SubCount(Sub(control, kLayerRootSub));
      } else {
        CompareLayers();
        CheckLayerCount();
      }
    }
    return REF_STOP;
  }
  // Limb controls are handled only on REFMSG_CHANGE, and only the first limb entry holding the
  // sender is handled.
  if (message != REFMSG_CHANGE || !hTarget) return REF_STOP;
  for (size_t i = 0; i < limbs_.size(); ++i) {
    if (limbs_[i].control != hTarget) continue;
    if (undoing) {
      FPInterface* limb = cat::GetInterface(hTarget, cat::kLimbInterface);
      limbs_[i].hasIKTarget = cat::CallNode(limb, cat::kGetIKTarget) ? 1 : 0;
      limbs_[i].hasUpNode = cat::CallNode(limb, cat::kGetUpNode) ? 1 : 0;
    } else {
      TrackLimb(i);
    }
    break;
  }
  return REF_STOP;
}

// Tracks the IK target and the up node of one limb. A node that appears is adopted, filed under
// the limb's key, has its layer transforms recorded and marks the record modified. A node that
// goes away unfiles the key. The table's restore object is put before the flag and table change,
// so an undo returns the table too.
void RefAnimCAT::TrackLimb(size_t limbIndex) {
  ReferenceTarget* control = limbs_[limbIndex].control;
  FPInterface* limb = cat::GetInterface(control, cat::kLimbInterface);
  if (!limb) return;
  const WStr key = GetLimbKey(control);
  struct Part {
    FunctionID get;
    int CATLimb::*flag;
    StringTab* table;
  };
  // Member pointers let one loop handle both node kinds, each with its own flag and key table.
  const Part parts[] = {{cat::kGetIKTarget, &CATLimb::hasIKTarget, &createdIKTargets_},
                        {cat::kGetUpNode, &CATLimb::hasUpNode, &createdUpNodes_}};
  for (const Part& part : parts) {
    // The record may be re-read while it works: look the entry up again.
    if (limbIndex >= limbs_.size()) return;
    INode* node = cat::CallNode(limb, part.get);
    // A reference into limbs_, taken only after the bounds check above and never kept past a call
    // that could re-read the table.
    int& flag = limbs_[limbIndex].*part.flag;
    if (node && !flag) {
      if (theHold.Holding()) theHold.Put(new StringTabRestore(this, part.table));
      flag = 1;
      // A key is filed once, even when the same node kind appears again.
      if (FindStringInTab(*part.table, key) < 0) part.table->Append(new WStr(key));
      AdoptNode(node, nullptr);
      Matrix3 tm = node->GetNodeTM(0);
      node->SetNodeTM(0, tm);
      RecordLayerTransforms(node);
      MarkModified(0);
    } else if (!node && flag) {
      if (theHold.Holding()) theHold.Put(new StringTabRestore(this, part.table));
      flag = 0;
      RemoveStringFromTab(*part.table, key);
    }
  }
}

// Records each layer controller of the node's layer transform, skipping null references and those
// of the skip class. Each one gets the name path TM/LayerTrans/L and the numbers 3, 2, i + 1; for
// example, reference 0 gets 3, 2, 1. The sub-anim tree is rebuilt once after all of them, and only
// if any was recorded.
void RefAnimCAT::RecordLayerTransforms(INode* node) {
  Control* c = node ? node->GetTMController() : nullptr;
  ReferenceTarget* layerTrans = c && c->NumRefs() > 0 ? c->GetReference(0) : nullptr;
  RefBase* base = node ? GetRefBaseFromAnim(node) : nullptr;
  if (!layerTrans || layerTrans->ClassID() != cat::kLayerTransClassID || !base) return;
  bool took = false;
  for (int i = 0; i < layerTrans->NumRefs(); ++i) {
    ReferenceTarget* r = layerTrans->GetReference(i);
    if (!r || r->ClassID() == cat::kLayerTransSkipClassID) continue;
    RefPathNames names;
    // Resource string kTMString, or "TM" when it can't be loaded.
    const MCHAR* tm = GetString(kTMString);
    names.Append(new WStr(tm ? tm : L"TM"));
    names.Append(new WStr(L"LayerTrans"));
    names.Append(new WStr(L"L"));
    RefPathNumbers numbers;
    for (int n : {3, 2, i + 1}) numbers.Append(n);
    base->CreateRefAnimForObject(r, layerTrans, names, numbers, TRUE);
    // The names are cleared after each call, ready for the next reference.
    ClearStringTab(names);
    took = true;
  }
  if (took) base->RebuildSubAnimTree();
}

// ---------------------------------------------------------------- nodes CAT adds

void RefAnimCAT::OnNodeAdded(void* param, NotifyInfo* info) {
  // restoring_ is noted on every add, undo included, before anything else. CheckBoneStructure
  // reads it. After that, only nodes of the added-object class are considered: their block's
  // control must have the added-control class, and their CAT parent's TM controller must be this
  // record's control. Those nodes get a rename watch.
  auto* self = static_cast<RefAnimCAT*>(param);
  self->restoring_ = theHold.Restoring() ? 1 : 0;
  if (IsUndoOrRedoing() || !info) return;
  auto* node = static_cast<INode*>(info->callParam);
  Object* obj = node ? node->GetObjectRef() : nullptr;
  if (!obj || obj->ClassID() != cat::kAddedObjectClassID) return;
  IParamBlock2* pb = Block0(obj);
  Animatable* control = HasParam(pb, kAddedControlParam) ? pb->GetReferenceTarget(kAddedControlParam) : nullptr;
  if (!control || control->ClassID() != cat::kAddedControlClassID) return;
  INode* catParent = cat::CallNode(cat::GetInterface(control, cat::kControlInterface), cat::kGetCATParentNode);
  if (!catParent || !self->GetAnim() || catParent->GetTMController() != self->GetAnim()) return;
  self->ArmRenameWatch(node);
}

void RefAnimCAT::OnNodePostDeleted(void* param, NotifyInfo*) {
  // Notes only whether the hold is restoring, for CheckBoneStructure.
  static_cast<RefAnimCAT*>(param)->restoring_ = theHold.Restoring() ? 1 : 0;
}

// At most one watch per node. A second add of the same node is ignored.
void RefAnimCAT::ArmRenameWatch(INode* node) {
  for (const auto& watch : renameWatches_)
    if (watch->GetNode() == node) return;
  renameWatches_.push_back(std::make_unique<CATRenameWatch>(this, node));
}

// Erasing the unique_ptr destroys the watch, so the caller must not touch it afterwards. A watch
// not in the list is ignored.
void RefAnimCAT::DropRenameWatch(CATRenameWatch* watch) {
  auto it = std::find_if(renameWatches_.begin(), renameWatches_.end(),
                         [watch](const std::unique_ptr<CATRenameWatch>& w) { return w.get() == watch; });
  if (it != renameWatches_.end()) renameWatches_.erase(it);
}

void RefAnimCAT::DropAllRenameWatches() { renameWatches_.clear(); }

// ---------------------------------------------------------------- bone structure

void RefAnimCAT::CheckBoneStructure() {
  FPInterface* parent = cat::GetInterface(GetAnim(), cat::kParentInterface);
  if (!parent) return;
  INodeTab nodes = cat::CallNodeTab(parent, cat::kGetRigNodes);
  if (nodes.Count() == rigNodeCount_) return;
  const int bones = CountBones(nodes);
  bool accept = restoring_ != 0;
  bool refuse = false;
  if (!accept) {
    if (bones > boneCount_) {
      refuse = true;
    } else if (bones < boneCount_) {
      Interface* ip = GetCOREInterface();
      for (int i = 0; i < ip->GetSelNodeCount() && !refuse; ++i)
        refuse = IsBoneOrHub(GetNodeBaseObject(ip->GetSelNode(i)));
      accept = !refuse;
    } else {
      return;
    }
  }
  if (accept) {
    rigNodeCount_ = nodes.Count();
    boneCount_ = bones;
    return;
  }
  // A refusal leaves the baseline as it was. The message appears only in interactive sessions, but
  // the script runs in every case.
  if (IsInteractive()) {
    Interface* ip = GetCOREInterface();
    MessageBox(ip->GetMAXHWnd(), kBoneRefusal, L"Error", MB_OK | MB_ICONWARNING);
  }
  RunScript(kUndoAction, TRUE, nullptr, FALSE);
}
