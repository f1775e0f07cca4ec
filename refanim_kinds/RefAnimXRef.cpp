/*
 * Keeps a snapshot of an XRef's source, proxy and use-local settings so it can tell when they
 * change. SetReference on reference 0 reads the snapshot, Collect compares it with the live anim,
 * and the first mismatch sets Modified. From then on neither reading nor comparing runs, so the
 * snapshot stays frozen. SetAnim and PostOverride ask the XRef manager to update an active XRef,
 * while Override leaves that to PostOverride.
 */
#include "refanim_kinds/RefAnimXRef.h"

#include <string>

#include "MaxScript.h"
#include "XRefObject.h"
#include "core/StringLoader.h"

namespace {

constexpr int kTypeNameString = 73;

// A null anim gives null, and so does an interface the dynamic_cast cannot turn into an IXRefItem;
// ProxyOf below works the same way.
IXRefItem* ItemOf(Animatable* anim) {
  return anim ? dynamic_cast<IXRefItem*>(anim->GetInterface(IID_XREF_ITEM)) : nullptr;
}
IXRefProxy* ProxyOf(Animatable* anim) {
  return anim ? dynamic_cast<IXRefProxy*>(anim->GetInterface(IID_XREF_PROXY)) : nullptr;
}
bool HasUseLocal(Animatable* anim) { return anim && anim->GetInterface(IID_XREF_USE_LOCAL); }
// Normalizes any nonzero BOOL to 1, so a live value of, say, 5 compares equal to a stored 1.
int AsSwitch(BOOL b) { return b ? 1 : 0; }

}  // namespace

BOOL GetXRefUseLocal(Animatable* anim) {
  FPInterface* useLocal = anim ? anim->GetInterface(IID_XREF_USE_LOCAL) : nullptr;
  if (!useLocal) return FALSE;
  FPValue result;
  if (useLocal->Invoke(kXRefUseLocalFn, 0, result, nullptr) != FPS_OK) return FALSE;
  return result.i != 0 ? TRUE : FALSE;
}

void RefAnimXRef::ReadXRefState() {
  // Once Modified, the snapshot must keep the values seen before the user's change; reading now
  // would overwrite them.
  if (TestFlag(REFANIM_MODIFIED)) return;
  ReferenceTarget* anim = GetAnim();
  if (IXRefItem* item = ItemOf(anim)) {
    file_ = item->GetSrcFileName();
    item_ = item->GetSrcItemName();
  } else {
    // Without the item interface the names are emptied rather than kept from an earlier anim.
    file_ = item_ = WStr();
  }
  if (IXRefProxy* proxy = ProxyOf(anim)) {
    proxyFile_ = proxy->GetProxyFileName();
    proxyItem_ = proxy->GetProxyItemName();
    displayProxy_ = AsSwitch(proxy->GetDisplayProxy());
    renderProxy_ = AsSwitch(proxy->GetRenderProxy());
  } else {
    proxyFile_ = proxyItem_ = WStr();
    displayProxy_ = renderProxy_ = 0;
  }
  useLocal_ = HasUseLocal(anim) ? AsSwitch(GetXRefUseLocal(anim)) : 0;
}

void RefAnimXRef::CheckXRefChanged() {
  if (TestFlag(REFANIM_MODIFIED)) return;
  ReferenceTarget* anim = GetAnim();
  bool changed = false;
  // Checks run item, proxy, use-local; each later group is skipped once a change is found, and a
  // missing interface counts that group as unchanged.
  if (IXRefItem* item = ItemOf(anim))
    changed = !(item->GetSrcFileName() == file_) || !(item->GetSrcItemName() == item_);
  if (!changed)
    if (IXRefProxy* proxy = ProxyOf(anim))
      changed = !(proxy->GetProxyFileName() == proxyFile_) || !(proxy->GetProxyItemName() == proxyItem_) ||
                AsSwitch(proxy->GetDisplayProxy()) != displayProxy_ ||
                AsSwitch(proxy->GetRenderProxy()) != renderProxy_;
  if (!changed && HasUseLocal(anim)) changed = AsSwitch(GetXRefUseLocal(anim)) != useLocal_;
  if (changed) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimXRef::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Other indices only reach the base store, and when GetAnim is null afterwards the old snapshot
  // stays.
  if (i == 0 && GetAnim()) ReadXRefState();
}

void RefAnimXRef::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  RefreshXRef();
}

void RefAnimXRef::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (GetAnim()) CheckXRefChanged();
}

void RefAnimXRef::Override(Animatable* root) {
  RefAnim::Override(root);
  QueuePostOverride();
}

void RefAnimXRef::RefreshXRef() {
  IXRefItem* item = ItemOf(GetAnim());
  // No manager call for a non-XRef anim or an inactive item.
  if (!item || !item->IsActive()) return;
  FPInterface* manager = GetCOREInterface(IID_XREF_MANAGER);
  if (!manager) return;
  FPValue ignored;
  manager->Invoke(0, 0, ignored, nullptr);
}

WStr RefAnimXRef::StateText() {
  // The texts come from files: they go in as data, never as a format.
  std::wstring text = L"FileName: ";
  text += file_.data();
  text += L"\nItemName: ";
  text += item_.data();
  text += L"\nProxyFileName: ";
  text += proxyFile_.data();
  text += L"\nProxyItemName: ";
  text += proxyItem_.data();
  text += L"\nDisplayProxy: " + std::to_wstring(displayProxy_);
  text += L"\nRenderProxy: " + std::to_wstring(renderProxy_);
  text += L"\nUseLocal: " + std::to_wstring(useLocal_);
  return WStr(text.c_str());
}

WStr RefAnimXRef::GetDataString() { return RefAnim::GetDataString() + WStr(L"\n") + StateText(); }

void RefAnimXRef::PrintData() {
  RefAnim::PrintData();
  ListenerPrint(WStr(L"\n") + StateText());
}

RefTargetHandle RefAnimXRef::Clone(RemapDir& remap) {
  auto* copy = new RefAnimXRef;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimXRef::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimXRef");
}

// Converting to Animatable* first makes the void* carry the Animatable base's address.
void* CreateRefAnimXRefObject(BOOL) { return static_cast<Animatable*>(new RefAnimXRef); }
