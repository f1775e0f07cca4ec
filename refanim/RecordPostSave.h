// Records that take part of their animatable out of the scene for a save
// (a TextPlus object's element nodes, a modifier wrapped for the file, a
// RailClone's or Particle Flow list's state) put it back once the file is
// written. The plug-in's own post-save handler, the first one the host
// calls, runs them after it has put the scene back, so that a user's
// post-save callback finds them put back too: a record's own handler,
// registered during the save, would come after every callback registered
// before it.
#pragma once

#include "Animatable.h"
#include "Notify.h"

using RecordPostSaveFn = void (*)(void* record, NotifyInfo* info);

// Arms fn with param (the record as fn takes it) for record until the next
// post-save runs it; a pair already armed stays armed once. Answers true.
bool ArmRecordPostSave(RecordPostSaveFn fn, void* param, Animatable* record);
void DisarmRecordPostSave(RecordPostSaveFn fn, Animatable* record);
// Runs every armed pair once, in the order armed, each record looked up
// again by handle (one deleted meanwhile is skipped). The pairs leave the
// list before they run; a record armed while they run waits for the next
// save. A record that fails to put its part back does not keep the others
// from theirs.
void RunRecordPostSaves();
