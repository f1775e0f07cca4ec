/*
 * Turns a published function id into a call of the matching pure virtual, reading each argument by
 * its position in the parameter array. A getter loads its answer into result, and an unknown id
 * answers FPS_NO_SUCH_FUNCTION.
 */
#include "refanim/RefAnimInterface.h"

#include "core/InterfaceDescriptors.h"

FPInterfaceDesc* RefAnimInterface::GetDesc() { return GetRefAnimInterfaceDesc(); }

FPStatus RefAnimInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // Reading an argument that was not passed raises the argument array's
  // out-of-range error, as the host's dispatchers do.
  FPParams none;
  // A null parameter pointer is replaced by an empty array, so indexing it fails through the
  // array's range check and never dereferences null.
  FPParams& args = p ? *p : none;
  switch (fid) {
    case RefAnimFn::GetPathSize:
      result.LoadInt(TYPE_INT, GetPathSize());
      return FPS_OK;
    case RefAnimFn::SetPathSize:
      SetPathSize(args.params[0].i);
      return FPS_OK;
    case RefAnimFn::GetPathItem:
      result.LoadString(TYPE_STRING, GetPathItem(args.params[0].i));
      return FPS_OK;
    case RefAnimFn::SetPathItem: {
      int index = args.params[0].i;
      // The item text is copied into a WStr before the setter is called.
      WStr item = args.params[1].GetText();
      SetPathItem(index, item);
      return FPS_OK;
    }
    case RefAnimFn::GetPathByNumberItem:
      result.LoadInt(TYPE_INT, GetPathByNumberItem(args.params[0].i));
      return FPS_OK;
    case RefAnimFn::SetPathByNumberItem: {
      int index = args.params[0].i;
      int number = args.params[1].i;
      SetPathByNumberItem(index, number);
      return FPS_OK;
    }
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}
