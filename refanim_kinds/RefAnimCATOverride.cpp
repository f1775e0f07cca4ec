// Re-applying a CAT rig record after a reload: the user's IK targets and up
// nodes are made again on the new rig, the layers rebuilt (a CATMotion
// layer's not-welded leaves through a preset file), the overridden rig
// settings written back; the post-override pass makes the rig's bone
// objects unique to their nodes. Override runs once per reload, whoever
// asks first (the rig's own node record or a bone's record).
#include <cstdio>
#include <utility>
#include <vector>

#include "Control.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "INode.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "SuperClassIds.h"
#include "core/NodePipeline.h"
#include "core/PathUtils.h"
#include "core/StringLoader.h"
#include "model/RefBase.h"
#include "refanim/RefPath.h"
#include "refanim_kinds/CATCalls.h"
#include "refanim_kinds/CATFootPrintsRestore.h"
#include "refanim_kinds/RefAnimCAT.h"

namespace {

constexpr int kLayerRootSub = 2;
// A controller's path child 0 is its custom attributes; sub-anim i is
// path child i + 1.
constexpr int kSubAnimPathOffset = 1;
constexpr int kMotionSub = 4;
constexpr ParamID kPathNodeParam = 8;
constexpr ParamID kWalkModeParam = 24;
constexpr ParamID kLayerWeightParam = 6;
constexpr ParamID kBoneControlParam = 0;
constexpr int kPresetFileString = 65;
constexpr PartID kTransferPartMask = 0x800037FF;

const MCHAR* WrittenTypeName(std::uint8_t type) {
  switch (type) {
    case CAT_LAYER_TYPE_RELATIVE_LOCAL:
      return L"RelativeLocal";
    case CAT_LAYER_TYPE_RELATIVE_WORLD:
      return L"RelativeWorld";
    case CAT_LAYER_TYPE_CATMOTION:
      return L"CATMotion";
    default:
      return L"Absolute";
  }
}

// A name that would change the preset's structure: it cannot be written
// between double quotes as it stands.
bool IsUnsafePresetName(const WStr& name) {
  for (wchar_t c : name.str())
    if (c == L'"' || c == L'{' || c == L'}' || c < 0x20 || c == 0x7F) return true;
  return false;
}

std::wstring PresetText(const std::vector<CATBranch>& branches) {
  std::wstring text;
  for (const CATBranch& branch : branches) {
    for (const WStr& name : branch) text += L"Branch \"" + name.str() + L"\" { ";
    text += L"Value \"WeldedLeaves\" 0 ";
    for (size_t i = 0; i < branch.size(); ++i) text += L"} ";
  }
  return text;
}

bool WriteUtf16File(const WStr& path, const std::wstring& text) {
  std::FILE* f = std::fopen(path.ToUTF8().c_str(), "wb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 2);
  for (wchar_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

Animatable* Sub(Animatable* a, int i) { return a && i >= 0 && i < a->NumSubs() ? a->SubAnim(i) : nullptr; }

// Gives a rebuilt layer the recorded weight, where it has another.
void SetLayerWeight(Animatable* layer, float weight) {
  IParamBlock2* pb = layer && layer->NumParamBlocks() > 0 ? layer->GetParamBlock(0) : nullptr;
  if (!pb || pb->IDtoIndex(kLayerWeightParam) < 0 || pb->GetParameterType(kLayerWeightParam) != TYPE_FLOAT) return;
  if (pb->GetFloat(kLayerWeightParam) != weight) pb->SetValue(kLayerWeightParam, 0, weight);
}

}  // namespace

void RefAnimCAT::Override(Animatable* root) {
  if (overrideDone_ || !root || root->SuperClassID() != BASENODE_CLASS_ID) return;
  auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(root));
  Control* c = node->GetTMController();
  if (!c || c->ClassID() != cat::kParentControlClassID) return;
  FPInterface* parent = cat::GetInterface(c, cat::kParentInterface);
  FPInterface* layerRoot = cat::GetInterface(c, cat::kLayerRootInterface);
  const bool rebuildsLayers = TestFlag(REFANIM_MODIFIED) && (overriddenParams_ & CAT_OVR_LAYERS);
  if (TestFlag(REFANIM_MODIFIED)) {
    if ((overriddenParams_ & CAT_OVR_OPTIONAL_NODE) && parent && !cat::CallNode(parent, cat::kGetOptionalNode))
      cat::CallAtTimeZero(parent, cat::kCreateOptionalNode);
    if (parent) hasOptionalNode_ = cat::CallNode(parent, cat::kGetOptionalNode) ? 1 : 0;
    RecreateLimbNodes(c);
    if (overriddenParams_ & CAT_OVR_LAYERS)
      RecreateLayers(c);
    else
      ReadLayers(c);
    Animatable* layers = Sub(c, kLayerRootSub);
    knownLayerCount_ = layers ? layers->NumSubs() : 0;
    if (overriddenParams_ & CAT_OVR_COLOUR_MODE)
      cat::SetIndex(parent, cat::kSetColourMode, rigColoringMode_);
    else
      rigColoringMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetColourMode));
    if (overriddenParams_ & CAT_OVR_CAT_MODE)
      cat::SetIndex(parent, cat::kSetCATMode, catMode_);
    else
      catMode_ = static_cast<std::uint8_t>(cat::CallInt(parent, cat::kGetCATMode));
    if (overriddenParams_ & CAT_OVR_CAT_UNITS)
      cat::SetFloat(parent, cat::kSetCATUnits, catUnits_);
    else
      catUnits_ = parent ? cat::CallFloat(parent, cat::kGetCATUnits) : 1.0f;
    if (overriddenParams_ & CAT_OVR_TRACK_DISPLAY)
      cat::SetInt(layerRoot, cat::kSetTrackDisplay, trackDisplay_);
    else
      trackDisplay_ = static_cast<std::uint8_t>(cat::CallInt(layerRoot, cat::kGetTrackDisplay));
    if (overriddenParams_ & CAT_OVR_LENGTH_AXIS) {
      cat::SetText(parent, cat::kSetLengthAxis, WStr(lengthAxis_ ? L"Z" : L"X"));
    } else {
      bool ok = false;
      WStr axis = cat::CallText(parent, cat::kGetLengthAxis, &ok);
      lengthAxis_ = ok && !(axis == WStr(L"X")) ? 1 : 0;
    }
    ReadWatchedNode(c);
    RefAnim::SetAnim(c);
  } else {
    SetAnim(c);
  }
  if (theHold.Holding()) {
    theHold.Accept(L"CATRef");
    theHold.Begin();
  }
  QueuePostOverride();
  overrideDone_ = 1;
  // Last: it runs other records, whose code may end this one.
  if (rebuildsLayers) ReapplyEarlierLayerRecords(root);
}

