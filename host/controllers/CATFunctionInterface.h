// One published interface of a CAT part: the part answers GetInterface with
// it, and every call lands in the part's own dispatcher. Results and
// arguments follow the types the host's CAT publishes; a call the part does
// not know answers FPS_NO_SUCH_FUNCTION.
#pragma once

#include <functional>
#include <utility>

#include "FunctionPublishing.h"

class CATFunctionInterface : public FPMixinInterface {
 public:
  using Dispatch = std::function<FPStatus(FunctionID, FPValue&, FPParams&)>;
  CATFunctionInterface(Interface_ID id, Dispatch dispatch) : dispatch_(std::move(dispatch)) { desc_.ID = id; }

  FPInterfaceDesc* GetDesc() override { return &desc_; }
  Interface_ID GetID() override { return desc_.ID; }
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    FPParams none;
    return dispatch_(fid, result, p ? *p : none);
  }

 private:
  FPInterfaceDesc desc_;
  Dispatch dispatch_;
};

namespace host {
// The int of an argument of an int-like type (int, bool, index), 0 for
// any other; an index argument counts from 0.
inline int CATIntArg(FPParams& p, int i) {
  if (i >= p.Count()) return 0;
  const FPValue& v = p.params[i];
  switch (FPBaseType(v.type)) {
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_INDEX:
    case TYPE_bool:
    case TYPE_DWORD:
    case TYPE_ENUM:
      return v.i;
    case TYPE_FLOAT:
      return static_cast<int>(v.f);
    default:
      return 0;
  }
}
inline float CATFloatArg(FPParams& p, int i) {
  if (i >= p.Count()) return 0.0f;
  const FPValue& v = p.params[i];
  if (FPBaseType(v.type) == TYPE_FLOAT) return v.f;
  return static_cast<float>(CATIntArg(p, i));
}
inline WStr CATTextArg(FPParams& p, int i) { return i < p.Count() ? p.params[i].GetText() : WStr(); }
}  // namespace host
