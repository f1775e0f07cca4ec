#include "refanim_kinds/RefAnimRailClone.h"

#include "ParamBlock2.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "core/WindowUtils.h"
#include "refanim/RecordPostSave.h"

namespace {

constexpr int kTypeNameString = 139;
constexpr int kStyleBlock = 3;
constexpr ParamID kStyleStateParam = 0;
// The product's window in which the user edits the whole object.
constexpr const MCHAR* kStyleEditorTitle = L"Style Editor";

}  // namespace

RefAnimRailClone::~RefAnimRailClone() { Disarm(); }

RefTargetHandle RefAnimRailClone::Clone(RemapDir& remap) {
  auto* copy = new RefAnimRailClone;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimRailClone::MarkUserModified() {
  if (GetActiveWindowTitle() == WStr(kStyleEditorTitle)) RefAnim::MarkUserModified();
}

void RefAnimRailClone::Collect(Animatable*) {
  if (GetOperationPhase() != VT_PHASE_PRESAVE || postSaveArmed_) return;
  // One registration per record: a save that never reached its post-save
  // leaves the record armed for the next one instead of stacking a second.
  postSaveArmed_ = ArmRecordPostSave(&RefAnimRailClone::OnPostSave, this, this);
}

void RefAnimRailClone::Disarm() {
  if (!postSaveArmed_) return;
  DisarmRecordPostSave(&RefAnimRailClone::OnPostSave, this);
  postSaveArmed_ = false;
}

void RefAnimRailClone::OnPostSave(void* param, NotifyInfo*) {
  auto* record = static_cast<RefAnimRailClone*>(param);
  record->Disarm();
  record->ReleaseTempState();
}

void RefAnimRailClone::ReleaseTempState() {
  ReferenceTarget* obj = GetAnim();
  if (!obj || obj->NumParamBlocks() <= kStyleBlock) return;
  IParamBlock2* pb = obj->GetParamBlock(kStyleBlock);
  if (!pb || pb->IDtoIndex(kStyleStateParam) < 0) return;
  if (pb->GetInt(kStyleStateParam, 0, 0) == 0) return;
  // The touch is the plug-in's own step: run as part of the save, so that
  // neither this record nor the block's record takes it for the user's edit
  // (the engine's post-save is already over when this callback runs).
  OperationPhaseScope phase(VT_PHASE_POSTSAVE);
  pb->SetValue(kStyleStateParam, 0, 1, 0);
}

WStr RefAnimRailClone::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimRailClone");
}

void* CreateRefAnimRailCloneObject(BOOL) { return static_cast<Animatable*>(new RefAnimRailClone); }
