// One of the helper's two files (the main file or the proxy file) as the
// host's asset tools see it: read from the parameter block at time 0, and
// replaced by setting the parameter (the accessor of the block then
// reloads the reference as for any change of the file).
#pragma once

#include "AssetEnum.h"
#include "ParamBlock2.h"

class VantorelHelperAssetAccessor : public IAssetAccessor {
 public:
  VantorelHelperAssetAccessor(IParamBlock2* block, ParamID id) : block_(block), id_(id) {}
  // The parameter's asset; the invalid asset without a block.
  AssetUser GetAsset() const override;
  // Sets the parameter to the asset's file when there is a block; TRUE.
  bool SetAsset(const AssetUser& asset) override;
  int GetAssetType() const override { return kAssetTypeXRef; }

 private:
  IParamBlock2* block_;
  ParamID id_;
};
