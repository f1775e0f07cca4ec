#include "engine/RenderProxySwap.h"

#include "Interface.h"
#include "Tab.h"
#include "core/OperationState.h"
#include "engine/HelperSnapshot.h"
#include "engine/OperationBracket.h"
#include "engine/VantorelHelper.h"

int NeedsProxySwap(VantorelHelper* helper) {
  if (!helper || !helper->GetPBlock()) return FALSE;
  if (helper->IsLoaded() && helper->GetNestedSwap()) return TRUE;
  const bool viewport = helper->GetParamInt(VH_USE_PROXY_IN_VIEWPORT) != 0;
  const bool render = helper->GetParamInt(VH_USE_PROXY_IN_RENDER) != 0;
  return viewport != render ? TRUE : FALSE;
}

void ReloadForRender() {
  if (GetCOREInterface()->IsNetServer()) return;
  // A reload may destroy helpers (a nested reference merged for good): the
  // walk goes over a copy and skips helpers that are gone.
  bool opened = false;
  ForEachLiveHelper(GetAllHelpers(), [&](VantorelHelper* helper) {
    if (!NeedsProxySwap(helper)) return;
    if (!opened && !IsInOperation()) {
      PreProcess();
      opened = true;
    }
    helper->Reload();
  });
  if (opened) PostProcess();
}

void OnPreRender(void* /*param*/, NotifyInfo* /*info*/) {
  SetRenderMode(TRUE);
  ReloadForRender();
}

void OnPostRender(void* /*param*/, NotifyInfo* /*info*/) {
  SetRenderMode(FALSE);
  ReloadForRender();
}
