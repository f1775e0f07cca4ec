// What a node record keeps of its node's modifier stack: one RefModifier per
// tracked modifier (as it came from the referenced file, or added by the
// user), and the user's edits of file modifiers: deleted, renamed, switched
// on or off. The lists that hold them live on the node record; the records
// here are plain data owned through pointers by their list.
#pragma once

#include <cstdint>

#include "AnimProperty.h"
#include "DerivedObject.h"
#include "Modifier.h"
#include "ReferenceTarget.h"
#include "SceneIO.h"
#include "Tab.h"
#include "WStr.h"

// Where a tracked modifier came from.
constexpr std::uint8_t REFMOD_STATE_FILE = 0;
constexpr std::uint8_t REFMOD_STATE_USER = 1;
// Marks the boundary between two nested derived objects of the stack.
constexpr std::uint8_t REFMOD_STATE_PLACEHOLDER = 3;
// The whole object-space pipeline held as one entry.
constexpr std::uint8_t REFMOD_STATE_FULL_OS = 4;

// The three enable states of a modifier as bits.
constexpr DWORD REFMOD_TOGGLE_ENABLED = 0x1;
constexpr DWORD REFMOD_TOGGLE_VIEWS = 0x2;
constexpr DWORD REFMOD_TOGGLE_RENDER = 0x4;

constexpr const MCHAR* REFMOD_PLACEHOLDER_NAME = L"***";
constexpr const MCHAR* REFMOD_FULL_OS_NAME = L"fullOS";

// 1 while some node record rebuilds its node's stack after a reload: the
// stack edits of the rebuild reach other records as if they were the user's.
extern int ModifierOverrideRunning;

// The modifier's three enable states as REFMOD_TOGGLE_* bits.
DWORD GetModifierToggles(Modifier* mod);
// Switches each of the three states to its bit in toggles where it differs.
void SetModifierToggles(Modifier* mod, DWORD toggles);
// The derived object behind obj (superclass 2), or null.
IDerivedObject* AsDerivedObject(ReferenceTarget* obj);
// The modifier a tracked target stands for: the target itself when it is a
// modifier, the first modifier of a derived object (a wrapper), else null.
Modifier* TrackedModifierOf(ReferenceTarget* target);
// TRUE for modifiers of superclass 0x810 or 0x820.
BOOL IsStackModifier(ReferenceTarget* target);

class RefModifier {
 public:
  RefModifier() = default;
  ~RefModifier() { delete ContextCopy; }
  RefModifier(const RefModifier&) = delete;
  RefModifier& operator=(const RefModifier&) = delete;

  // A record of target (a modifier, or a derived object standing for its
  // first modifier); null for a null target. Without a name the modifier's
  // own is taken. Modifier and ContextCopy start empty: the reference is
  // set by the node record.
  static RefModifier* Create(ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  static RefModifier* CreatePlaceholder();
  // Every field, with a context copy of its own; Modifier is the same
  // pointer (no reference).
  RefModifier* Copy() const;

  BOOL IsPlaceholder() const { return State == REFMOD_STATE_PLACEHOLDER ? TRUE : FALSE; }
  BOOL IsUserAdded() const { return State == REFMOD_STATE_USER ? TRUE : FALSE; }

  // With a context: copies its transform (identity without one) and box
  // (unchanged without one) into ContextCopy, made when absent. Without:
  // deletes ContextCopy.
  void SetModContext(const ModContext* mc);
  // The modifier to put back into a stack and its context: a wrapper's
  // first modifier with that modifier's context, a modifier with
  // ContextCopy. FALSE (both null) otherwise.
  BOOL GetModifierAndContext(::Modifier*& mod, ModContext*& mc);

  // The sub-record: chunk 0 State, 1 Name, 2 the context's transform and
  // box (only with a context copy). Save answers the first failed write.
  IOResult Save(ISave* isave) const;
  // Reads until the chunks end; a read error stops and is returned.
  IOResult Load(ILoad* iload);

  ReferenceTarget* Modifier = nullptr;
  std::uint8_t State = REFMOD_STATE_FILE;
  WStr Name;
  int Index = 0;
  DWORD Toggles = 0;
  ModContext* ContextCopy = nullptr;
};

// A file modifier the user deleted.
class ModDeleted {
 public:
  ModDeleted* Copy() const { return new ModDeleted(*this); }
  WStr Name;
  int Index = 0;
  int PreviousIndex = 0;
  int FromSharedNode = 0;
};

// A file modifier the user renamed.
class ModChangedName {
 public:
  ModChangedName* Copy() const { return new ModChangedName(*this); }
  WStr Name;
  int Index = 0;
  WStr NewName;
  int PreviousIndex = 0;
  int FromSharedNode = 0;
};

// A file modifier whose enable states the user changed.
class ModChangedToggles {
 public:
  ModChangedToggles* Copy() const { return new ModChangedToggles(*this); }
  WStr Name;
  int Index = 0;
  std::uint8_t Toggles = 0;
  int PreviousIndex = 0;
  int FromSharedNode = 0;
};

// Frees every record of a list (null entries allowed) and empties it.
template <class List>
void FreeRecordTab(List& tab) {
  for (int i = 0; i < tab.Count(); ++i) delete tab[i];
  tab.ZeroCount();
}
// Frees the records of to and fills it with copies of from's, a null entry
// staying null at its place.
template <class From, class To>
void CopyRecordTab(const From& from, To& to) {
  FreeRecordTab(to);
  for (int i = 0; i < from.Count(); ++i) {
    auto* copy = from[i] ? from[i]->Copy() : nullptr;
    to.Append(1, &copy);
  }
}

// The marker of a reset: the operation serial of the reset that last
// visited an object of a derived-object chain, so an object shared by
// several node records has its records reset once per reset.
constexpr DWORD APROP_MODS_RESET_FLAG = 0x8663dff4;

class ModsResetFlag : public AnimProperty {
 public:
  explicit ModsResetFlag(int serial) : Serial(serial) {}
  DWORD ID() override { return APROP_MODS_RESET_FLAG; }
  int Serial;
};

// Attaches or refreshes the marker of obj with the current operation
// serial; TRUE when the object had not been visited in this operation yet.
BOOL VisitModsResetFlag(Animatable* obj);
