// The undo record of a node record's modifier lists: the lists as they were
// before the first change within a hold, and as they were before the last
// undo, so that undo and redo bring back the records together with the
// user's stack edit they describe. The renamed and toggled lists are kept
// too, so an undone rename or toggle is not re-applied at the next reload.
// Edits made outside the undo history after the hold (a script deleting a
// modifier with undo off) are no part of what undo takes back: the record
// also keeps the lists as it last left them (at the end of the hold, after
// an undo or a redo), and the deletion, rename and switch records made
// since then are carried over onto the lists it brings back, and so are
// the modifiers added since, at the places the host's stack gives them,
// each in its own derived object of the stack. A modifier the edit added
// that left the stack outside the history before the undo is still held by
// the host's record of the addition, whose redo puts it back: the record's
// redo state keeps its entry, so the lists show it once the redo is over.
// A modifier the edit renamed is given by the redo the name the edit gave
// it, as the host's redo gives it, whatever was made of the name outside
// the history since the hold ended (before the undo, or after it from a
// user's callback).
// It names the node record by handle and does nothing once it is gone.
#pragma once

#include <vector>

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "model/RefModifier.h"

class RefNode;

// Set on a RefNode's animatable flags while a RefModsRestore of it is on
// the current hold.
constexpr DWORD MODS_HELD = 0x1000;

class RefModsRestore : public RestoreObj {
 public:
  // Copies the node's lists and counts as the undo state.
  explicit RefModsRestore(RefNode* node);
  ~RefModsRestore() override;
  RefModsRestore(const RefModsRestore&) = delete;
  RefModsRestore& operator=(const RefModsRestore&) = delete;

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return kRecordSize; }
  void EndHold() override;

 private:
  static constexpr int kRecordSize = 120;

  struct State {
    Tab<RefModifier*> ws;
    Tab<RefModifier*> os;
    Tab<ModDeleted*> deleted;
    Tab<ModChangedName*> renamed;
    Tab<ModChangedToggles*> toggled;
    int wsCount = 0;
    int osCount = 0;
    // The modifiers' handles, entry by entry: an entry's modifier is not
    // a reference and may be freed before the record runs.
    std::vector<AnimHandle> wsHandles;
    std::vector<AnimHandle> osHandles;
    void Free();
    void ForgetFreedModifiers();
  };
  // The modifiers of the two lists by handle, entry by entry.
  struct ListHandles {
    std::vector<AnimHandle> ws;
    std::vector<AnimHandle> os;
  };
  void Take(RefNode* node, State& into);
  void Put(RefNode* node, const State& from);
  // Brings back target, with the edit records made since the record last
  // left the lists (Left) carried over from the lists now (now), and notes
  // what it put as Left. Modifiers added since outside the undo history
  // keep their places among target's; the ones the host's own undo or redo
  // brings back go to their old places (places).
  // renamedOutside: the rename records as the scene stood before the
  // host's undo or redo named anything.
  void PutKeepingLaterEdits(RefNode* node, const State& target, const State& now,
                            const Tab<ModChangedName*>& renamedOutside, const ListHandles& places);
  // Whether the edit itself renamed the file modifier r names.
  bool EditRenames(const ModChangedName& r) const;
  // Takes out of renamed the renames made since the record last left the
  // lists of modifiers the edit renamed.
  void DropEditsRenames(Tab<ModChangedName*>& renamed) const;

  OwnerByHandle<RefNode> Node;
  State Undo;
  State RedoState;
  // The lists as this record last left them; empty until the hold ends
  // (a cancelled hold brings the lists back as they were).
  State Left;
  bool HasLeft = false;
  // Whether an edit made outside the undo history was carried over at an
  // undo or redo: the stack stays edited in both directions then.
  bool KeptOutsideEdits = false;
  // The lists' modifiers as the hold ended: with those before it, they are
  // what the user's edit knows; any other was added outside the history.
  ListHandles Held;
  // The edit's own rename records, as the hold ended: the host's redo
  // names the modifiers as the edit left them, whatever was made of the
  // names outside the history before the undo.
  Tab<ModChangedName*> HeldRenamed;
  // The edit's own deletion records, as the hold ended: the host's record
  // of the deletion holds each modifier the edit deleted, and its undo
  // puts it back whatever was made of it outside the history meanwhile.
  Tab<ModDeleted*> HeldDeleted;
};
