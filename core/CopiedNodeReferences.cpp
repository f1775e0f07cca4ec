/*
 * Once a clone ends, a post-patch step replaces node references in a copy with their copies.
 */
#include "core/CopiedNodeReferences.h"

#include "INode.h"
#include "ReferenceMaker.h"
#include "ReferenceTarget.h"

CopiedNodeReferences::CopiedNodeReferences(ReferenceMaker* copy, int first, int last)
    : copy_(copy), first_(first), last_(last) {}

int CopiedNodeReferences::Proc(RemapDir& remap) {
  // Read when the step runs: first 2, last -1 and five references cover slots 2 to 4, and the loop
  // test clips a last past the count.
  const int end = last_ < 0 ? copy_->NumRefs() : last_;
  for (int i = first_; i < end && i < copy_->NumRefs(); ++i) {
    auto* node = dynamic_cast<INode*>(copy_->GetReference(i));
    ReferenceTarget* copied = node ? remap.FindMapping(node) : nullptr;
    if (copied && copied != node) copy_->ReplaceReference(i, copied);
  }
  return TRUE;
}

void PointAtCopiedNodes(RemapDir& remap, ReferenceMaker* copy, int first, int last) {
  remap.AddPostPatchProc(new CopiedNodeReferences(copy, first, last), true);
}
