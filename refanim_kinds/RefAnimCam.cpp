/*
 * Records which of six switches of a standard camera the user changed and which viewports looked
 * through the camera, so that both are written into the reloaded camera. kSwitches pairs each bit
 * with a getter and a setter, and ReadSwitches, SwitchTest and Override all walk that table.
 * SetReference takes the camera's switches into stateBits_. NotifyRefChanged runs SwitchTest on
 * settings changes and marks the edited bits in overrideBits_, while Collect takes the viewport
 * mask. When the record is marked modified, Override writes back the marked bits and the
 * viewports, and in every case it then adopts the camera it found.
 */
#include "refanim_kinds/RefAnimCam.h"

#include "CameraObject.h"
#include "INode.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/FlagRestore.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/KindChunks.h"
#include "refanim_kinds/LookAtTarget.h"
#include "refanim_kinds/ViewportViews.h"

namespace {

constexpr int kTypeNameString = 68;
// Chunk ids after the base chunk; chunk 42 holds the override byte and then the state byte.
constexpr USHORT kBitsChunk = 42;
constexpr USHORT kViewportChunk = 43;
// Only these two camera classes count as standard: their switches are read and written, while
// other cameras keep only the viewport and target-name parts.
constexpr Class_ID kTargetCameraClassID(0x1001, 0);
constexpr Class_ID kFreeCameraClassID(0x1002, 0);

// One switch: its bit in overrideBits_ and stateBits_, a getter that returns TRUE or FALSE, and a
// setter.
struct CameraSwitch {
  std::uint8_t bit;
  BOOL (*get)(GenCamera*);
  void (*set)(GenCamera*, bool);
};

const CameraSwitch kSwitches[] = {
    {CAM_ORTHO, [](GenCamera* c) { return c->IsOrtho(); }, [](GenCamera* c, bool b) { c->SetOrtho(b); }},
    {CAM_TARGETED, [](GenCamera* c) { return c->Type() == TARGETED_CAMERA ? TRUE : FALSE; },
     [](GenCamera* c, bool b) { c->SetType(b ? TARGETED_CAMERA : FREE_CAMERA); }},
    {CAM_SHOW_CONE, [](GenCamera* c) { return c->GetConeState(); }, [](GenCamera* c, bool b) { c->SetConeState(b); }},
    {CAM_SHOW_HORIZON, [](GenCamera* c) { return c->GetHorzLineState(); },
     [](GenCamera* c, bool b) { c->SetHorzLineState(b); }},
    {CAM_SHOW_RANGES, [](GenCamera* c) { return c->GetEnvDisplay(); },
     [](GenCamera* c, bool b) { c->SetEnvDisplay(b, TRUE); }},
    {CAM_MANUAL_CLIP, [](GenCamera* c) { return c->GetManualClip(); },
     [](GenCamera* c, bool b) { c->SetManualClip(b); }},
};

// The super class id and the class id must both match.
bool IsStandardCamera(Animatable* anim) {
  return anim && anim->SuperClassID() == CAMERA_CLASS_ID &&
         (anim->ClassID() == kTargetCameraClassID || anim->ClassID() == kFreeCameraClassID);
}

// Null when the class check fails; otherwise the result of the dynamic_cast.
GenCamera* AsStandardCamera(Animatable* anim) {
  return IsStandardCamera(anim) ? dynamic_cast<GenCamera*>(anim) : nullptr;
}

}  // namespace

// Each of the six bits is set or cleared from the camera's current value, and other bits keep
// their value. Example: ortho on and cone off set bit 1 and clear bit 4.
void RefAnimCam::ReadSwitches(GenCamera* cam) {
  for (const CameraSwitch& s : kSwitches)
    stateBits_ = static_cast<std::uint8_t>(s.get(cam) ? (stateBits_ | s.bit) : (stateBits_ & ~s.bit));
}

void RefAnimCam::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Only reference 0, the camera, leads to a re-read; a null target keeps the old bits and name.
  // standard_ is worked out again each time, and it gates SwitchTest.
  if (i != 0 || !rtarg) return;
  standard_ = IsStandardCamera(rtarg) ? 1 : 0;
  if (GenCamera* cam = AsStandardCamera(rtarg)) ReadSwitches(cam);
  RefreshTargetName(this, rtarg, targetName_);
}

// Every switch edit is marked with undo, so that an undone edit is neither
// kept nor written again at the next reload.
void RefAnimCam::SwitchTest(GenCamera* cam) {
  // A switch that differs from its recorded state sets its override bit once and stores the new
  // state. Example: the user turns the cone on while state bit 4 is clear, so override bit 4 and
  // state bit 4 are set and the record is marked modified. Turning the cone off again clears state
  // bit 4 but keeps override bit 4, so "off" is still written at reload.
  for (const CameraSwitch& s : kSwitches) {
    bool now = s.get(cam) != FALSE;
    if (now == ((stateBits_ & s.bit) != 0)) continue;
    if (!(overrideBits_ & s.bit)) SetCharFlag(this, &overrideBits_, s.bit, TRUE, TRUE);
    SetCharFlag(this, &stateBits_, s.bit, now ? TRUE : FALSE, TRUE);
    if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  }
}

