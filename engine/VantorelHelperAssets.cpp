// The helper's files in the host's asset enumeration: the main file, then
// the proxy file, each only when it names a file.
#include "engine/VantorelHelper.h"
#include "engine/VantorelHelperAssetAccessor.h"

AssetUser VantorelHelperAssetAccessor::GetAsset() const { return block_ ? block_->GetAssetUser(id_, 0) : AssetUser(); }

bool VantorelHelperAssetAccessor::SetAsset(const AssetUser& asset) {
  if (block_) block_->SetValue(id_, 0, asset.GetFileName().data());
  return true;
}

void VantorelHelper::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
  if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
  if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
    for (ParamID id : {VH_FILE_NAME, VH_PROXY_FILE_NAME}) {
      VantorelHelperAssetAccessor accessor(pblock_, id);
      if (accessor.GetAsset().IsValid()) callback.DeclareAsset(accessor);
    }
    return;
  }
  for (ParamID id : {VH_FILE_NAME, VH_PROXY_FILE_NAME}) {
    AssetUser asset = pblock_ ? pblock_->GetAssetUser(id, 0) : AssetUser();
    if (asset.IsValid()) RecordInputAsset(asset, callback, flags);
  }
  HelperObject::EnumAuxFiles(callback, flags);
}