// The rig node's records that lie under the layer root and were applied
// before this one in the pass (a layer's weight in its block) wrote into
// layers that RecreateLayers has just replaced: they are applied again, to
// the new layers. Those after this record come in their own turn.
void RefAnimCAT::ReapplyEarlierLayerRecords(Animatable* root) {
  RefBase* owner = GetOwner();
  if (!owner) return;
  const RefPathNumbers prefix = ExtendRefPath(PathNumbers(), kLayerRootSub + kSubAnimPathOffset);
  std::vector<AnimHandle> earlier;
  for (RefAnim* record : owner->GetRefAnims()) {
    if (record == this) break;
    if (record && RefPathStartsWith(record->PathNumbers(), prefix))
      earlier.push_back(Animatable::GetHandleByAnim(record));
  }
  // An override may run the user's code: each record, the owner and the
  // root are looked up again before each call.
  const AnimHandle ownerHandle = Animatable::GetHandleByAnim(owner);
  const AnimHandle rootHandle = Animatable::GetHandleByAnim(root);
  for (AnimHandle handle : earlier) {
    auto* record = dynamic_cast<RefAnim*>(Animatable::GetAnimByHandle(handle));
    Animatable* liveOwner = Animatable::GetAnimByHandle(ownerHandle);
    Animatable* liveRoot = Animatable::GetAnimByHandle(rootHandle);
    if (!record || !liveOwner || !liveRoot || record->GetOwner() != liveOwner) continue;
    record->Override(liveRoot);
  }
}

void RefAnimCAT::RecreateLimbNodes(Animatable* control) {
  ReadLimbs(control);
  struct Part {
    StringTab* keys;
    int CATLimb::*flag;
    FunctionID create;
  };
  const Part parts[] = {{&createdIKTargets_, &CATLimb::hasIKTarget, cat::kCreateIKTarget},
                        {&createdUpNodes_, &CATLimb::hasUpNode, cat::kCreateUpNode}};
  for (const Part& part : parts) {
    for (int k = 0; k < part.keys->Count(); ++k) {
      const WStr key = *(*part.keys)[k];
      for (CATLimb& limb : limbs_) {
        if (!limb.control || limb.*part.flag || !(GetLimbKey(limb.control) == key)) continue;
        FPInterface* limbInterface = cat::GetInterface(limb.control, cat::kLimbInterface);
        if (!limbInterface) continue;
        FPValue ignored;
        limbInterface->Invoke(part.create, ignored);
        limb.*part.flag = 1;
      }
    }
  }
}

