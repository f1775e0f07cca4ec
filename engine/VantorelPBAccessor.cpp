#include "engine/VantorelPBAccessor.h"

#include "Interface.h"
#include "engine/LoadReference.h"
#include "engine/ReferenceLayers.h"
#include "engine/VantorelHelper.h"

namespace {

// Runs change with the owner's accessor off, so the plug-in's own
// parameter sets start nothing and ask the manager window for nothing.
template <typename Change>
void WithAccessorOff(VantorelHelper* helper, Change change) {
  helper->SetAccessorEnabled(FALSE);
  change();
  helper->SetAccessorEnabled(TRUE);
}

}  // namespace

VantorelPBAccessor* GetVantorelPBAccessor() {
  static VantorelPBAccessor accessor;
  return &accessor;
}

void VantorelPBAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int /*tabIndex*/, TimeValue t) {
  auto* helper = dynamic_cast<VantorelHelper*>(owner);
  if (!helper || !helper->GetPBlock() || !helper->IsAccessorEnabled()) return;
  IParamBlock2* block = helper->GetPBlock();
  switch (id) {
    case VH_ACTIVE:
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
      WithAccessorOff(helper, [helper] { helper->Reload(); });
      break;
    case VH_USE_PROXY_IN_VIEWPORT:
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