RefResult RefAnimCam::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  ReferenceTarget* anim = GetAnim();
  if (!hTarget || hTarget != anim || GetOperationPhase() != VT_PHASE_NONE) return REF_STOP;
  // Undo and redo only refresh the target name; the switch bits go back through their own undo
  // entries.
  if (IsUndoOrRedoing()) {
    RefreshTargetName(this, anim, targetName_);
    return REF_STOP;
  }
  if (message != REFMSG_CHANGE) return REF_STOP;
  // Switches are checked only for PART_LIGHT_SETTINGS changes to a standard camera.
  if (partID == PART_LIGHT_SETTINGS && standard_)
    if (GenCamera* cam = AsStandardCamera(anim)) SwitchTest(cam);
  // Dependents hear of a structure change only when TrackLookAtTarget returns true.
  if (!TrackLookAtTarget(this, anim, targetName_)) return REF_STOP;
  anim->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return REF_STOP;
}

void RefAnimCam::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (!GetRefNode()) return;
  INode* node = GetOwnerNode();
  // The mask is read only while the owner node's base object is still this camera, and any bit set
  // marks the record modified. Otherwise the stored mask is replaced by what
  // ClearViewportsWithAnyView returns for it.
  if (node && GetAnim() && GetNodeBaseObject(node) == GetAnim()) {
    viewportMask_ = ViewportsLookingThrough(node, ViewKind::kCamera);
    if (viewportMask_) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  } else if (viewportMask_) {
    viewportMask_ = ClearViewportsWithAnyView(viewportMask_, ViewKind::kCamera);
  }
}

void RefAnimCam::Override(Animatable* root) {
  // A replaced record is handled wholly by the base class.
  if (TestFlag(REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  Tab<int> numbers;
  // When the path does not lead to a camera, the record keeps its old anim.
  if (!GetAnimByPath(root, &found, &owner, nullptr, nullptr, &numbers) || !found) return;
  if (found->SuperClassID() != CAMERA_CLASS_ID) return;
  auto* foundTarget = dynamic_cast<ReferenceTarget*>(found);
  if (!foundTarget) return;
  if (TestFlag(REFANIM_MODIFIED)) {
    if (GenCamera* cam = AsStandardCamera(found)) {
      // Only bits marked in overrideBits_ are written; the other switches keep the reloaded
      // camera's value.
      for (const CameraSwitch& s : kSwitches) {
        if (!(overrideBits_ & s.bit)) continue;
        bool kept = (stateBits_ & s.bit) != 0;
        // The projection is written whatever the camera holds.
        if (s.bit == CAM_ORTHO || (s.get(cam) != FALSE) != kept) s.set(cam, kept);
      }
    }
    INode* node = GetOwnerNode();
    // Viewports are given back only when the owner node's base object is the camera just found.
    if (viewportMask_ && node && GetNodeBaseObject(node) == found) LookThrough(node, viewportMask_, ViewKind::kCamera);
  }
  // The found camera is adopted even when the record was not modified, so the record follows the
  // reloaded camera.
  RefAnim::SetAnim(foundTarget);
  FinishOverride(numbers);
}

IOResult RefAnimCam::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  const std::uint8_t bits[2] = {overrideBits_, stateBits_};
  out.Value(kBitsChunk, bits);
  out.Value(kViewportChunk, viewportMask_);
  return out.Result();
}

// targetName_ is dropped first; SetReference and NotifyRefChanged refill it.
IOResult RefAnimCam::Load(ILoad* iload) {
  targetName_.reset();
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case kBitsChunk: {
        std::uint8_t bits[2] = {};
        // When the read fails, both bit bytes keep their previous values.
        IOResult res = ReadChunkValue(in, bits);
        if (res == IO_OK) {
          overrideBits_ = bits[0];
          stateBits_ = bits[1];
        }
        return res;
      }
      case kViewportChunk:
        return ReadChunkValue(in, viewportMask_);
      default:
        return IO_OK;
    }
  });
}

// Only the two bit bytes are copied here; viewportMask_ starts at 0 in the copy.
RefTargetHandle RefAnimCam::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCam;
  BaseClone(this, copy, remap);
  copy->overrideBits_ = overrideBits_;
  copy->stateBits_ = stateBits_;
  return copy;
}

// Falls back to the class name when the string table gives null.
WStr RefAnimCam::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimCam");
}

void* CreateRefAnimCamObject(BOOL) { return static_cast<Animatable*>(new RefAnimCam); }
