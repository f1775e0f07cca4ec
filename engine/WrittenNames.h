// The names a save of a reference's nodes to its main file writes, and the
// records following them. A reload pairs records and merged nodes by the
// file's names: a node the user renamed is, after such a save, in the file
// under the user's name, and its record, still under the old one, would
// find nothing (what only it keeps, such as the user's own nodes parented
// below, would be lost). Likewise a modifier the user added is, after such
// a save, one of the file's: its record, still the user's addition, would
// add it once more to the merged node that already has it, and so would a
// record of an animatable that re-adds what the user added there (an item
// inserted in a list controller, a custom attribute added). Mirror to
// these, what the user deleted (a node, a modifier, a list item, a custom
// attribute) is gone from the file after such a save: a deletion kept
// would find by its name (and index) what the file holds now in its place.
#pragma once

#include <vector>

#include "Animatable.h"
#include "WStr.h"

class RefBase;
class VantorelHelper;

// Open for the length of the save: the plug-in's post-save handler, the
// first one the host calls, takes the names of the helper's nodes and
// materials then - after the user's pre-save callbacks and the write,
// before any post-save callback.
class WrittenNamesCapture {
 public:
  explicit WrittenNamesCapture(VantorelHelper* helper);
  ~WrittenNamesCapture();
  WrittenNamesCapture(const WrittenNamesCapture&) = delete;
  WrittenNamesCapture& operator=(const WrittenNamesCapture&) = delete;

  // Called by the post-save handler while the reference's own save runs.
  static void TakeNow();
  // The helper's records take the names taken and hold the user's added
  // modifiers and the additions their animatables' records noted as the
  // file's (nothing when the host wrote nothing or the helper is gone).
  // Taking calls out to nothing; following looks every record up again by
  // handle, as the one before may have called out (a reference dropped).
  void Follow();

 private:
  // Moves the deletion of a renamed node deleted since the write to the
  // name the file holds it by.
  void NoteDeletionsUnderWrittenNames(VantorelHelper* helper);
  // Notes what owner's records added that the write put in the file.
  void NoteEdits(RefBase* owner);

  struct Entry {
    AnimHandle record;
    WStr name;
    // The name a node's record knew it by, when the write gave the node
    // another one (empty otherwise).
    WStr recordName;
  };
  AnimHandle helper_;
  bool taken_ = false;
  std::vector<Entry> names_;
  struct Added {
    AnimHandle record;
    AnimHandle modifier;
  };
  std::vector<Added> added_;
  struct Edits {
    AnimHandle record;
    std::vector<AnimHandle> written;
  };
  std::vector<Edits> edits_;
  struct Stack {
    AnimHandle record;
    std::vector<AnimHandle> modifiers;
  };
  std::vector<Stack> stacks_;
  // The names of the referenced nodes the user deleted, which the file
  // written lacks.
  std::vector<WStr> deleted_;
  WrittenNamesCapture* outer_;
};