void RefAnimCAT::RecreateLayers(Animatable* control) {
  Animatable* root = Sub(control, kLayerRootSub);
  FPInterface* layerRoot = cat::GetInterface(root, cat::kLayerRootInterface);
  if (!layerRoot) return;
  for (int j = root->NumSubs() - 1; j >= 0; --j) cat::SetIndex(layerRoot, cat::kRemoveLayer, j);
  for (size_t i = 0; i < layers_.size(); ++i) {
    const CATLayer& record = layers_[i];
    FPParams add(2, TYPE_TSTR, record.name.data(), TYPE_NAME, WrittenTypeName(record.type));
    layerRoot->Invoke(cat::kAppendLayer, &add);
    Animatable* layer = Sub(root, static_cast<int>(i));
    FPInterface* ctrl = cat::GetInterface(layer, cat::kControlInterface);
    if (!ctrl) continue;
    cat::SetBool(ctrl, cat::kSetLayerEnabled, record.enabled != 0);
    cat::SetColour(ctrl, cat::kSetLayerColour, record.color);
    cat::SetBool(ctrl, cat::kSetRemoveDisp, record.removeDisp != 0);
    cat::SetBool(ctrl, cat::kSetTransformNodeOn, record.transformNodeOn != 0);
    SetLayerWeight(layer, record.weight);
    if (record.type != CAT_LAYER_TYPE_CATMOTION) continue;
    Animatable* motion = Sub(layer, kMotionSub);
    if (IParamBlock2* pb = motion && motion->NumParamBlocks() > 0 ? motion->GetParamBlock(0) : nullptr) {
      pb->SetValue(kPathNodeParam, 0, record.pathNode);
      pb->SetValue(kWalkModeParam, 0, static_cast<int>(record.walkMode));
    }
    WriteBranchPreset(layer, record);
    if (FPInterface* motionInterface = cat::GetInterface(layer, cat::kMotionInterface)) {
      for (int s = 1; s < record.numSubLayers; ++s) {
        DisableRefMsgs();
        cat::CallAtTimeZero(motionInterface, cat::kAddSubLayer);
        EnableRefMsgs();
      }
      cat::SetBool(motionInterface, cat::kSetStepMasks, record.stepMasks != 0);
    }
  }
  cat::SetIndex(layerRoot, cat::kSetLayerIndexA, layerIndexA_);
  cat::SetIndex(layerRoot, cat::kSetLayerIndexB, layerIndexB_);
}

void RefAnimCAT::WriteBranchPreset(Animatable* layer, const CATLayer& record) {
  if (record.notWeldedBranches.empty()) return;
  for (const CATBranch& branch : record.notWeldedBranches)
    for (const WStr& name : branch)
      if (IsUnsafePresetName(name)) return;
  const MCHAR* fileName = GetString(kPresetFileString);
  const WStr path = GetHostTempDir() + WStr(fileName ? fileName : L"Layer01");
  if (!WriteUtf16File(path, PresetText(record.notWeldedBranches))) return;
  FPParams load(2, TYPE_TSTR, path.data(), TYPE_BOOL, 0);
  if (FPInterface* motionInterface = cat::GetInterface(layer, cat::kMotionInterface))
    motionInterface->Invoke(cat::kLoadPreset, &load);
}

void RefAnimCAT::PostOverride() {
  Animatable* control = GetAnim();
  FPInterface* parent = cat::GetInterface(control, cat::kParentInterface);
  if (!parent) return;
  for (INode* node : cat::CallNodeTab(parent, cat::kGetRigNodes)) {
    Object* o = node ? GetNodeBaseObject(node) : nullptr;
    if (!o || (o->ClassID() != cat::kBoneObjectClassID && o->ClassID() != cat::kHubObjectClassID)) continue;
    IParamBlock2* pb = o->NumParamBlocks() > 0 ? o->GetParamBlock(0) : nullptr;
    Control* tm = node->GetTMController();
    if (!pb || pb->GetReferenceTarget(kBoneControlParam) == tm) continue;
    pb->SetValue(kBoneControlParam, 0, static_cast<ReferenceTarget*>(tm));
    auto* clone = static_cast<ReferenceTarget*>(CloneRefHierarchy(o));
    if (!clone) return;
    // The slots are gathered first and replaced afterwards: replacing
    // changes the list being walked. The old object is kept until the end
    // and then left to the host's own clean-up.
    std::vector<std::pair<ReferenceMaker*, int>> slots;
    DependentIterator it(o);
    while (ReferenceMaker* dep = it.Next()) {
      const bool isRecord = dep->SuperClassID() == REFANIM_SUPERCLASS_ID;
      for (int i = 0; i < dep->NumRefs(); ++i)
        if (dep->GetReference(i) == o && (isRecord || dep->CanTransferReference(i))) slots.emplace_back(dep, i);
    }
    for (const auto& [dep, i] : slots) dep->ReplaceReference(i, clone, FALSE);
    o->MaybeAutoDelete();
    clone->NotifyDependents(FOREVER, kTransferPartMask, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    clone->NotifyDependents(FOREVER, kTransferPartMask, REFMSG_CHANGE);
  }
  if (theHold.Holding()) theHold.Put(new CATFootPrintsRestore(CollectFootprintNodes()));
}
