/*
 * Both node events re-check the rig's bone structure, only while the record still has its rig.
 */
#include "refanim_kinds/CATNodeCallback.h"

#include "refanim_kinds/RefAnimCAT.h"

void CATNodeCallback::Added(NodeKeyTab&) {
  if (record_->GetAnim()) record_->CheckBoneStructure();
}

void CATNodeCallback::Deleted(NodeKeyTab&) {
  if (record_->GetAnim()) record_->CheckBoneStructure();
}
