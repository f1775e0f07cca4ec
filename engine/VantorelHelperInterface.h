// The function-published face of a reference helper ("VantorelHelper" in
// scripts): what the manager window, the rollout buttons, the global
// interface and users call on one reference.
#pragma once

#include "FunctionPublishing.h"
#include "INodeTab.h"

class VantorelHelperInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  // An unload and a load inside one operation; the load's result.
  virtual int Reload() = 0;
  // The number of nodes the unload deleted.
  virtual int Unload() = 0;
  virtual int Merge() = 0;
  virtual int Dismiss() = 0;
  virtual int Reset() = 0;
  virtual int Overwrite() = 0;
  virtual int SaveAs(const MCHAR* fileName) = 0;
  // Writes the helper's tables and records to the listener; mode 1 lists
  // every record in full.
  virtual void PrintData(int mode) = 0;
  virtual int Action(int index, ReferenceTarget* target) = 0;
  virtual int NumRefNodes() = 0;
  // Null for an index outside the table or an empty entry.
  virtual ReferenceTarget* GetRefNodeTarget(int i) = 0;
  virtual int NumRefMaterials() = 0;
  virtual ReferenceTarget* GetRefMaterialTarget(int i) = 0;
  // The nodes of the node records, in table order (new; the caller owns it).
  virtual INodeTab* GetNodes() = 0;
  // Lists the reference's duplicated node names (dialog or message box).
  virtual void ShowDupNames() = 0;
};
