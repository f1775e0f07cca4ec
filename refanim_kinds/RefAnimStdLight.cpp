#include "refanim_kinds/RefAnimStdLight.h"

#include "INode.h"
#include "LightObject.h"
#include "Mtl.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/ClassTests.h"
#include "core/FlagRestore.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/KindChunks.h"
#include "refanim_kinds/LookAtTarget.h"
#include "refanim_kinds/ViewportViews.h"

namespace {

constexpr int kTypeNameString = 45;
constexpr int kLightRef = 0;
constexpr int kProjMapRef = 1;

constexpr USHORT kOverrideChunk = 42;
constexpr USHORT kStateChunk = 43;
constexpr USHORT kTypesChunk = 44;
constexpr USHORT kStandardChunk = 46;
constexpr USHORT kTargetNameChunk = 47;
constexpr USHORT kViewportChunk = 48;

// The exclusion list's flags the record keeps.
constexpr DWORD kExclFlagMask = NT_INCLUDE | NT_AFFECT_ILLUM | NT_AFFECT_SHADOWCAST;

// What a collect turned on when it found the list changed.
constexpr std::uint8_t kExclOverrideByCollect = 0x1;
constexpr std::uint8_t kExclModifiedByCollect = 0x2;

// A switch of a standard light: how it is read and written.
struct LightSwitch {
  std::uint32_t bit;
  BOOL (*get)(GenLight*);
  void (*set)(GenLight*, bool);
};

const LightSwitch kSwitches[] = {
    {STDLIGHT_ON, [](GenLight* l) { return l->GetUseLight(); }, [](GenLight* l, bool b) { l->SetUseLight(b); }},
    {STDLIGHT_SHADOW, [](GenLight* l) { return l->GetShadow(); }, [](GenLight* l, bool b) { l->SetShadow(b); }},
    {STDLIGHT_USE_GLOBAL, [](GenLight* l) { return l->GetUseGlobal(); },
     [](GenLight* l, bool b) { l->SetUseGlobal(b); }},
    {STDLIGHT_USE_NEAR_ATTEN, [](GenLight* l) { return l->GetUseAttenNear(); },
     [](GenLight* l, bool b) { l->SetUseAttenNear(b); }},
    {STDLIGHT_SHOW_NEAR_ATTEN, [](GenLight* l) { return l->GetAttenNearDisplay(); },
     [](GenLight* l, bool b) { l->SetAttenNearDisplay(b); }},
    {STDLIGHT_USE_FAR_ATTEN, [](GenLight* l) { return l->GetUseAtten(); },
     [](GenLight* l, bool b) { l->SetUseAtten(b); }},
    {STDLIGHT_SHOW_FAR_ATTEN, [](GenLight* l) { return l->GetAttenDisplay(); },
     [](GenLight* l, bool b) { l->SetAttenDisplay(b); }},
    {STDLIGHT_SHOW_CONE, [](GenLight* l) { return l->GetConeDisplay(); },
     [](GenLight* l, bool b) { l->SetConeDisplay(b, TRUE); }},
    {STDLIGHT_OVERSHOOT, [](GenLight* l) { return l->GetOvershoot(); },
     [](GenLight* l, bool b) { l->SetOvershoot(b); }},
    {STDLIGHT_RECT_SPOT, [](GenLight* l) { return l->GetSpotShape() == 1 ? TRUE : FALSE; },
     [](GenLight* l, bool b) { l->SetSpotShape(b ? 1 : 0); }},
    {STDLIGHT_AFFECT_DIFFUSE, [](GenLight* l) { return l->GetAffectDiffuse(); },
     [](GenLight* l, bool b) { l->SetAffectDiffuse(b); }},
    {STDLIGHT_AFFECT_SPECULAR, [](GenLight* l) { return l->GetAffectSpecular(); },
     [](GenLight* l, bool b) { l->SetAffectSpecular(b); }},
    {STDLIGHT_AMBIENT_ONLY, [](GenLight* l) { return l->GetAmbientOnly(); },
     [](GenLight* l, bool b) { l->SetAmbientOnly(b); }},
    {STDLIGHT_PROJECTOR, [](GenLight* l) { return l->GetProjector(); },
     [](GenLight* l, bool b) { l->SetProjector(b); }},
};

LightObject* AsLight(Animatable* anim) {
  return anim && anim->SuperClassID() == LIGHT_CLASS_ID ? dynamic_cast<LightObject*>(anim) : nullptr;
}

GenLight* AsStandardLight(Animatable* anim) {
  return anim && AsLight(anim) && IsStandardLight(anim) ? dynamic_cast<GenLight*>(anim) : nullptr;
}

ReferenceTarget* ProjMapOf(GenLight* light) { return light->GetProjMap(); }

// A referenced node the user listed is deleted at the unload and leaves an
// empty entry in the recorded light's list; when its node record runs
// before this record, the fresh node is already in that list too. The
// found light takes the nodes, not the empty entries.
void DropEmptyEntries(ExclList* list) {
  for (int i = list->Count() - 1; i >= 0; --i)
    if (!(*list)[i]) list->RemoveNode(i);
}

}  // namespace

