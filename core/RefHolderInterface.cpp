/*
 * Routes the published SetNumRefs call to the holder, turning a refused count into a thrown script
 * error.
 */
#include "core/RefHolderInterface.h"

#include "core/InterfaceDescriptors.h"

FPInterfaceDesc* RefHolderInterface::GetDesc() { return GetRefHolderInterfaceDesc(); }

FPStatus RefHolderInterface::_dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
  if (fid != RefHolderFn::SetNumRefs) return FPS_NO_SUCH_FUNCTION;
  if (!p) MaxSDK::ThrowArrayIndexError();
  int count = p->params[0].i;
  // The error text names the refused count, for example 2000000, which is above kMaxRefs.
  if (!SetNumRefs(count)) {
    WStr text;
    text.printf(L"RefHolder.SetNumRefs: %d is not a valid number of references.", count);
    throw MAXException(text, 0);
  }
  return FPS_OK;
}
