/*
 * Holds every record's slot notes in one function-local static list, one note per record, table
 * and slot, with the newest at the end.
 */
#include "refanim_kinds/MultiSubEditsDuringUndo.h"

#include <algorithm>

#include "core/LiveAnim.h"

namespace {

std::vector<MultiSubSlotNote>& Notes() {
  static std::vector<MultiSubSlotNote> notes;
  return notes;
}

}  // namespace

void NoteMultiSubSlot(const MultiSubSlotNote& note) {
  std::vector<MultiSubSlotNote>& notes = Notes();
  std::erase_if(notes, [&note](const MultiSubSlotNote& n) {
    return n.record == note.record && n.param == note.param && n.index == note.index;
  });
  notes.push_back(note);
}

std::vector<MultiSubSlotNote> TakeMultiSubSlotNotes(AnimHandle record) {
  std::vector<MultiSubSlotNote> taken;
  // Taking also prunes notes whose record is no longer alive, so such notes go at the next take of
  // any record.
  std::erase_if(Notes(), [&taken, record](const MultiSubSlotNote& n) {
    if (n.record == record) {
      taken.push_back(n);
      return true;
    }
    return !IsAnimAlive(Animatable::GetAnimByHandle(n.record));
  });
  return taken;
}