RefAnimStdLight::~RefAnimStdLight() { DeleteAllRefsFromMe(); }

RefTargetHandle RefAnimStdLight::GetReference(int i) {
  return i < kProjMapRef ? RefAnim::GetReference(kLightRef) : projMap_;
}

void RefAnimStdLight::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= kProjMapRef) {
    projMap_ = rtarg;
    return;
  }
  RefAnim::SetReference(kLightRef, rtarg);
  // A record that was loaded or cloned has no copy of the list yet; without
  // one the next collect would take the file's list for the user's. An undo
  // or redo only gives the record back the light it held, whose copy it
  // kept: the list may be half restored then (a deleted node's entry still
  // empty until that node's own undo comes), and taken as the file's it
  // would make the whole list look like the user's at the next collect.
  if (!(overrideBits_ & STDLIGHT_EXCLUSION) && !IsUndoOrRedoing())
    if (LightObject* light = AsLight(rtarg)) CaptureExclusion(light);
}

BOOL RefAnimStdLight::IsRealDependency(ReferenceTarget* rtarg) {
  if (rtarg && rtarg == projMap_ && rtarg != GetAnim()) return (overrideBits_ & STDLIGHT_PROJ_MAP) ? TRUE : FALSE;
  if (rtarg && rtarg == GetAnim())
    if (TestFlag(REFANIM_LOCDEP | REFANIM_REPLACED) || ((overrideBits_ & STDLIGHT_EXCLUSION) && !ListIsTheFilesAgain()))
      return TRUE;
  return RefAnim::IsRealDependency(rtarg);
}

// ---- capture ----

void RefAnimStdLight::CaptureExclusion(LightObject* light) {
  ExclList* list = light->GetExclList();
  if (!list) return;
  exclFlags_ = static_cast<std::uint8_t>(list->GetFlags() & kExclFlagMask);
  exclByCollect_ = 0;
  exclNodes_.ZeroCount();
  for (int i = 0; i < list->Count(); ++i) exclNodes_.Append((*list)[i]);
}

void RefAnimStdLight::CaptureSettings() {
  if (!standard_) return;
  if (GenLight* light = AsStandardLight(GetAnim())) {
    for (const LightSwitch& s : kSwitches) stateBits_ = s.get(light) ? (stateBits_ | s.bit) : (stateBits_ & ~s.bit);
    lightType_ = light->Type();
    decayType_ = light->GetDecayType();
    SetProjectorMapRef(ProjMapOf(light));
  }
}

void RefAnimStdLight::Capture() {
  CaptureSettings();
  if (LightObject* light = AsLight(GetAnim())) CaptureExclusion(light);
}

void RefAnimStdLight::SetProjectorMapRef(ReferenceTarget* map) {
  if (map != projMap_) ReplaceReference(kProjMapRef, map);
}

