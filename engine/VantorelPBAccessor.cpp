#include "engine/VantorelPBAccessor.h"

#include "Interface.h"
#include "engine/HelperWatch.h"
#include "engine/LoadReference.h"
#include "engine/OperationGuard.h"
#include "engine/ReferenceLayers.h"
#include "engine/VantorelHelper.h"

namespace {

// Runs change with the owner's accessor off, so the plug-in's own
// parameter sets start nothing and ask the manager window for nothing. The
// change may call out to code that deletes the helper: the accessor is
// switched back on only on a helper that still exists.
template <typename Change>
void WithAccessorOff(VantorelHelper* helper, Change change) {
  const HelperWatch watch(helper);
  helper->SetAccessorEnabled(FALSE);
  change();
  if (VantorelHelper* live = watch.Get()) live->SetAccessorEnabled(TRUE);
}

// A set that would load, unload or reload the reference is not acted on
// while a reference operation runs (the set then comes from a callback of
// that operation): the reference stays as it is, and the script learns why.
// The host has stored the value by then; it stays.
void RefuseOperationWhileRunning(const MCHAR* what) {
  if (IsReferenceOperationRunning()) throw OperationRunningError(what);
}

}  // namespace

VantorelPBAccessor* GetVantorelPBAccessor() {
  static VantorelPBAccessor accessor;
  return &accessor;
}

void VantorelPBAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int /*tabIndex*/, TimeValue t) {
  auto* helper = dynamic_cast<VantorelHelper*>(owner);
  if (helper) helper->ForgetPersistRefRead();
  if (!helper || !helper->GetPBlock() || !helper->IsAccessorEnabled()) return;
  IParamBlock2* block = helper->GetPBlock();
  switch (id) {
    case VH_ACTIVE:
      RefuseOperationWhileRunning(L"Loading or unloading the reference for its new Active state (the value stays set)");
      if (block->GetInt(VH_ACTIVE, 0)) {
        LoadReference(helper);
      } else {
        helper->Unload();
        Interface* ip = GetCOREInterface();
        ip->RedrawViews(ip->GetTime());
      }
      break;
    case VH_PROXY_FILE_NAME:
      if (!block->GetInt(VH_USE_PROXY_IN_VIEWPORT, 0)) break;
      [[fallthrough]];
    case VH_FILE_NAME:
      RefuseOperationWhileRunning(id == VH_FILE_NAME
                                      ? L"Reloading the reference for its new FileName (the value stays set)"
                                      : L"Reloading the reference for its new proxy file (the value stays set)");
      WithAccessorOff(helper, [helper] { helper->Reload(); });
      break;
    case VH_USE_PROXY_IN_VIEWPORT:
      RefuseOperationWhileRunning(L"Reloading the reference for its new proxy setting (the value stays set)");
      helper->Reload();
      break;
    case VH_USE_NAME_PREFIX:
      ApplyNamePrefixChange(helper);
      break;
    case VH_RELOAD_IF_CHANGED:
      WithAccessorOff(helper, [block, t, &v] {
        block->SetValue(VH_PERSIST_RELOAD_TYPE, t, v.i ? VH_RELOAD_TYPE_IF_CHANGED : VH_RELOAD_TYPE_ALWAYS);
      });
      break;
    case VH_PERSIST_RELOAD_TYPE:
      WithAccessorOff(helper, [block, t, &v] {
        block->SetValue(VH_RELOAD_IF_CHANGED, t, v.i == VH_RELOAD_TYPE_IF_CHANGED ? TRUE : FALSE);
      });
      break;
    default:
      break;
  }
}
