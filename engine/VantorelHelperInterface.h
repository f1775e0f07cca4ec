// The function-published face of a reference helper ("VantorelHelper" in
// scripts). The table accessors and ShowDupNames answer here; the
// reference operations (Reload, Unload, Merge, Dismiss, Reset, Overwrite,
// SaveAs), PrintData, Action and GetNodes answer FPS_NO_SUCH_FUNCTION until the
// engine provides them.
#pragma once

#include "FunctionPublishing.h"

class VantorelHelperInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  virtual int NumRefNodes() = 0;
  // Null for an index outside the table or an empty entry.
  virtual ReferenceTarget* GetRefNodeTarget(int i) = 0;
  virtual int NumRefMaterials() = 0;
  virtual ReferenceTarget* GetRefMaterialTarget(int i) = 0;
  // Lists the reference's duplicated node names (dialog or message box).
  virtual void ShowDupNames() = 0;
};