void RefAnimStdLight::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!GetAnim()) return;
  standard_ = AsStandardLight(anim) ? 1 : 0;
  Capture();
  RefreshTargetName(this, anim, targetName_);
}

// ---- the user's edits ----

void RefAnimStdLight::MarkSetting(std::uint32_t bit, BOOL undoable) {
  if (!(overrideBits_ & bit)) SetLongFlag(this, &overrideBits_, bit, TRUE, undoable);
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, undoable);
}

void RefAnimStdLight::SwitchTest(GenLight* light) {
  for (const LightSwitch& s : kSwitches) {
    if (s.bit == STDLIGHT_USE_GLOBAL) continue;  // its own test
    bool now = s.get(light) != FALSE;
    if (now == ((stateBits_ & s.bit) != 0)) continue;
    MarkSetting(s.bit, TRUE);
    stateBits_ = now ? (stateBits_ | s.bit) : (stateBits_ & ~s.bit);
  }
  if (light->Type() != lightType_) {
    MarkSetting(STDLIGHT_TYPE, TRUE);
    lightType_ = light->Type();
  }
  // The decay type is marked with undo like every other setting: an undone
  // change must not be written again at the next reload.
  if (light->GetDecayType() != decayType_) {
    MarkSetting(STDLIGHT_DECAY, TRUE);
    decayType_ = light->GetDecayType();
  }
}

void RefAnimStdLight::UseGlobalTest(GenLight* light) {
  bool now = light->GetUseGlobal() != FALSE;
  if (now == ((stateBits_ & STDLIGHT_USE_GLOBAL) != 0)) return;
  MarkSetting(STDLIGHT_USE_GLOBAL, TRUE);
  stateBits_ = now ? (stateBits_ | STDLIGHT_USE_GLOBAL) : (stateBits_ & ~STDLIGHT_USE_GLOBAL);
}

void RefAnimStdLight::ProjectorTest(GenLight* light) {
  UseGlobalTest(light);
  ReferenceTarget* map = ProjMapOf(light);
  if (map == projMap_) return;
  if (!(overrideBits_ & STDLIGHT_PROJ_MAP)) SetLongFlag(this, &overrideBits_, STDLIGHT_PROJ_MAP, TRUE, TRUE);
  SetProjectorMapRef(map);
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimStdLight::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  ReferenceTarget* anim = GetAnim();
  if (!hTarget || hTarget != anim) return REF_STOP;
  GenLight* light = standard_ ? AsStandardLight(anim) : nullptr;
  if (GetOperationPhase() != VT_PHASE_NONE) {
    if (light && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      SwitchTest(light);
      UseGlobalTest(light);
      ProjectorTest(light);
    }
    return REF_STOP;
  }
  if (IsUndoOrRedoing()) {
    // The settings are followed edit by edit, so they follow the undo too.
    // The exclusion copy is the file's list, which Collect compares with:
    // an undo that brings back a list the user set before (or merely
    // touches the light) must not make that list the file's.
    CaptureSettings();
    RefreshTargetName(this, anim, targetName_);
    return REF_STOP;
  }
  if (light) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      ProjectorTest(light);
      return REF_STOP;
    }
    if (message != REFMSG_CHANGE) return REF_STOP;
    if (partID == PART_LIGHT_SETTINGS)
      SwitchTest(light);
    else
      UseGlobalTest(light);
  } else if (message != REFMSG_CHANGE) {
    return REF_STOP;
  }
  if (!TrackLookAtTarget(this, anim, targetName_)) return REF_STOP;
  anim->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return REF_STOP;
}

// ---- collect ----

void RefAnimStdLight::Collect(Animatable* root) {
  RefAnim::Collect(root);
  LightObject* light = AsLight(GetAnim());
  ExclusionTest(light);
  // The viewport test.
  if (!GetRefNode()) return;
  INode* node = GetOwnerNode();
  if (node && light && GetNodeBaseObject(node) == light) {
    viewportMask_ = ViewportsLookingThrough(node, ViewKind::kSpot);
    if (viewportMask_) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  } else if (viewportMask_) {
    viewportMask_ = ClearViewportsWithAnyView(viewportMask_, ViewKind::kSpot);
  }
}

