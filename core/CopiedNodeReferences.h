// Node references of a record copied by a host clone: the record's copy
// first names the nodes its source names; once the whole clone is done,
// each of them that the same clone also copied is replaced by that copy.
// A duplicated reference so holds its own copies, never the nodes of the
// reference it was copied from; a node the clone did not copy stays named.
#pragma once

#include "RemapDir.h"

class ReferenceMaker;

class CopiedNodeReferences : public PostPatchProc {
 public:
  // References first .. last - 1 of copy; a last of -1 runs to the end of
  // copy's references as they are when the clone is done.
  CopiedNodeReferences(ReferenceMaker* copy, int first, int last = -1);
  int Proc(RemapDir& remap) override;

 private:
  ReferenceMaker* copy_;
  int first_;
  int last_;
};

// Registers the step with the remap directory, which deletes it after use.
void PointAtCopiedNodes(RemapDir& remap, ReferenceMaker* copy, int first, int last = -1);
