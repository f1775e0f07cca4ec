#include "engine/WrittenNames.h"

#include "Mtl.h"
#include "Modifier.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"

namespace {

WrittenNamesCapture*& Pending() {
  static WrittenNamesCapture* pending = nullptr;
  return pending;
}

VantorelHelper* HelperOf(AnimHandle handle) {
  return dynamic_cast<VantorelHelper*>(Animatable::GetAnimByHandle(handle));
}

}  // namespace

WrittenNamesCapture::WrittenNamesCapture(VantorelHelper* helper)
    : helper_(Animatable::GetHandleByAnim(helper)), outer_(Pending()) {
  Pending() = this;
}

WrittenNamesCapture::~WrittenNamesCapture() { Pending() = outer_; }

void WrittenNamesCapture::TakeNow() {
  WrittenNamesCapture* capture = Pending();
  if (!capture || capture->taken_) return;
  capture->taken_ = true;
  VantorelHelper* helper = HelperOf(capture->helper_);
  if (!helper) return;
  for (RefNode* record : helper->RefNodes())
    if (INode* node = record ? record->GetNode() : nullptr)
      capture->names_.push_back({Animatable::GetHandleByAnim(record), WStr(node->GetName())});
  for (RefMaterial* record : helper->RefMaterials())
    if (Mtl* material = record ? record->GetMaterial() : nullptr)
      capture->names_.push_back({Animatable::GetHandleByAnim(record), material->GetName()});
  Tab<Modifier*> mods;
  for (RefNode* record : helper->RefNodes()) {
    if (!record || !record->GetNode()) continue;
    mods.SetCount(0);
    record->GetUserAddedModifiers(mods);
    for (int i = 0; i < mods.Count(); ++i)
      capture->added_.push_back({Animatable::GetHandleByAnim(record), Animatable::GetHandleByAnim(mods[i])});
  }
}

void WrittenNamesCapture::Follow() {
  VantorelHelper* helper = HelperOf(helper_);
  if (!helper) return;
  for (const Entry& entry : names_) {
    Animatable* anim = Animatable::GetAnimByHandle(entry.record);
    if (auto* record = dynamic_cast<RefNode*>(anim)) {
      if (record->GetOwner() == helper && record->GetNameRef() != entry.name) record->FollowFileName(entry.name);
    } else if (auto* material = dynamic_cast<RefMaterial*>(anim)) {
      if (material->GetOwner() == helper && material->GetName() != entry.name) material->FollowFileName(entry.name);
    }
  }
  for (const Added& entry : added_) {
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(entry.record));
    auto* mod = dynamic_cast<Modifier*>(Animatable::GetAnimByHandle(entry.modifier));
    if (record && mod && record->GetOwner() == helper) record->FollowFileModifier(mod);
  }
}
