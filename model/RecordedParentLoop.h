// A user's link that would close a loop through the records' parents.
//
// A record names its node's parent by the parent's record (or the user's
// node), a real reference. A link the scene allows can still close a loop
// in the records: a record further up names a parent the scene does not
// show (its reference is unloaded, or its node waits at the root until the
// parent's reference loads again) and that parent's record, in turn, names
// the node just linked. The records would then refer to themselves, which no
// save can write, and the next load could not link them all.
#pragma once

class RefNode;

// After the user linked the node of `record`: when the records' parents
// from its new parent lead back to it, the first record on that way whose
// node stands elsewhere than its record says takes the parent its node
// stands below in the scene (the scene is what the user sees; the newest
// link is kept). Recorded into the open hold, so that the link's undo puts
// it back as it was.
void BreakRecordedParentLoop(RefNode* record);