void RefAnimStdLight::CollectListsOfLeavingNodes() { ExclusionTest(AsLight(GetAnim())); }

bool RefAnimStdLight::ListMatchesCopy(ExclList* list) const {
  bool same = static_cast<std::uint8_t>(list->GetFlags() & kExclFlagMask) == exclFlags_ &&
              list->Count() == exclNodes_.Count();
  for (int i = 0; same && i < list->Count(); ++i) same = (*list)[i] == exclNodes_[i];
  return same;
}

bool RefAnimStdLight::ListIsTheFilesAgain() {
  if (!exclByCollect_ || !(overrideBits_ & STDLIGHT_EXCLUSION)) return false;
  LightObject* light = AsLight(GetAnim());
  ExclList* list = light ? light->GetExclList() : nullptr;
  return list && ListMatchesCopy(list);
}

void RefAnimStdLight::ExclusionTest(LightObject* light) {
  if (ListIsTheFilesAgain()) {
    // The list is the file's again (the user's step that changed it was
    // undone after a save's collect saw it): the collect finds what it
    // finds without the earlier one, and takes back what that one set.
    // The location mark is the base collect's answer by now. The Modified
    // mark goes only when that collect set it and nothing else the user
    // changed since needs it.
    SetLongFlag(this, &overrideBits_, STDLIGHT_EXCLUSION, FALSE, FALSE);
    if ((exclByCollect_ & kExclModifiedByCollect) && !overrideBits_ && !viewportMask_)
      SetFlag(REFANIM_MODIFIED, FALSE, FALSE);
    exclByCollect_ = 0;
  } else if (overrideBits_ & STDLIGHT_EXCLUSION) {
    SetFlag(REFANIM_LOCDEP, TRUE, FALSE);
  } else if (ExclList* list = light ? light->GetExclList() : nullptr) {
    if (!ListMatchesCopy(list)) {
      // The marks are set outside the undo history (a save's collect runs
      // between the user's steps): what they turn on is noted, so that a
      // later collect that finds the file's list again takes it back.
      exclByCollect_ = kExclOverrideByCollect;
      if (!TestFlag(REFANIM_MODIFIED)) exclByCollect_ |= kExclModifiedByCollect;
      SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
      SetFlag(REFANIM_LOCDEP, TRUE, FALSE);
      SetLongFlag(this, &overrideBits_, STDLIGHT_EXCLUSION, TRUE, FALSE);
    }
  }
}

// ---- re-applying ----

void RefAnimStdLight::WriteSettings(GenLight* found) {
  for (const LightSwitch& s : kSwitches) {
    bool now = s.get(found) != FALSE;
    bool kept = (stateBits_ & s.bit) != 0;
    if (overrideBits_ & s.bit) {
      if (now != kept) s.set(found, kept);
    } else {
      stateBits_ = now ? (stateBits_ | s.bit) : (stateBits_ & ~s.bit);
    }
  }
  if (overrideBits_ & STDLIGHT_TYPE) {
    if (found->Type() != lightType_) found->SetType(lightType_);
  } else {
    lightType_ = found->Type();
  }
  if (overrideBits_ & STDLIGHT_DECAY) {
    if (found->GetDecayType() != decayType_) found->SetDecayType(decayType_);
  } else {
    decayType_ = found->GetDecayType();
  }
  if (overrideBits_ & STDLIGHT_PROJ_MAP) {
    if (ProjMapOf(found) != projMap_) {
      auto* map = projMap_ && projMap_->SuperClassID() == TEXMAP_CLASS_ID ? static_cast<Texmap*>(projMap_) : nullptr;
      found->SetProjMap(map);
    }
  } else {
    SetProjectorMapRef(ProjMapOf(found));
  }
}

