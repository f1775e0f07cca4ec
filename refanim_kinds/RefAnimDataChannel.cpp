#include "refanim_kinds/RefAnimDataChannel.h"

#include "DerivedObject.h"
#include "ParamBlock2.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {

constexpr ParamID kOperatorsParam = 2;
constexpr Class_ID kDataChannelClassID(0xE11, 0);
constexpr int kTypeNameString = 79;
// The name the modifier gives a table entry whose operator the user deleted
// (the operator stays in the table so that the delete can be undone).
constexpr const MCHAR* kDeletedEntryName = L"Deleted";

}  // namespace

bool RefAnimDataChannel::ReadOperators(ReferenceTarget* mod, Tab<ReferenceTarget*>& out) {
  out.ZeroCount();
  IParamBlock2* pb = mod && mod->NumParamBlocks() > 0 ? mod->GetParamBlock(0) : nullptr;
  if (!pb) return false;
  const int count = pb->Count(kOperatorsParam);
  for (int i = 0; i < count; ++i) {
    const bool deleted = pb->GetLocalName(kOperatorsParam, i) == WStr(kDeletedEntryName);
    out.Append(deleted ? nullptr : pb->GetReferenceTarget(kOperatorsParam, 0, i));
  }
  return true;
}

void RefAnimDataChannel::CollectOperators() { ReadOperators(GetAnim(), operators_); }

void RefAnimDataChannel::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  if (i == 0 && rtarg && !TestFlag(REFANIM_MODIFIED)) CollectOperators();
}

RefResult RefAnimDataChannel::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

RefTargetHandle RefAnimDataChannel::Clone(RemapDir& remap) {
  auto* copy = new RefAnimDataChannel;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimDataChannel::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  CollectOperators();
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_LOAD && phase != VT_PHASE_ADVANCED_RESET) SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
}

void RefAnimDataChannel::CheckOperators() {
  if (TestFlag(REFANIM_MODIFIED)) return;
  Tab<ReferenceTarget*> now;
  if (!ReadOperators(GetAnim(), now)) return;
  bool changed = now.Count() != operators_.Count();
  for (int i = 0; !changed && i < now.Count(); ++i) changed = now[i] != operators_[i];
  if (changed) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimDataChannel::Collect(Animatable* root) {
  RefAnim::Collect(root);
  CheckOperators();
}

void RefAnimDataChannel::Override(Animatable* root) {
  ReferenceTarget* recorded = GetAnim();
  if (!recorded) return;
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers);
  if (!found || found->ClassID() != kDataChannelClassID) return;
  if (!owner || owner->SuperClassID() != GEN_DERIVOB_CLASS_ID) {
    RefAnim::Override(root);
    return;
  }
  if (found == recorded) {
    FinishOverride(numbers);
    return;
  }
  if (!TestFlag(REFANIM_MODIFIED)) {
    // The file's list is the one to follow: the record moves onto the
    // modifier the reload brought (capturing its operators), so the old one
    // is let go and no second record is made for the new one.
    RefAnim::SetAnim(dynamic_cast<ReferenceTarget*>(found));
    FinishOverride(numbers);
    return;
  }
  if (found->ClassID() != recorded->ClassID()) return;
  auto* derived = static_cast<IDerivedObject*>(owner->GetInterface(I_DERIVEDOBJECT));
  auto* mod = dynamic_cast<Modifier*>(recorded);
  int index = subNum - 1;
  if (derived) FindModifierDerivedObject(derived, index);
  if (!derived || !mod) return;
  // Taking the modifier out announces a structure change: a user's handler
  // may delete the node, and with it the stack.
  const AnimHandle stack = Animatable::GetHandleByAnim(derived);
  derived->DeleteModifier(index);
  if (Animatable::GetAnimByHandle(stack) != derived) return;
  derived->AddModifier(mod, nullptr, index);
  SetPathByNumber(numbers, FALSE);
}

WStr RefAnimDataChannel::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimDataChannel");
}

void* CreateRefAnimDataChannelObject(BOOL) { return static_cast<Animatable*>(new RefAnimDataChannel); }
