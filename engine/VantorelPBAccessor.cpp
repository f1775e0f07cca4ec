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
// while a reference operation, an undo or a redo runs (the set then comes
// from a callback of that work): the reference stays as it is, and the
// script learns why. The host has stored the value by then: it is put back,
// so what the user reads, what the running work loads and what a save
// writes is the value before the refused set. While holding, the put-back
// is recorded after the set, so an undo or redo of the two ends at that
// value too.
void RefuseOperationWhileRunning(VantorelHelper* helper, ParamID id, const MCHAR* what) {
  const std::optional<RunningWork> running = WorkRefusingRequests();
  if (!running) return;
  helper->PutBackRefusedSet(id);
  throw OperationRunningError(what, *running);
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
      RefuseOperationWhileRunning(
          helper, id, L"Loading or unloading the reference for its new Active state (the value is put back)");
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
      RefuseOperationWhileRunning(helper, id,
                                  id == VH_FILE_NAME
                                      ? L"Reloading the reference for its new FileName (the value is put back)"
                                      : L"Reloading the reference for its new proxy file (the value is put back)");
      // With the accessor on: a callback of this reload that sets the
      // reference's FileName or Active again is refused, not stored
      // unnoticed.
      helper->Reload();
      break;
    case VH_USE_PROXY_IN_VIEWPORT:
      RefuseOperationWhileRunning(helper, id,
                                  L"Reloading the reference for its new proxy setting (the value is put back)");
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
