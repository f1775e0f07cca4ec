#include "engine/VantorelHelperInterface.h"

#include "core/InterfaceDescriptors.h"

FPInterfaceDesc* VantorelHelperInterface::GetDesc() { return GetVantorelHelperInterfaceDesc(); }

FPStatus VantorelHelperInterface::_dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
  switch (fid) {
    case VantorelHelperFn::NumRefNodes:
      result.LoadInt(TYPE_INT, NumRefNodes());
      return FPS_OK;
    case VantorelHelperFn::GetRefNode:
      if (!p) MaxSDK::ThrowArrayIndexError();
      result.LoadRefTarg(TYPE_REFTARG, GetRefNodeTarget(p->params[0].i));
      return FPS_OK;
    case VantorelHelperFn::NumRefMaterials:
      result.LoadInt(TYPE_INT, NumRefMaterials());
      return FPS_OK;
    case VantorelHelperFn::GetRefMaterial:
      if (!p) MaxSDK::ThrowArrayIndexError();
      result.LoadRefTarg(TYPE_REFTARG, GetRefMaterialTarget(p->params[0].i));
      return FPS_OK;
    case VantorelHelperFn::ShowDupNames:
      ShowDupNames();
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}
