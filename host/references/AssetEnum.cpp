/*
 * Default asset enumeration for reference makers, and the recording of input assets.
 */
#include "AssetEnum.h"

#include "ReferenceMaker.h"
#include "ReferenceTarget.h"

void ReferenceMaker::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
  // A maker already marked in this walk returns at once, so an instance is told once.
  if (flags & FILE_ENUM_CHECK_AWORK1) {
    if (TestAFlag(A_WORK1)) return;
    SetAFlag(A_WORK1);
  }
  for (int i = 0; i < NumRefs(); ++i)
    if (ReferenceTarget* target = GetReference(i)) target->EnumAuxFiles(callback, flags);
}

void RecordInputAsset(const AssetUser& asset, AssetEnumCallback& callback, DWORD /*flags*/) {
  if (asset.IsValid()) callback.RecordAsset(asset);
}
