/*
 * Routes the script-published calls of one reference helper to its virtual methods by function id
 * and packs each integer, reference or node-table result into the caller's value. The operations
 * that change the reference pass the running-operation guard first. The queries, PrintData, Action
 * and ShowDupNames skip the guard. An unknown id answers FPS_NO_SUCH_FUNCTION.
 */
#include "engine/VantorelHelperInterface.h"

#include "core/InterfaceDescriptors.h"
#include "engine/OperationGuard.h"

FPInterfaceDesc* VantorelHelperInterface::GetDesc() { return GetVantorelHelperInterfaceDesc(); }

namespace {

// The argument at i; a call with fewer arguments than declared throws the
// host's array error, as the published description promises.
const FPValue& Arg(FPParams* p, int i) {
  // With no parameter block there is nothing to index, so the host's array error is thrown instead
  // of dereferencing null.
  if (!p) MaxSDK::ThrowArrayIndexError();
  return p->params[i];
}

}  // namespace

// The operations a script asks for are refused while a reference operation
// runs: the script is then a callback of that operation (OperationGuard.h).
FPStatus VantorelHelperInterface::_dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result, FPParams* p) {
  switch (fid) {
    case VantorelHelperFn::Reload:
      // The guard comes before the call, so a refused request never reaches Reload; the same
      // pattern holds for each guarded case below.
      RefuseWhileOperationRuns(L"The reference's Reload");
      result.LoadInt(TYPE_INT, Reload());
      return FPS_OK;
    case VantorelHelperFn::Unload:
      RefuseWhileOperationRuns(L"The reference's Unload");
      result.LoadInt(TYPE_INT, Unload());
      return FPS_OK;
    case VantorelHelperFn::Merge:
      RefuseWhileOperationRuns(L"The reference's Merge");
      result.LoadInt(TYPE_INT, Merge());
      return FPS_OK;
    case VantorelHelperFn::Dismiss:
      RefuseWhileOperationRuns(L"The reference's Dismiss");
      result.LoadInt(TYPE_INT, Dismiss());
      return FPS_OK;
    case VantorelHelperFn::Reset:
      RefuseWhileOperationRuns(L"The reference's Reset");
      result.LoadInt(TYPE_INT, Reset());
      return FPS_OK;
    case VantorelHelperFn::Overwrite:
      RefuseWhileOperationRuns(L"The reference's Overwrite");
      result.LoadInt(TYPE_INT, Overwrite());
      return FPS_OK;
    case VantorelHelperFn::SaveAs: {
      RefuseWhileOperationRuns(L"The reference's SaveAs");
      const WStr fileName = Arg(p, 0).GetText();
      result.LoadInt(TYPE_INT, SaveAs(fileName.data()));
      return FPS_OK;
    }
    case VantorelHelperFn::PrintData:
      // PrintData only writes to the listener, so result is left unset.
      PrintData(Arg(p, 0).i);
      return FPS_OK;
    case VantorelHelperFn::Action: {
      const int index = Arg(p, 0).i;
      ReferenceTarget* target = Arg(p, 1).r;
      result.LoadInt(TYPE_INT, Action(index, target));
      return FPS_OK;
    }
    case VantorelHelperFn::NumRefNodes:
      result.LoadInt(TYPE_INT, NumRefNodes());
      return FPS_OK;
    case VantorelHelperFn::GetRefNode:
      // An index outside the table, or an empty entry, is loaded as a null reference target.
      result.LoadRefTarg(TYPE_REFTARG, GetRefNodeTarget(Arg(p, 0).i));
      return FPS_OK;
    case VantorelHelperFn::NumRefMaterials:
      result.LoadInt(TYPE_INT, NumRefMaterials());
      return FPS_OK;
    case VantorelHelperFn::GetRefMaterial:
      result.LoadRefTarg(TYPE_REFTARG, GetRefMaterialTarget(Arg(p, 0).i));
      return FPS_OK;
    case VantorelHelperFn::GetNodes:
      // The table GetNodes allocates is handed to the result rather than copied here.
      result.LoadNodeTab(TYPE_INODE_TAB, GetNodes());
      return FPS_OK;
    case VantorelHelperFn::ShowDupNames:
      ShowDupNames();
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}
