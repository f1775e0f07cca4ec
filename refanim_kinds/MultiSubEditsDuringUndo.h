// The slots of Multi/Sub-Object materials that a user's callback changed
// while the host undid or redid an edit, each with what the callback gave
// it. Once the undo or redo has ended, a slot that still shows it is the
// user's (see refanim/RecordEditsDuringUndo.h); one that an undo's restore
// after the callback set again shows what the undo's records hold.
#pragma once

#include <vector>

#include "Animatable.h"
#include "WStr.h"

struct MultiSubSlotNote {
  AnimHandle record = 0;
  int param = 0;   // the block's table
  int index = -1;  // the slot; -1 for the number of slots
  int value = 0;   // the number of slots, or the slot's state or id
  WStr name;       // the slot's name
  AnimHandle mtl = 0;  // the slot's sub-material
};

// Notes a slot; an earlier note of the same slot of the same record goes.
void NoteMultiSubSlot(const MultiSubSlotNote& note);
// The notes of record, in the order they were made, taken out of the list
// (with those of records that are gone).
std::vector<MultiSubSlotNote> TakeMultiSubSlotNotes(AnimHandle record);
