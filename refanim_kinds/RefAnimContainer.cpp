#include "refanim_kinds/RefAnimContainer.h"

#include "ContainerHelper.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {

constexpr int kTypeNameString = 74;

// The container interface of a Container helper, or null.
IContainerObject* ContainerOf(Animatable* anim) {
  if (!anim || anim->ClassID() != CONTAINER_CLASS_ID) return nullptr;
  return dynamic_cast<IContainerObject*>(anim->GetInterface(IID_CONTAINER));
}

}  // namespace

RefTargetHandle RefAnimContainer::Clone(RemapDir& remap) {
  auto* copy = new RefAnimContainer;
  BaseClone(this, copy, remap);
  return copy;
}

RefResult RefAnimContainer::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                             BOOL) {
  if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (TestFlag(REFANIM_REPLACED) || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

void RefAnimContainer::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (GetOperationPhase() != VT_PHASE_UNLOAD) return;
  if (IContainerObject* container = ContainerOf(GetAnim())) container->UnloadContainer();
}

void RefAnimContainer::Override(Animatable* root) {
  if (!GetAnim()) return;
  Animatable* found = nullptr;
  if (!GetAnimByPath(root, &found, nullptr, nullptr, nullptr, nullptr) || !found) return;
  IContainerObject* merged = ContainerOf(found);
  if (!merged) return;
  const AnimHandle mergedHandle = found->GetHandle();
  merged->UnloadContainer();
  RefAnim::Override(root);
  // Whichever container the override left in place (the merged one, or the
  // user's) comes back loaded.
  if (IContainerObject* kept = ContainerOf(GetAnim()); kept && kept->IsUnloaded()) kept->LoadContainer();
  // An override that left the merged container in the scene without
  // recording it must not leave it unloaded either. It may have been
  // deleted meanwhile, so it is looked up by its handle first.
  if (Animatable::GetAnimByHandle(mergedHandle) != found || !merged->IsUnloaded()) return;
  Animatable* standing = nullptr;
  FindAnimByPath(root, GetPath(), GetPathByNumber(), &standing, nullptr, nullptr, nullptr, nullptr);
  if (standing == found) merged->LoadContainer();
}

WStr RefAnimContainer::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimContainer");
}

void* CreateRefAnimContainerObject(BOOL) { return static_cast<Animatable*>(new RefAnimContainer); }