void RefAnimStdLight::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, nullptr, nullptr, &numbers) || !found) return;
  ReferenceTarget* recorded = GetAnim();
  if (TestFlag(REFANIM_REPLACED)) {
    if (!recorded) return;
    auto* recordedObj = dynamic_cast<Object*>(recorded);
    if (!owner || owner->SuperClassID() != BASENODE_CLASS_ID || !recordedObj) {
      RefAnim::Override(root);
      return;
    }
    SetNodeBaseObject(static_cast<INode*>(static_cast<ReferenceTarget*>(owner)), recordedObj);
    RefreshTargetName(this, recorded, targetName_);
    // The user's light is the one in the node now: the record goes on with
    // it, not with the file's light it took out.
    found = recorded;
  }
  LightObject* foundLight = AsLight(found);
  if (!foundLight) return;
  auto* foundTarget = static_cast<ReferenceTarget*>(foundLight);
  if (TestFlag(REFANIM_MODIFIED)) {
    standard_ = IsStandardLight(foundLight) ? 1 : 0;
    if (standard_)
      if (auto* gen = dynamic_cast<GenLight*>(foundLight)) WriteSettings(gen);
    LightObject* recordedLight = AsLight(recorded);
    if ((overrideBits_ & STDLIGHT_EXCLUSION) && recordedLight && recordedLight != foundLight) {
      ExclList* from = recordedLight->GetExclList();
      ExclList* to = foundLight->GetExclList();
      if (from && to) {
        *to = *from;
        DropEmptyEntries(to);
      }
      // The copy is the earlier file's list: nothing compares with it now.
      exclByCollect_ = 0;
    } else {
      CaptureExclusion(foundLight);
    }
    INode* node = GetOwnerNode();
    if (viewportMask_ && node && GetNodeBaseObject(node) == foundLight)
      LookThrough(node, viewportMask_, ViewKind::kSpot);
    RefreshTargetName(this, foundTarget, targetName_);
  }
  RefAnim::SetAnim(foundTarget);
  FinishOverride(numbers);
}

// ---- chunks, clone, names ----

IOResult RefAnimStdLight::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  out.Value(kOverrideChunk, overrideBits_);
  out.Value(kStateChunk, stateBits_);
  const int types[2] = {lightType_, decayType_};
  out.Value(kTypesChunk, types);
  out.Value(kStandardChunk, standard_);
  if (targetName_) out.String(kTargetNameChunk, *targetName_);
  out.Value(kViewportChunk, viewportMask_);
  return out.Result();
}

IOResult RefAnimStdLight::Load(ILoad* iload) {
  targetName_.reset();
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case kOverrideChunk:
        return ReadChunkValue(in, overrideBits_);
      case kStateChunk:
        return ReadChunkValue(in, stateBits_);
      case kTypesChunk: {
        int types[2] = {};
        IOResult res = ReadChunkValue(in, types);
        if (res == IO_OK) {
          lightType_ = types[0];
          decayType_ = types[1];
        }
        return res;
      }
      case kStandardChunk:
        return ReadChunkValue(in, standard_);
      case kTargetNameChunk: {
        WStr name;
        IOResult res = in->ReadWStringChunk(name);
        if (res == IO_OK) targetName_ = std::make_unique<WStr>(name);
        return res;
      }
      case kViewportChunk:
        return ReadChunkValue(in, viewportMask_);
      default:
        return IO_OK;
    }
  });
}

RefTargetHandle RefAnimStdLight::Clone(RemapDir& remap) {
  auto* copy = new RefAnimStdLight;
  // Before the base copies the light: the copy then knows whether the
  // user's exclusion list is kept and refills its own copy otherwise.
  copy->overrideBits_ = overrideBits_;
  copy->stateBits_ = stateBits_;
  copy->lightType_ = lightType_;
  copy->decayType_ = decayType_;
  BaseClone(this, copy, remap);
  copy->ReplaceReference(kProjMapRef, projMap_);
  return copy;
}

WStr RefAnimStdLight::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimStdLight");
}

void* CreateRefAnimStdLightObject(BOOL) { return static_cast<Animatable*>(new RefAnimStdLight); }
