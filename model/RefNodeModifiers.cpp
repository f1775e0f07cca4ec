// The node record's modifier stack: the lists of tracked modifiers and of
// the user's edits, their references, the monitors that turn the user's
// stack edits into records, the adoption of edits recorded by a record that
// shares lower levels of the pipeline, the rebuild after a reload, and the
// collect, lock, reset and copy passes over the lists.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "DependentIterator.h"
#include "Hold.h"
#include "SuperClassIds.h"
#include "core/ClassTests.h"
#include "core/EmptyBaseObject.h"
#include "core/NodePipeline.h"
#include "core/StringLoader.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimsOfAnim.h"

namespace {

// String ids looked up through GetString: the first path name of a modifier's records, and the
// path name of the base object's records. StringOr supplies the literal when the lookup yields
// nothing.
constexpr int kModsString = 37;
constexpr int kBaseObjectString = 39;
// Path children of a node: the modifier stack and the base object.
constexpr int kModsPathChild = 2;
constexpr int kBaseObjectPathChild = 4;

// Returns the string GetString finds for id, or fallback when the lookup returns null, so a path
// never gets a null name.
WStr StringOr(int id, const MCHAR* fallback) {
  const MCHAR* s = GetString(id);
  return WStr(s ? s : fallback);
}

// Names ("Mods", name) and numbers (2, number) of a modifier's records.
struct ModPath {
  // For a modifier named "A" at path number 3 this yields the names ("Mods", "A") and the numbers
  // (2, 3). The number is the modifier's place in the stack, as the callers count it.
  ModPath(const WStr& name, int number) : names(MakeNames(name)) {
    numbers.Append(kModsPathChild);
    numbers.Append(number);
  }
  // Each name is allocated here and handed to the names member, whose tab the callers pass to the
  // RefAnim path calls.
  static RefPathNames MakeNames(const WStr& name) {
    RefPathNames t;
    t.Append(new WStr(StringOr(kModsString, L"Mods")));
    t.Append(new WStr(name));
    return t;
  }
  ScopedRefPathNames names;
  RefPathNumbers numbers;
};

// The modifier an entry stands for: its modifier, or a wrapper's first.
Modifier* EntryModifier(const RefModifier* e) { return e ? TrackedModifierOf(e->Modifier) : nullptr; }

// The derived objects from obj down, top first.
std::vector<IDerivedObject*> DerivedChain(Object* obj) {
  // Walks down through GetObjRef for as long as each object is a derived object. The base object
  // at the bottom ends the walk, and an obj that is not derived gives an empty chain.
  std::vector<IDerivedObject*> chain;
  for (IDerivedObject* d = AsDerivedObject(obj); d; d = AsDerivedObject(d->GetObjRef())) {
    if (std::find(chain.begin(), chain.end(), d) != chain.end()) break;  // a damaged, looping chain
    chain.push_back(d);
  }
  return chain;
}

// Ends a rebuild however it ends: the override-running flag back to 0 and
// the record's monitoring back on.
class OverrideRunScope {
 public:
  // Sets the global override-running flag and turns the given monitoring byte off. The destructor
  // writes fixed values (flag 0, monitoring 1) rather than the ones found here, so a scope always
  // ends with monitoring on; it does so on an exception as well.
  explicit OverrideRunScope(std::uint8_t& monitoring) : monitoring_(monitoring) {
    ModifierOverrideRunning = 1;
    monitoring_ = 0;
  }
  ~OverrideRunScope() {
    ModifierOverrideRunning = 0;
    monitoring_ = 1;
  }
  // Copying is deleted: a second instance would reset the flag and the monitoring byte again at
  // its own end.
  OverrideRunScope(const OverrideRunScope&) = delete;
  OverrideRunScope& operator=(const OverrideRunScope&) = delete;

 private:
  std::uint8_t& monitoring_;
};

// The nodes whose records met a change of their stack's structure during
// another record's rebuild, by handle: the rebuild's host calls can run a
// user's code, which may delete a node or its record before the rebuild
// ends.
std::vector<AnimHandle>& RecordsAwaitingRebuild() {
  // One list for the whole program, built on first use. NoteStackRebuiltByOther fills it, and the
  // end of OverrideModifiers swaps it out before following each noted node.
  static std::vector<AnimHandle> pending;
  return pending;
}

}  // namespace

// ------------------------------------------------------------ small queries

bool RefNode::HasNoModifierRecords() {
  // True only when both entry lists and all three edit lists are empty.
  return WSRefMods.Count() == 0 && OSRefMods.Count() == 0 && DeletedMods.Count() == 0 && RenamedMods.Count() == 0 &&
         ToggledMods.Count() == 0;
}

// A node has no stack when it has no world-space derived object and its object reference is not a
// derived object.
bool RefNode::HasNoStack(INode* node) { return !node->GetWSMDerivedObject() && !AsDerivedObject(node->GetObjectRef()); }

// Sums NumModifiers over the derived objects from obj down. Starting at a world-space derived
// object with 1 modifier, over object-space levels with 2 and 1, it gives 4.
int RefNode::CountStackModifiers(Object* obj) {
  int n = 0;
  for (IDerivedObject* d : DerivedChain(obj)) n += d->NumModifiers();
  return n;
}

// The derived object stands on a new EmptyBaseObject. WrapLocalData uses these as wrappers that
// carry a modifier together with its context.
IDerivedObject* RefNode::CreateEmptyDerivedObject() { return CreateDerivedObject(new EmptyBaseObject()); }

IDerivedObject* RefNode::CreateEmptyWSDerivedObject() { return CreateWSDerivedObject(new EmptyBaseObject()); }

// Searches the world-space list for a world-space modifier and the object-space list for an
// object-space one. Each entry's target is compared directly, so an entry whose slot holds a
// wrapper does not match. Returns 0 for a null mod or when no entry matches.
int RefNode::GetRefModState(Modifier* mod) {
  if (!mod) return 0;
  if (mod->SuperClassID() == WSM_CLASS_ID) {
    for (RefModifier* e : WSRefMods)
      if (e && e->Modifier == mod) return e->State;
    return 0;
  }
  if (mod->SuperClassID() == OSM_CLASS_ID) {
    for (RefModifier* e : OSRefMods)
      if (e && e->Modifier == mod) return e->State;
  }
  return 0;
}

// Every user-added entry in either list whose modifier (or its wrapper's first modifier) is mod is
// switched to the file state. Name and index are left as they are.
void RefNode::FollowFileModifier(Modifier* mod) {
  if (!mod) return;
  for (auto* list : {&WSRefMods, &OSRefMods})
    for (int i = 0; i < list->Count(); ++i) {
      RefModifier* e = (*list)[i];
      if (e && e->IsUserAdded() && EntryModifier(e) == mod) e->State = REFMOD_STATE_FILE;
    }
}

namespace {

// The stack's modifiers bottom first (the object-space chain from its
// bottom, then the world-space ones), as the rebuild after a reload counts
// a modifier's place.
std::vector<Modifier*> StackBottomFirst(INode* node) {
  // Collects the stack top-down (the world-space object first, then the object-space levels from
  // the top) and reverses it. With world-space [w0, w1] over levels [a, b] and [c], the result is
  // c, b, a, w1, w0, so position 0 is the bottom modifier.
  std::vector<Modifier*> live;
  std::vector<IDerivedObject*> topDown;
  if (IDerivedObject* wd = node->GetWSMDerivedObject()) topDown.push_back(wd);
  std::vector<IDerivedObject*> chain = DerivedChain(node->GetObjectRef());
  topDown.insert(topDown.end(), chain.begin(), chain.end());
  for (IDerivedObject* d : topDown)
    for (int i = 0; i < d->NumModifiers(); ++i) live.push_back(d->GetModifier(i));
  std::reverse(live.begin(), live.end());
  return live;
}

}  // namespace

// Appends the live stack's handles, bottom first, only when the record holds an edit: a deletion,
// rename or toggle record, or a user-added entry. Returns whether it did. stack is appended to,
// not cleared.
bool RefNode::NoteWrittenStack(std::vector<AnimHandle>& stack) {
  INode* node = GetNode();
  if (!node) return false;
  // The loop below stops at the first user-added entry, since one is enough.
  bool edited = DeletedMods.Count() > 0 || RenamedMods.Count() > 0 || ToggledMods.Count() > 0;
  for (const auto* list : {&WSRefMods, &OSRefMods})
    for (int i = 0; i < list->Count() && !edited; ++i)
      edited = (*list)[i] && (*list)[i]->IsUserAdded();
  if (!edited) return false;
  for (Modifier* mod : StackBottomFirst(node)) stack.push_back(Animatable::GetHandleByAnim(mod));
  return true;
}

// Takes the noted stack as the new file stack, but only when the live one still matches it. The
// edit records are then freed, and each file-state entry whose modifier is still on the stack gets
// that modifier's current name, toggles and bottom-first place.
void RefNode::FollowWrittenStack(const std::vector<AnimHandle>& stack) {
  INode* node = GetNode();
  if (!node) return;
  const std::vector<Modifier*> live = StackBottomFirst(node);
  // A difference in count, a null modifier or a changed handle at any place leaves the record as
  // it is.
  if (live.size() != stack.size()) return;
  for (size_t i = 0; i < live.size(); ++i)
    if (!live[i] || Animatable::GetHandleByAnim(live[i]) != stack[i]) return;
  // The lists go on the undo stack before they change, so an undo brings back the freed edit
  // records and the old entry fields together.
  HoldMods();
  FreeRecordTab(DeletedMods);
  FreeRecordTab(RenamedMods);
  FreeRecordTab(ToggledMods);
  for (auto* list : {&WSRefMods, &OSRefMods})
    for (int i = 0; i < list->Count(); ++i) {
      RefModifier* e = (*list)[i];
      if (!e || e->State != REFMOD_STATE_FILE) continue;
      Modifier* mod = EntryModifier(e);
      const auto at = std::find(live.begin(), live.end(), mod);
      // An entry whose modifier has left the stack keeps its old name and index.
      if (!mod || at == live.end()) continue;
      e->Name = GetModifierName(mod);
      // With the live stack c, b, a, w1, w0, the entry for a gets index 2.
      e->Index = static_cast<int>(at - live.begin());
      e->Toggles = GetModifierToggles(mod);
    }
}

// Appends to mods without clearing it: world-space entries first, then object-space ones, in list
// order. User-added entries with no modifier add nothing.
void RefNode::GetUserAddedModifiers(Tab<Modifier*>& mods) const {
  for (const auto* list : {&WSRefMods, &OSRefMods})
    for (int i = 0; i < list->Count(); ++i) {
      const RefModifier* e = (*list)[i];
      if (e && e->IsUserAdded())
        if (Modifier* mod = EntryModifier(e)) mods.Append(1, &mod);
    }
}

void RefNode::SetModCounts(int ws, int os) {
  WSModCount = ws;
  OSModCount = os;
}

void RefNode::CopyWSRefModsTo(Tab<RefModifier*>& table) { CopyRecordTab(WSRefMods, table); }
void RefNode::CopyOSRefModsTo(Tab<RefModifier*>& table) { CopyRecordTab(OSRefMods, table); }
void RefNode::CopyDeletedModsTo(Tab<ModDeleted*>& table) { CopyRecordTab(DeletedMods, table); }
void RefNode::CopyRenamedModsTo(Tab<ModChangedName*>& table) { CopyRecordTab(RenamedMods, table); }
void RefNode::CopyToggledModsTo(Tab<ModChangedToggles*>& table) { CopyRecordTab(ToggledMods, table); }
void RefNode::SetWSRefModsFrom(const Tab<RefModifier*>& table) { CopyRecordTab(table, WSRefMods); }
void RefNode::SetOSRefModsFrom(const Tab<RefModifier*>& table) { CopyRecordTab(table, OSRefMods); }
void RefNode::SetDeletedModsFrom(const Tab<ModDeleted*>& table) { CopyRecordTab(table, DeletedMods); }
void RefNode::SetRenamedModsFrom(const Tab<ModChangedName*>& table) { CopyRecordTab(table, RenamedMods); }
void RefNode::SetToggledModsFrom(const Tab<ModChangedToggles*>& table) { CopyRecordTab(table, ToggledMods); }

// Empties the two entry lists and the three edit lists through FreeRecordTab alone. Unlike
// RemoveRefMod, no SetModifierSlot call runs here.
void RefNode::FreeModifierRecords() {
  FreeRecordTab(WSRefMods);
  FreeRecordTab(OSRefMods);
  FreeRecordTab(DeletedMods);
  FreeRecordTab(RenamedMods);
  FreeRecordTab(ToggledMods);
}

// ------------------------------------------------------------ list editing

// The slots of the modifier lists move whenever an entry is inserted or
// removed, so an undo record of one slot change, which names the slot by
// its number, would point at another entry by the time it runs. The lists
// and their references are therefore restored together by the record of
// HoldMods, and a slot change itself puts no undo record; only the deletion
// of a target nothing else holds any more is recorded, so undo finds it.
void RefNode::SetModifierSlot(int slot, ReferenceTarget* target) {
  // Setting the slot to what it already holds does nothing. Otherwise the host's undo recording is
  // suspended around the replacement and resumed by the local struct's destructor, even when
  // ReplaceReference throws.
  ReferenceTarget* old = GetReference(slot);
  if (old == target) return;
  {
    theHold.Suspend();
    struct Resume {
      ~Resume() { theHold.Resume(); }
    } resume;
    ReplaceReference(slot, target, FALSE);
  }
  // The old target is offered MaybeAutoDelete only after the slot has let go of it.
  if (old) old->MaybeAutoDelete();
}

// Clears the slot of every entry that has a modifier, calling ReplaceReference directly, without
// the undo suspension and MaybeAutoDelete that SetModifierSlot adds. The entries themselves stay
// in the lists.
void RefNode::UnlinkModifierSlots() {
  for (int i = 0; i < WSRefMods.Count(); ++i)
    if (WSRefMods[i] && WSRefMods[i]->Modifier) ReplaceReference(WSModRefIndex(i), nullptr, FALSE);
  for (int i = 0; i < OSRefMods.Count(); ++i)
    if (OSRefMods[i] && OSRefMods[i]->Modifier) ReplaceReference(OSModRefIndex(i), nullptr, FALSE);
}

void RefNode::LinkModifierSlots() {
  // Each entry's Modifier field is cleared before its slot is set. ReplaceReference then finds the
  // slot empty and takes a new reference to the target, rather than seeing it already there.
  auto link = [this](SparseTab<RefModifier*>& list, bool ws) {
    for (int i = 0; i < list.Count(); ++i) {
      RefModifier* e = list[i];
      ReferenceTarget* target = e ? e->Modifier : nullptr;
      if (!target) continue;
      e->Modifier = nullptr;
      ReplaceReference(ws ? WSModRefIndex(i) : OSModRefIndex(i), target, FALSE);
    }
  };
  link(WSRefMods, true);
  link(OSRefMods, false);
}

// Appending is an insert at the list's end. Slot numbers are the list's first slot plus the
// entry's position.
void RefNode::AppendWSRefMod(ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  InsertRefMod(WSRefMods, WSModRefIndex(0), WSRefMods.Count(), target, index, state, name);
}

void RefNode::AppendOSRefMod(ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  InsertRefMod(OSRefMods, OSModRefIndex(0), OSRefMods.Count(), target, index, state, name);
}

void RefNode::InsertWSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  InsertRefMod(WSRefMods, WSModRefIndex(0), position, target, index, state, name);
}

void RefNode::InsertOSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  InsertRefMod(OSRefMods, OSModRefIndex(0), position, target, index, state, name);
}

void RefNode::ReplaceWSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  ReplaceRefMod(WSRefMods, WSModRefIndex(0), position, target, index, state, name);
}

void RefNode::ReplaceOSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name) {
  ReplaceRefMod(OSRefMods, OSModRefIndex(0), position, target, index, state, name);
}

// A position past the end is clamped to the end. A null record from Create is still inserted, as
// an empty entry, but takes no reference.
void RefNode::InsertRefMod(SparseTab<RefModifier*>& mods, int firstSlot, int position, ReferenceTarget* target, int index,
                           std::uint8_t state, const WStr* name) {
  position = std::min(position, mods.Count());
  RefModifier* record = RefModifier::Create(target, index, state, name);
  mods.Insert(position, 1, &record);
  if (record) SetModifierSlot(firstSlot + position, target);
}

void RefNode::ReplaceRefMod(SparseTab<RefModifier*>& mods, int firstSlot, int position, ReferenceTarget* target, int index,
                            std::uint8_t state, const WStr* name) {
  // slot refers to the list element itself, so the old entry is deleted and the new one stored at
  // the same position.
  RefModifier*& slot = mods[position];
  RefModifier* record = RefModifier::Create(target, index, state, name);
  // The new record takes over the old one's reference, so that setting the
  // slot releases the old target through the reference system.
  if (!record) SetModifierSlot(firstSlot + position, nullptr);
  if (record && slot) record->Modifier = slot->Modifier;
  delete slot;
  slot = record;
  if (record) SetModifierSlot(firstSlot + position, target);
}

void RefNode::SetWSModReference(int position, ReferenceTarget* target) {
  (void)WSRefMods[position];  // the host's range check
  SetModifierSlot(WSModRefIndex(position), target);
}

void RefNode::SetOSModReference(int position, ReferenceTarget* target) {
  (void)OSRefMods[position];
  SetModifierSlot(OSModRefIndex(position), target);
}

void RefNode::DeleteOSModReference(int position) {
  (void)OSRefMods[position];
  SetModifierSlot(OSModRefIndex(position), nullptr);
}

void RefNode::RemoveWSRefMod(int position) { RemoveRefMod(WSRefMods, WSModRefIndex(0), position); }

void RefNode::RemoveOSRefMod(int position) { RemoveRefMod(OSRefMods, OSModRefIndex(0), position); }

void RefNode::RemoveRefMod(SparseTab<RefModifier*>& mods, int firstSlot, int position) {
  RefModifier* e = mods[position];
  // The slot is cleared while the entry still sits at its position, so the slot number matches it.
  // Only then is the entry taken out of the list and deleted.
  if (e && e->Modifier) SetModifierSlot(firstSlot + position, nullptr);
  mods.Delete(position, 1);
  delete e;
}

// ------------------------------------------------------------ modifier RefAnims

RefAnim* RefNode::CreateModifierRefAnims(Modifier* mod, int pathNumber) {
  // The new record's path is ("Mods", current name) with the numbers (2, pathNumber). It is added
  // to RefAnims and returned for the caller's change notice.
  ModPath path(GetModifierName(mod), pathNumber);
  RefAnim* record = CreateClassifiedRefAnim(mod, GetNode(), path.names.tab, path.numbers, 0);
  AppendRefAnim(record);
  return record;
}

// Moves the records of the entry's modifier from path number pathNumber to pathNumber + delta,
// matching on (2, pathNumber) and on the second path name. With pathNumber 3 and delta +1, a
// record at (2, 3) goes to (2, 4). Returns false only when the entry has no modifier, even if no
// record moved, so callers step their counter once for each entry that is on the stack.
bool RefNode::ShiftModifierRefAnims(RefModifier* entry, int pathNumber, int delta) {
  Modifier* mod = EntryModifier(entry);
  if (!mod) return false;
  const WStr name = GetModifierName(mod);
  // The walk runs over a copy of RefAnims, so changes that SetPathByNumber makes to the list
  // cannot disturb it.
  Tab<RefAnim*> records = RefAnims;
  for (RefAnim* record : records) {
    if (!record) continue;
    Tab<int> numbers = record->GetPathByNumber();
    if (numbers.Count() < 2 || numbers[0] != kModsPathChild || numbers[1] != pathNumber) continue;
    Tab<WStr*> names = record->GetPath();
    if (names.Count() < 2 || !names[1] || *names[1] != name) continue;
    numbers[1] = pathNumber + delta;
    record->SetPathByNumber(numbers, TRUE);
  }
  return true;
}

void RefNode::NotifyModStackChanged(const Tab<RefAnim*>& records) {
  // A record no longer found in this record's list is skipped.
  for (RefAnim* record : records)
    if (record && FindRefAnimSlot(record) >= 0) record->ModStackChanged();
}

// ------------------------------------------------------------ recording at creation

void RefNode::MonitorModifiersAtCreation() {
  // Builds the entries for the file's stack when the record is made. World-space modifiers come
  // first, top first, then each object-space level, with a placeholder between levels and none
  // after the last. Indexes count from the bottom over the whole stack: one world-space modifier
  // over levels of 2 and 1 gives total 4, index 3 for the world-space modifier and 2, 1, 0 for the
  // rest.
  INode* node = GetNode();
  if (!node) return;
  try {
    // Most nodes have no stack: no entry to make, nothing shared to adopt
    // (the walks below would each find an empty chain).
    if (!node->GetWSMDerivedObject() && !AsDerivedObject(node->GetObjectRef())) {
      WSModCount = 0;
      OSModCount = 0;
      return;
    }
    // GetObjOrWSMRef starts the count at the world-space derived object when there is one, so
    // total covers both parts.
    const int total = CountStackModifiers(node->GetObjOrWSMRef());
    WSModCount = 0;
    if (IDerivedObject* wd = node->GetWSMDerivedObject()) {
      WSModCount = wd->NumModifiers();
      for (int i = 0; i < WSModCount; ++i) AppendWSRefMod(wd->GetModifier(i), total - 1 - i, REFMOD_STATE_FILE, nullptr);
    }
    OSModCount = 0;
    int p = WSModCount;
    std::vector<IDerivedObject*> chain = DerivedChain(node->GetObjectRef());
    for (size_t level = 0; level < chain.size(); ++level) {
      IDerivedObject* d = chain[level];
      OSModCount += d->NumModifiers();
      for (int i = 0; i < d->NumModifiers(); ++i, ++p)
        AppendOSRefMod(d->GetModifier(i), total - 1 - p, REFMOD_STATE_FILE, nullptr);
      if (level + 1 < chain.size()) OSRefMods.Append(RefModifier::CreatePlaceholder());
    }
    // Adopting another record's edits of shared levels marks this record as overriding modifiers.
    // -1 means no record shares a level.
    if (AdoptSharedModifierEdits() >= 0) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
  } catch (const MAXException& e) {
    ReportError(node, WStr(L"Error Monitoring Modifiers in RefNode"), -1, &e);
  } catch (...) {
    ReportError(node, WStr(L"Unknown Error Monitoring Modifiers in RefNode"), -1, nullptr);
  }
}

// ------------------------------------------------------------ monitoring

void RefNode::MonitorModifiers() {
  // The lists go on the undo stack first. If neither count changed after monitoring, the records
  // are only recollected; a changed count rebuilds the sub-anim tree. Locked modifiers leave the
  // object-space count untouched, and full-pipeline mode checks its single entry instead.
  HoldMods();
  const int os = OSModCount;
  const int ws = WSModCount;
  MonitorWSModifiers();
  if (IsOverridden(REFNODE_FULL_OS))
    MonitorFullObject();
  else if (!IsOverridden(REFNODE_MODS_LOCKED))
    MonitorOSModifiers();
  if (os == OSModCount && ws == WSModCount)
    Recollect();
  else
    RebuildSubAnimTree();
}

// Compares the entries with the live world-space modifiers in order to find the first that
// differs. Against the stored count it then handles one insertion, one removal or one replacement;
// any other difference rebuilds the list from the live stack.
void RefNode::MonitorWSModifiers() {
  INode* node = GetNode();
  if (!node) return;
  IDerivedObject* wd = node->GetWSMDerivedObject();
  const int m = wd ? wd->NumModifiers() : 0;
  const int n = WSRefMods.Count();
  const int stored = WSModCount;
  int k = 0;
  int first = -1;
  // k is the live place the next entry should match; first is the first entry that does not.
  for (int i = 0; i < n; ++i) {
    RefModifier* e = WSRefMods[i];
    if (!e) {
      // An entry a scene file left empty stands for the file's modifier at
      // its place until the next reload binds it again.
      if (k < m) ++k;
      continue;
    }
    // An entry with no modifier is passed over without taking a live place.
    if (!e->Modifier) continue;
    Modifier* mod = EntryModifier(e);
    if (mod && k < m && wd->GetModifier(k) == mod) {
      ++k;
      continue;
    }
    first = i;
    break;
  }
  // All entries matched but the stack is longer, so the new modifier sits below them, at the
  // list's end.
  if (first < 0 && n < m) first = n;
  Tab<RefAnim*> added;
  if (first < 0) {
    NotifyModStackChanged(added);
    WSModCount = m;
    return;
  }
  // The first recorded change of the stack marks the record as overriding modifiers.
  if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
  // One modifier added. With entries [A, B], live [A, X, B] and object-space count 0, both k and
  // first are 1. X is inserted at 1 with path number stored + 1 + 0 - k = 2, and A above it moves
  // from 2 to 3.
  if (m == stored + 1) {
    Modifier* mod = wd->GetModifier(k);
    InsertWSRefMod(first, mod, 0, REFMOD_STATE_USER, nullptr);
    if (IsRefAnimModifierClass(mod)) added.Append(CreateModifierRefAnims(mod, stored + 1 + OSModCount - k));
    int p = OSModCount + stored;
    for (int i = 0; i < first; ++i)
      if (ShiftModifierRefAnims(WSRefMods[i], p, +1)) --p;
  } else if (m == stored - 1) {
    RefModifier* e = WSRefMods[first];
    if (e->State == REFMOD_STATE_FILE) AppendDeletedMod(e->Name, e->Index);
    const WStr name = e->Name;
    RemoveWSRefMod(first);
    ModPath path(name, OSModCount + stored - k);
    RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
    int p = OSModCount + stored - k + 1;
    for (int i = first - 1; i >= 0; --i)
      if (ShiftModifierRefAnims(WSRefMods[i], p, -1)) ++p;
    // After a deletion the base object may have changed; the node's next whole change records it
    // in HandleModifierMessage.
    BaseObjectPending = 1;
  } else if (m == stored) {
    Modifier* live = wd && k < m ? wd->GetModifier(k) : nullptr;
    // With no live modifier at that place, the list and the stored count are left as they are.
    if (!live) return;
    RefModifier* e = WSRefMods[first];
    if (e->State == REFMOD_STATE_FILE) AppendDeletedMod(e->Name, e->Index);
    e->State = REFMOD_STATE_USER;
    SetWSModReference(first, live);
    ModPath path(e->Name, OSModCount + stored - k);
    RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
  } else {
    // Several changes at once. The records of every entry with a modifier are removed, numbered
    // upward from object-space count + 1 starting at the last entry. Then every entry is removed,
    // file ones recorded as deleted, and the live modifiers are appended as user entries with
    // index 0.
    int p = OSModCount + 1;
    for (int i = n - 1; i >= 0; --i) {
      RefModifier* e = WSRefMods[i];
      if (!e || !e->Modifier) continue;
      ModPath path(e->Name, p++);
      RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
    }
    for (int i = WSRefMods.Count() - 1; i >= 0; --i) {
      RefModifier* e = WSRefMods[i];
      if (e && e->Modifier && e->State == REFMOD_STATE_FILE) AppendDeletedMod(e->Name, e->Index);
      RemoveWSRefMod(i);
    }
    for (int i = 0; i < m; ++i) AppendWSRefMod(wd->GetModifier(i), 0, REFMOD_STATE_USER, nullptr);
  }
  NotifyModStackChanged(added);
  WSModCount = m;
}

// Walks the object-space entries against the chain level by level. A placeholder steps to the next
// level down once the current level is used up, and total grows by each level reached. As with the
// world-space list, one added, removed or replaced modifier is followed; anything else switches
// the record to full-pipeline mode.
void RefNode::MonitorOSModifiers() {
  INode* node = GetNode();
  if (!node) return;
  const int n = OSRefMods.Count();
  const int stored = OSModCount;
  IDerivedObject* d = AsDerivedObject(node->GetObjectRef());
  // matched counts the entries that took a live place, null entries included, and gives the path
  // numbers below. stale marks a placeholder with no level left below it, or is 1 when an unlisted
  // level further down holds modifiers.
  int total = 0, matched = 0, k = 0, first = -1, stale = 0;
  if (d) {
    int m = d->NumModifiers();
    total = m;
    for (int i = 0; i < n; ++i) {
      RefModifier* e = OSRefMods[i];
      if (!e) {
        if (k < m) {
          ++k;
          ++matched;
        }
        continue;
      }
      // A placeholder met before the current level is used up means the level holds more than the
      // list does, so the change is at this place.
      if (e->IsPlaceholder()) {
        if (k < m) {
          first = i;
          break;
        }
        if (IDerivedObject* below = AsDerivedObject(d->GetObjRef())) {
          d = below;
          m = d->NumModifiers();
          total += m;
          k = 0;
        } else {
          stale = i;
        }
        continue;
      }
      if (!e->Modifier) continue;
      if (k >= m) {
        first = i;
        break;
      }
      Modifier* mod = EntryModifier(e);
      if (mod && d->GetModifier(k) == mod) {
        ++k;
        ++matched;
      } else {
        first = i;
        break;
      }
    }
    // Everything matched, the current level has more, and the count grew: the new modifier goes at
    // the list's end.
    if (first < 0 && k < m && total > stored) first = n;
    // Levels below the last one the list reached still add to total. When the count grew and no
    // change was found yet, the first of them with modifiers holds the new one, and a placeholder
    // is needed before it.
    std::vector<IDerivedObject*> below = DerivedChain(d->GetObjRef());
    for (IDerivedObject* level : below) {
      total += level->NumModifiers();
      if (level->NumModifiers() > 0 && first == -1 && total > stored) {
        first = n;
        d = level;
        k = 0;
        stale = 1;
      }
    }
  } else {
    // With no derived object over the base, any entry still holding a modifier marks a change, and
    // total stays 0.
    for (int i = 0; i < n && first < 0; ++i)
      if (OSRefMods[i] && OSRefMods[i]->Modifier) first = i;
  }
  Tab<RefAnim*> added;
  if (first < 0) {
    NotifyModStackChanged(added);
    OSModCount = total;
    return;
  }
  if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
  // The new entry goes in at first, with a placeholder above it when it starts a level the list
  // did not reach. Its records get path number stored - matched + 1, and every entry above it
  // moves up one, world-space ones first.
  if (total == stored + 1 && d) {
    Modifier* mod = d->GetModifier(k);
    InsertOSRefMod(first, mod, 0, REFMOD_STATE_USER, nullptr);
    if (stale) {
      RefModifier* placeholder = RefModifier::CreatePlaceholder();
      OSRefMods.Insert(first, 1, &placeholder);
    }
    if (IsRefAnimModifierClass(mod)) added.Append(CreateModifierRefAnims(mod, stored - matched + 1));
    int p = WSModCount + stored;
    for (RefModifier* e : Tab<RefModifier*>(WSRefMods))
      if (ShiftModifierRefAnims(e, p, +1)) --p;
    for (int i = 0; i < first; ++i)
      if (ShiftModifierRefAnims(OSRefMods[i], p, +1)) --p;
  } else if (total == stored - 1) {
    RefModifier* e = OSRefMods[first];
    if (e && e->State == REFMOD_STATE_FILE) AppendDeletedMod(e->Name, e->Index);
    const WStr name = e ? e->Name : WStr();
    RemoveOSRefMod(first);
    ModPath path(name, stored - matched);
    RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
    int p = stored - matched + 1;
    for (int i = first - 1; i >= 0; --i)
      if (ShiftModifierRefAnims(OSRefMods[i], p, -1)) ++p;
    for (int i = WSRefMods.Count() - 1; i >= 0; --i)
      if (ShiftModifierRefAnims(WSRefMods[i], p, -1)) ++p;
    if (stale && stale < OSRefMods.Count() && OSRefMods[stale] && OSRefMods[stale]->IsPlaceholder())
      RemoveOSRefMod(stale);
    BaseObjectPending = 1;
  } else if (total == stored) {
    // Same count: the entry at first is rebound to the live modifier at k as a user entry, and a
    // replaced file modifier counts as deleted.
    Modifier* live = d && k < d->NumModifiers() ? d->GetModifier(k) : nullptr;
    if (!live) return;
    RefModifier* e = OSRefMods[first];
    if (e->State == REFMOD_STATE_FILE) AppendDeletedMod(e->Name, e->Index);
    e->State = REFMOD_STATE_USER;
    SetOSModReference(first, live);
    ModPath path(e->Name, stored - matched);
    RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
  } else {
    // More than one change: the record tracks the whole object pipeline instead.
    TrackFullObject();
  }
  NotifyModStackChanged(added);
  OSModCount = total;
}

// Checks that the object-space entries still fit the chain. Placeholders with no level to step to
// are removed, empty levels below the list get placeholders, and any other mismatch switches to
// full-pipeline mode. Full-pipeline mode only refreshes its entry, and locked modifiers are not
// checked.
void RefNode::CheckOSStructure() {
  INode* node = GetNode();
  if (!node) return;
  if (IsOverridden(REFNODE_FULL_OS)) {
    MonitorFullObject();
    return;
  }
  if (IsOverridden(REFNODE_MODS_LOCKED)) return;
  IDerivedObject* d = AsDerivedObject(node->GetObjectRef());
  int m = d ? d->NumModifiers() : 0;
  int k = 0;
  bool mismatch = false;
  for (int i = 0; i < OSRefMods.Count() && !mismatch; ++i) {
    RefModifier* e = OSRefMods[i];
    if (!e) {
      if (d && k < m) ++k;
      continue;
    }
    // A placeholder steps down when its level is used up and a level lies below. In the middle of
    // a level it is a mismatch. Otherwise (at a level's top, or with nothing below) it is stale
    // and removed, and i steps back so the next entry is not skipped.
    if (e->IsPlaceholder()) {
      IDerivedObject* below = d ? AsDerivedObject(d->GetObjRef()) : nullptr;
      if (d && k >= m && below) {
        d = below;
        m = d->NumModifiers();
        k = 0;
      } else if (d && k > 0 && k < m) {
        mismatch = true;
      } else {
        if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
        HoldMods();
        RemoveOSRefMod(i--);
      }
      continue;
    }
    if (!e->Modifier) continue;
    if (!d || k >= m || d->GetModifier(k) != e->Modifier) {
      mismatch = true;
      continue;
    }
    ++k;
  }
  // All entries fit. A level not used up is a mismatch; each empty level below gets a placeholder,
  // and the first lower level holding modifiers is a mismatch.
  if (!mismatch && d) {
    if (k < m) {
      mismatch = true;
    } else {
      for (IDerivedObject* level : DerivedChain(d->GetObjRef())) {
        if (level->NumModifiers() > 0) {
          mismatch = true;
          break;
        }
        if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
        HoldMods();
        OSRefMods.Append(RefModifier::CreatePlaceholder());
      }
    }
  }
  if (mismatch) TrackFullObject();
}

// A record made in this load before the record of a node sharing its object
// is rebuilt met only the file's stack: the rebuild then puts the other
// record's edits (the user's modifiers, deletions) on the shared levels, a
// modifier at a time. Checked half-way, the stack matches neither list and
// the record would keep the whole pipeline as the user's, which the next
// reload replaces by the file's; the edits would be lost.
void RefNode::NoteStackRebuiltByOther() {
  INode* node = GetNode();
  if (!node) return;
  std::vector<AnimHandle>& pending = RecordsAwaitingRebuild();
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  // A node is noted once, however often its record meets such a change.
  if (std::find(pending.begin(), pending.end(), handle) == pending.end()) pending.push_back(handle);
}

// Runs for a noted record once the other record's rebuild is done. With no sharing record, the
// object-space entries are checked against the chain. Otherwise the other's edits are taken over,
// this record's copies of the shared modifiers on its own levels are dropped, and the object-space
// count is read from the chain.
void RefNode::FollowSharedStackRebuild() {
  INode* node = GetNode();
  if (!node) return;
  try {
    const int own = AdoptSharedModifierEdits();
    if (own < 0) {
      CheckOSStructure();
      return;
    }
    // own is the number of own levels above the shared ones; at 0 there is no own level that could
    // hold a copy.
    if (own > 0) DropOwnCopiesOfSharedModifiers(own);
    if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
    OSModCount = CountStackModifiers(node->GetObjectRef());
  } catch (const MAXException& e) {
    ReportError(node, WStr(L"Error Monitoring Modifiers in RefNode"), -1, &e);
  } catch (...) {
    ReportError(node, WStr(L"Unknown Error Monitoring Modifiers in RefNode"), -1, nullptr);
  }
}

// ------------------------------------------------------------ full-pipeline mode

void RefNode::TrackFullObject() {
  // Drops the records of every object-space entry, numbered upward from 1 starting at the list's
  // last entry. It then makes records for the base object's subtree under ("BO") and (4), and
  // replaces the list with the single full-pipeline entry.
  if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, TRUE);
  SetOverridden(REFNODE_FULL_OS, TRUE, TRUE);
  int k = 1;
  for (int i = OSRefMods.Count() - 1; i >= 0; --i) {
    RefModifier* e = OSRefMods[i];
    if (!e || !e->Modifier) continue;
    ModPath path(e->Name, k++);
    RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
  }
  if (INode* node = GetNode()) {
    ScopedRefPathNames names(RefPathNames{});
    names.tab.Append(new WStr(StringOr(kBaseObjectString, L"BO")));
    RefPathNumbers numbers;
    numbers.Append(kBaseObjectPathChild);
    CreateRefAnimsForSubTree(GetNodeBaseObject(node), node, names.tab, numbers, TRUE, TRUE);
  }
  MakeFullOSEntry();
}

void RefNode::MakeFullOSEntry() {
  INode* node = GetNode();
  if (!node) return;
  // The list goes on the undo stack. Then every entry is removed, and one entry with the
  // full-pipeline name and state is appended, its slot holding the node's object reference, the
  // whole pipeline.
  HoldMods();
  while (OSRefMods.Count() > 0) RemoveOSRefMod(OSRefMods.Count() - 1);
  auto* entry = new RefModifier;
  entry->Name = REFMOD_FULL_OS_NAME;
  entry->State = REFMOD_STATE_FULL_OS;
  OSRefMods.Append(entry);
  if (Object* objRef = node->GetObjectRef()) SetOSModReference(0, objRef);
  RecollectFullOSRefAnims();
  RebuildSubAnimTree();
}

// In full-pipeline mode all modifiers' records share one path number, the chain's modifier count:
// with 3 modifiers each record is at (2, 3). A modifier of a RefAnim class with no record there
// gets one.
void RefNode::RecollectFullOSRefAnims() {
  INode* node = GetNode();
  if (!node) return;
  OSModCount = CountStackModifiers(node->GetObjectRef());
  Tab<RefAnim*> added;
  RefPathNumbers numbers;
  numbers.Append(kModsPathChild);
  numbers.Append(OSModCount);
  for (IDerivedObject* d : DerivedChain(node->GetObjectRef())) {
    for (int i = 0; i < d->NumModifiers(); ++i) {
      Modifier* mod = d->GetModifier(i);
      if (!mod || !IsRefAnimModifierClass(mod)) continue;
      if (!FindRefAnim(mod, numbers)) added.Append(CreateModifierRefAnims(mod, OSModCount));
    }
  }
  NotifyModStackChanged(added);
}

void RefNode::MonitorFullObject() {
  INode* node = GetNode();
  if (!node) return;
  // If the single entry still holds the node's object reference, only its records are gathered;
  // otherwise the entry is made again for the new pipeline.
  if (OSRefMods.Count() > 0 && OSRefMods[0] && OSRefMods[0]->Modifier == node->GetObjectRef())
    RecollectFullOSRefAnims();
  else
    MakeFullOSEntry();
}

// ------------------------------------------------------------ toggles and renames

void RefNode::AppendDeletedMod(const WStr& name, int index) {
  auto* record = new ModDeleted;
  record->Name = name;
  record->Index = index;
  DeletedMods.Append(record);
}

// Records toggle changes only for file entries of stack modifiers. The three toggle bits are
// compared with the entry's last known ones. One record per name and file index is kept and
// updated, and creating the first one makes the record override modifiers.
void RefNode::RecordModifierToggles(BOOL ws, int index) {
  SparseTab<RefModifier*>& list = ws ? WSRefMods : OSRefMods;
  RefModifier* e = list[index];
  if (!e || e->State == REFMOD_STATE_USER || !IsStackModifier(e->Modifier)) return;
  auto* mod = static_cast<Modifier*>(e->Modifier);
  const DWORD bits = GetModifierToggles(mod);
  if (bits == (e->Toggles & (REFMOD_TOGGLE_ENABLED | REFMOD_TOGGLE_VIEWS | REFMOD_TOGGLE_RENDER))) return;
  // The lists go on the undo stack, so an undone toggle leaves no record.
  HoldMods();
  ModChangedToggles* record = nullptr;
  for (ModChangedToggles* r : ToggledMods)
    if (r && r->Name == e->Name && r->Index == e->Index) {
      record = r;
      break;
    }
  if (!record) {
    if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, FALSE);
    record = new ModChangedToggles;
    record->Name = e->Name;
    record->Index = e->Index;
    ToggledMods.Append(record);
  }
  // Both the record and the entry take the new bits, so the next message is compared against
  // these.
  record->Toggles = static_cast<std::uint8_t>(bits);
  e->Toggles = bits;
}

// A rename of a file entry is recorded once per name and file index; the records at the modifier's
// path are then given the new name.
void RefNode::RecordModifierRename(BOOL ws, int index) {
  SparseTab<RefModifier*>& list = ws ? WSRefMods : OSRefMods;
  RefModifier* e = list[index];
  if (!e || e->State == REFMOD_STATE_USER || !IsStackModifier(e->Modifier)) return;
  const WStr current = GetModifierName(static_cast<Modifier*>(e->Modifier));
  ModChangedName* record = nullptr;
  for (ModChangedName* r : RenamedMods)
    if (r && r->Name == e->Name && r->Index == e->Index) {
      record = r;
      break;
    }
  // Compared with the last recorded name, so a rename back to the file's
  // name is recorded as well.
  const WStr previous = record ? record->NewName : e->Name;
  if (current == previous) return;
  HoldMods();
  if (!record) {
    if (!IsOverridden(REFNODE_OVR_MODIFIERS)) SetOverridden(REFNODE_OVR_MODIFIERS, TRUE, FALSE);
    record = new ModChangedName;
    record->Name = e->Name;
    record->Index = e->Index;
    RenamedMods.Append(record);
  }
  record->NewName = current;
  // above counts the entries with modifiers over this one, all world-space ones included for an
  // object-space entry. With 1 world-space and 3 object-space modifiers, renaming the object-space
  // entry at 1 gives above 2 and path number 4 - 2 = 2.
  int above = 0;
  if (!ws)
    for (RefModifier* w : WSRefMods) above += (w && w->Modifier) ? 1 : 0;
  for (int i = 0; i < index; ++i) above += (list[i] && list[i]->Modifier) ? 1 : 0;
  const int p = OSModCount + WSModCount - above;
  Tab<RefAnim*> records = RefAnims;
  for (RefAnim* r : records) {
    if (!r) continue;
    Tab<int> numbers = r->GetPathByNumber();
    if (numbers.Count() < 2 || numbers[0] != kModsPathChild || numbers[1] != p) continue;
    Tab<WStr*> names = r->GetPath();
    if (names.Count() < 2 || !names[1] || *names[1] != previous) continue;
    Tab<WStr*> renamed;
    // Each matching record's path names are rebuilt with the new name in second place; a null name
    // becomes an empty string.
    for (int i = 0; i < names.Count(); ++i) renamed.Append(new WStr(i == 1 ? current : (names[i] ? *names[i] : WStr())));
    r->SetPath(renamed);
  }
}

bool RefNode::IsRecordedBaseObject(Object* obj) {
  RefSubAnim* tree = GetRecordedTree();
  // A missing tree, a missing base object child or an empty child all count as a match; otherwise
  // the recorded base object is compared with obj.
  if (!tree || tree->Children.Count() <= kBaseObjectPathChild) return true;
  RefSubAnim* entry = tree->Children[kBaseObjectPathChild];
  return !entry || entry->Anim == obj;
}

bool RefNode::KeepsAsUsersBaseObject(Object* obj) {
  RefPathNumbers numbers;
  numbers.Append(kBaseObjectPathChild);
  RefAnim* record = FindRefAnim(obj, numbers);
  // obj counts as the user's base object when its record at path number (4) carries the replaced
  // flag.
  return record && record->TestFlag(REFANIM_REPLACED);
}

// Looks for a record of obj at exactly (4) with the replaced flag that belongs to another record
// of the same owner, whose node's object-space chain passes through stack. standsOnStack walks
// down through generic derived objects and stops at the first object of another kind.
bool RefNode::SharerKeepsAsUsersBaseObject(Object* stack, Object* obj) {
  const auto standsOnStack = [stack](INode* node) {
    for (Object* o = node ? node->GetObjectRef() : nullptr; o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
      if (o == stack) return true;
      auto* derived = dynamic_cast<IDerivedObject*>(o);
      o = derived ? derived->GetObjRef() : nullptr;
    }
    return false;
  };
  return FirstRefAnimOfAnim(obj, [this, &standsOnStack](RefAnim* record) {
    if (!record->TestFlag(REFANIM_REPLACED)) return false;
    const Tab<int>& numbers = record->PathNumbers();
    if (numbers.Count() != 1 || numbers[0] != kBaseObjectPathChild) return false;
    RefNode* sharer = record->GetRefNode();
    return sharer && sharer != this && sharer->GetOwner() == GetOwner() && standsOnStack(sharer->GetNode());
  }) != nullptr;
}

// When the node's base object differs from the one in the recorded tree, the tree entry takes the
// new one and records are made for its subtree. Without a tree or a base object child, nothing
// happens.
void RefNode::RecordBaseObject() {
  INode* node = GetNode();
  RefSubAnim* tree = GetRecordedTree();
  if (!node || !tree || tree->Children.Count() <= kBaseObjectPathChild) return;
  RefSubAnim* entry = tree->Children[kBaseObjectPathChild];
  if (!entry) return;
  Object* base = GetNodeBaseObject(node);
  if (entry->Anim == base) return;
  entry->Anim = base;
  ScopedRefPathNames names(RefPathNames{});
  names.tab.Append(new WStr(StringOr(kBaseObjectString, L"BO")));
  RefPathNumbers numbers;
  numbers.Append(kBaseObjectPathChild);
  CreateRefAnimsForSubTree(base, node, names.tab, numbers, TRUE, TRUE);
}

// Messages from the node itself follow the stack: an object reference change first records a
// pending base object, then monitors the modifiers. Messages from a tracked modifier are toggle
// changes or renames, looked up object-space first. Returns TRUE when the message was handled
// here.
BOOL RefNode::HandleModifierMessage(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  if (hTarget && hTarget == Target) {
    // The whole-node change after a deletion: the base object may be
    // another now. The message goes on to the node's own handling.
    if (message == REFMSG_CHANGE && partID == PART_ALL && BaseObjectPending) {
      BaseObjectPending = 0;
      RecordBaseObject();
      return FALSE;
    }
    if (message != REFMSG_OBREF_CHANGE) return FALSE;
    if (BaseObjectPending) {
      BaseObjectPending = 0;
      RecordBaseObject();
    }
    MonitorModifiers();
    return TRUE;
  }
  // Every REFMSG_CHANGE from a tracked modifier is treated as a possible toggle change;
  // RecordModifierToggles returns early when the bits are unchanged.
  const bool toggles = message == REFMSG_CHANGE;
  const bool rename = message == REFMSG_NODE_NAMECHANGE || message == REFMSG_MODIFIER_NAME_CHANGED;
  if (!hTarget || (!toggles && !rename)) return FALSE;
  for (int i = 0; i < OSRefMods.Count(); ++i) {
    if (!OSRefMods[i] || OSRefMods[i]->Modifier != hTarget) continue;
    // In full-pipeline mode, changes to the single entry's target are accepted without a record.
    if (IsOverridden(REFNODE_FULL_OS)) return TRUE;
    toggles ? RecordModifierToggles(FALSE, i) : RecordModifierRename(FALSE, i);
    return TRUE;
  }
  for (int i = 0; i < WSRefMods.Count(); ++i) {
    if (!WSRefMods[i] || WSRefMods[i]->Modifier != hTarget) continue;
    toggles ? RecordModifierToggles(TRUE, i) : RecordModifierRename(TRUE, i);
    return TRUE;
  }
  return FALSE;
}

// ------------------------------------------------------------ shared pipelines

RefNode* RefNode::FindSharingRefNode(ReferenceTarget* obj, ReferenceTarget* skip, int& depth) {
  // Searches obj's dependents for a node other than this record's whose record overrides
  // modifiers. Generic derived objects other than skip are searched in turn, and a level of class
  // DERIVOB_CLASS_ID adds 1 to depth; mod apps pass skip on. A node holding obj directly gives
  // depth 0; one standing on a single such level over obj gives 1.
  depth = 0;
  if (!obj) return nullptr;
  DependentIterator it(obj);
  for (ReferenceMaker* dep = it.Next(); dep; dep = it.Next()) {
    const SClass_ID sc = dep->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      if (dep == Target) continue;
      RefNode* other = GetRefNodeFromAnim(dep);
      if (other && other != this && other->IsOverridden(REFNODE_OVR_MODIFIERS)) return other;
    } else if (sc == GEN_DERIVOB_CLASS_ID) {
      if (dep == skip) continue;
      int below = 0;
      if (RefNode* other = FindSharingRefNode(static_cast<ReferenceTarget*>(dep), nullptr, below)) {
        depth = below + (dep->ClassID() == DERIVOB_CLASS_ID ? 1 : 0);
        return other;
      }
    } else if (sc == MODAPP_CLASS_ID || sc == WSMODAPP_CLASS_ID) {
      int below = 0;
      if (RefNode* other = FindSharingRefNode(static_cast<ReferenceTarget*>(dep), skip, below)) {
        depth = below;
        return other;
      }
    }
  }
  return nullptr;
}

namespace {

// The record of mine whose Index lies nearest to the other's
// PreviousIndex among those with its name (the first on equal distance).
template <class T, class Mine>
T* NearestByName(Mine& mine, const T* theirs) {
  // Ties keep the earlier record: with own indexes 2 and 6 and a PreviousIndex of 4, the one at 2
  // wins.
  T* best = nullptr;
  for (T* r : mine) {
    if (!r || r->Name != theirs->Name) continue;
    if (!best || std::abs(r->Index - theirs->PreviousIndex) < std::abs(best->Index - theirs->PreviousIndex)) best = r;
  }
  return best;
}

// Mirrors the other record's edits of the shared modifiers (those shared
// answers true for); take copies what an existing record of mine takes over.
template <class T, class Mine, class Shared, class Take>
void MirrorEdits(Mine& mine, const Tab<T*>& theirs, Shared shared, Take take) {
  for (T* r : theirs) {
    // Records with a negative index, which were not placed on a modifier, or outside the shared
    // levels are passed over. A matching own record takes the other's indexes and the shared mark,
    // and the rebuild does not place marked records itself.
    if (!r || r->Index < 0 || !shared(r->Name, r->Index)) continue;
    if (T* own = NearestByName(mine, r)) {
      own->FromSharedNode = 1;
      own->Index = r->Index;
      own->PreviousIndex = r->PreviousIndex;
      take(own, r);
    } else {
      T* copy = r->Copy();
      copy->FromSharedNode = 1;
      mine.Append(copy);
    }
  }
}

// The position after the count-th placeholder (0 for count 0), or -1 when
// the list holds fewer.
int AfterPlaceholders(const Tab<RefModifier*>& list, int count) {
  // For a list a, P, b, P, c and count 2 this returns 4, the place after the second placeholder.
  if (count <= 0) return 0;
  int seen = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] && list[i]->IsPlaceholder() && ++seen == count) return i + 1;
  return -1;
}

}  // namespace

// Finds the highest own object-space level that another overriding record also stands on, and
// returns its level number g. Returns -1 when there is no such record or in full-pipeline mode.
// The own list is given at least g placeholders, the other's deletions, renames and toggles of the
// shared levels are mirrored, and the own entries after the g-th placeholder are replaced by
// copies of the other's entries for those levels.
int RefNode::AdoptSharedModifierEdits() {
  INode* node = GetNode();
  if (!node || IsOverridden(REFNODE_FULL_OS)) return -1;
  std::vector<IDerivedObject*> chain = DerivedChain(node->GetObjectRef());
  // Each level's search skips the level above it, starting with the world-space derived object, so
  // searching upward from a level does not come back to this node through its own stack.
  ReferenceTarget* above = node->GetWSMDerivedObject();
  RefNode* other = nullptr;
  int g = 0, e = 0, sum = 0;
  for (; g < static_cast<int>(chain.size()); ++g) {
    other = FindSharingRefNode(chain[static_cast<size_t>(g)], above, e);
    if (other) {
      // sum counts the shared levels' modifiers. File indexes count from the bottom, so an index
      // below sum lies on those levels: with 3 shared modifiers, indexes 0 to 2.
      for (size_t i = static_cast<size_t>(g); i < chain.size(); ++i) sum += chain[i]->NumModifiers();
      break;
    }
    above = chain[static_cast<size_t>(g)];
  }
  if (!other) return -1;
  // ownEnd is where the shared levels begin in the own list.
  int ownEnd = AfterPlaceholders(OSRefMods, g);
  if (ownEnd < 0) {
    int seen = 0;
    for (RefModifier* r : OSRefMods) seen += (r && r->IsPlaceholder()) ? 1 : 0;
    for (; seen < g; ++seen) OSRefMods.Append(RefModifier::CreatePlaceholder());
    ownEnd = OSRefMods.Count();
  }
  // The other's edits name file positions from the bottom of the stack,
  // the shared levels' first. The live shared levels no longer hold what
  // the other deleted there: counted alone they leave out a deletion of
  // their top modifier, and an edit above it. An edit is of the shared
  // levels as well when this record held that file modifier there before
  // the other's rebuild changed them in this load, or when the other
  // stands on nothing but them in object space: then only its world-space
  // edits are its own, at or above its lowest world-space file modifier
  // left, or at a world-space file modifier of this node's own.
  int otherWorldSpaceFloor = INT_MAX;
  // Stays INT_MAX when the other has no world-space file entry, so that test passes for any index.
  for (const RefModifier* w : other->WSRefMods)
    if (w && w->State == REFMOD_STATE_FILE) otherWorldSpaceFloor = std::min(otherWorldSpaceFloor, w->Index);
  const auto holds = [](const Tab<RefModifier*>& list, int from, const WStr& name, int index) {
    for (int i = from; i < list.Count(); ++i) {
      const RefModifier* m = list[i];
      if (m && m->State == REFMOD_STATE_FILE && m->Index == index && m->Name == name) return true;
    }
    return false;
  };
  const auto shared = [&](const WStr& name, int index) {
    if (index < sum || holds(OSRefMods, ownEnd, name, index)) return true;
    return e == 0 && index < otherWorldSpaceFloor && !holds(WSRefMods, 0, name, index);
  };
  MirrorEdits(DeletedMods, other->DeletedMods.View(), shared, [](ModDeleted*, const ModDeleted*) {});
  MirrorEdits(RenamedMods, other->RenamedMods.View(), shared,
              [](ModChangedName* own, const ModChangedName* r) { own->NewName = r->NewName; });
  MirrorEdits(ToggledMods, other->ToggledMods.View(), shared, [](ModChangedToggles*, const ModChangedToggles*) {});
  // The other's shared part starts after its e-th placeholder. If its list holds fewer, the two
  // lists cannot be lined up, and this record tracks the whole pipeline.
  const int sharedStart = AfterPlaceholders(other->OSRefMods, e);
  if (sharedStart < 0) {
    TrackFullObject();
    return -1;
  }
  while (OSRefMods.Count() > ownEnd) RemoveOSRefMod(OSRefMods.Count() - 1);
  // Copies keep the state, name, index and toggles. The modifier is set through the slot, so each
  // copy takes its own reference to the same modifier. A null entry stays null.
  const Tab<RefModifier*> theirs = other->OSRefMods;
  for (int i = sharedStart; i < theirs.Count(); ++i) {
    const RefModifier* r = theirs[i];
    RefModifier* copy = nullptr;
    if (r) {
      copy = new RefModifier;
      copy->State = r->State;
      copy->Name = r->Name;
      copy->Index = r->Index;
      copy->Toggles = r->Toggles;
    }
    OSRefMods.Append(copy);
    if (r && r->Modifier) SetModifierSlot(OSModRefIndex(OSRefMods.Count() - 1), r->Modifier);
  }
  return g;
}

// The user gave a modifier to a node standing directly on an object that
// this node stands on through levels of its own: the host put a level over
// the object, below this node's own, and this record holds its modifiers
// below a placeholder. The file's stack has no such level, and the records
// are rebuilt one after the other: rebuilt before the other node's record,
// this one put them on its own lowest level, as the level they were on is
// missing. The other's rebuild then put them on a new level over the
// object, which this node stands on as well: they are on its stack twice,
// and the next reload would add them once more. They belong on the shared
// level only, where the user put them. The copies sit at the bottom of the
// own levels, one for each time the shared levels hold the modifier: the
// user may have put the same modifier on this node's own level as well,
// higher up, and that one stays.
void RefNode::DropOwnCopiesOfSharedModifiers(int own) {
  INode* node = GetNode();
  const int ownEnd = AfterPlaceholders(OSRefMods, own);
  if (!node || ownEnd <= 0) return;
  std::vector<Modifier*> shared;
  // The shared part's modifiers, one element per occurrence, so each own copy removed uses up one.
  for (int i = ownEnd; i < OSRefMods.Count(); ++i)
    if (Modifier* mod = EntryModifier(OSRefMods[i])) shared.push_back(mod);
  if (shared.empty()) return;
  const std::vector<IDerivedObject*> chain = DerivedChain(node->GetObjectRef());
  OverrideRunScope run(ModMonitoringEnabled);
  // Own entries are checked from the bottom of the own levels upward. A user entry for a listed
  // modifier is deleted from the lowest own level that holds it, at the lowest place in that
  // level, and its entry is removed.
  for (int i = ownEnd - 1; i >= 0 && !shared.empty(); --i) {
    RefModifier* e = OSRefMods[i];
    Modifier* mod = e && e->State == REFMOD_STATE_USER ? EntryModifier(e) : nullptr;
    const auto copy = std::find(shared.begin(), shared.end(), mod);
    if (!mod || copy == shared.end()) continue;
    shared.erase(copy);
    for (int level = std::min(own, static_cast<int>(chain.size())) - 1; level >= 0; --level) {
      IDerivedObject* d = chain[static_cast<size_t>(level)];
      int at = -1;
      for (int k = d->NumModifiers() - 1; k >= 0 && at < 0; --k)
        if (d->GetModifier(k) == mod) at = k;
      if (at < 0) continue;
      d->DeleteModifier(at);
      RemoveOSRefMod(i);
      break;
    }
  }
}

// ------------------------------------------------------------ the rebuild after a reload

void RefNode::OverrideModifiers() {
  // Rebuilds the node's stack after a reload from the file's stack and the record's edits. Shared
  // edits are adopted, and toggle, rename and deletion records are placed on live modifiers by
  // name and nearest file position. Deleted modifiers leave the stack, then the world-space and
  // object-space entries are rebound.
  INode* node = GetNode();
  if (!node) return;
  // Most nodes have no stack and no modifier entry or edit: the pass below
  // would place nothing and end with both counts at zero. The run's scope
  // is still opened and closed, for what it leaves behind.
  if (HasNoModifierRecords() && !IsOverridden(REFNODE_FULL_OS) && !IsOverridden(REFNODE_MODS_LOCKED) &&
      HasNoStack(node)) {
    { const OverrideRunScope run(ModMonitoringEnabled); }
    WSModCount = 0;
    OSModCount = 0;
    return;
  }
  try {
    OverrideRunScope run(ModMonitoringEnabled);
    // Marks from an earlier adoption are cleared, and an index complemented when its record found
    // no modifier last time is restored: index 3 is stored as -4, and ~(-4) gives 3 back. This
    // function does not complement deletion indexes.
    for (ModDeleted* r : DeletedMods)
      if (r) r->FromSharedNode = 0;
    for (ModChangedName* r : RenamedMods)
      if (r) {
        r->FromSharedNode = 0;
        if (r->Index < 0) r->Index = ~r->Index;
      }
    for (ModChangedToggles* r : ToggledMods)
      if (r) {
        r->FromSharedNode = 0;
        if (r->Index < 0) r->Index = ~r->Index;
      }

    // Step 3: the live stack, table position = stack position.
    const int W = AdoptSharedModifierEdits();
    const bool fullOS = IsOverridden(REFNODE_FULL_OS) != FALSE;
    std::vector<Modifier*> live;
    std::vector<IDerivedObject*> topDown;
    if (IDerivedObject* wd = node->GetWSMDerivedObject()) topDown.push_back(wd);
    std::vector<IDerivedObject*> chain = DerivedChain(node->GetObjectRef());
    topDown.insert(topDown.end(), chain.begin(), chain.end());
    int wsCount = 0;
    for (IDerivedObject* d : topDown) {
      for (int i = 0; i < d->NumModifiers(); ++i) live.push_back(d->GetModifier(i));
      if (d->IsWorldSpaceObject()) wsCount += d->NumModifiers();
    }
    std::reverse(live.begin(), live.end());
    // live is bottom first. names and positions run parallel to it and later lose the deleted
    // places.
    const int b = static_cast<int>(live.size());
    Tab<WStr> names;
    Tab<int> positions;
    for (int i = 0; i < b; ++i) {
      names.Append(live[static_cast<size_t>(i)] ? GetModifierName(live[static_cast<size_t>(i)]) : WStr());
      positions.Append(i);
    }
    // O is the number of object-space modifiers, which is also the first world-space position.
    // floor is the lowest position edits may be placed on: the world-space part alone in
    // full-pipeline mode or when every level is shared, the start of the own levels when some are
    // shared, and 0 otherwise. With an own level of 2 over a shared level of 3 and 1 world-space
    // modifier, O is 5 and floor is 3.
    int O = b - wsCount;
    int floor = 0;
    if (fullOS || W == 0) {
      floor = O;
    } else if (W > 0) {
      floor = O;
      for (int g = 0; g < W && g < static_cast<int>(chain.size()); ++g) floor -= chain[static_cast<size_t>(g)]->NumModifiers();
    }

    // With an empty stack no record can be placed, so every toggle and rename index is
    // complemented to show this.
    if (b == 0) {
      for (ModChangedToggles* r : ToggledMods)
        if (r && r->Index >= 0) r->Index = ~r->Index;
      for (ModChangedName* r : RenamedMods)
        if (r && r->Index >= 0) r->Index = ~r->Index;
    } else {
      std::vector<char> matched;
      // A record goes to the modifier with its name at its own index when that one is free,
      // otherwise to the nearest free one with that name (the lower place on a tie); -1 when there
      // is none. matched is cleared only between lists, so records of one list take each modifier
      // at most once.
      auto match = [&](const WStr& name, int index) {
        int best = -1;
        for (int pos = std::max(floor, 0); pos < b; ++pos) {
          if (matched[static_cast<size_t>(pos)] || names[pos] != name) continue;
          if (pos == index) return pos;
          if (best < 0 || std::abs(pos - index) < std::abs(best - index)) best = pos;
        }
        return best;
      };
      // Places each edit record of one list on its modifier (an unmatched
      // record keeps its index complemented) and applies it there.
      auto placeEach = [&](auto& records, auto apply) {
        matched.assign(static_cast<size_t>(b), 0);
        for (auto* r : records) {
          if (!r || r->FromSharedNode) continue;
          // PreviousIndex keeps the file index the record arrived with, which another record's
          // adoption compares against.
          r->PreviousIndex = r->Index;
          const int pos = match(r->Name, r->Index);
          if (pos < 0) {
            r->Index = ~r->Index;
            continue;
          }
          r->Index = pos;
          apply(*r, live[static_cast<size_t>(pos)]);
          matched[static_cast<size_t>(pos)] = 1;
        }
      };
      placeEach(ToggledMods, [&](ModChangedToggles& r, Modifier* mod) { SetModifierToggles(mod, r.Toggles); });
      placeEach(RenamedMods, [&](ModChangedName& r, Modifier* mod) {
        if (mod) mod->SetName(r.NewName);
      });
      matched.assign(static_cast<size_t>(b), 0);
      std::vector<int> doomed;
      // Deletion records are placed the same way but applied later; doomed collects their places
      // in ascending order.
      for (ModDeleted* r : DeletedMods) {
        if (!r || r->FromSharedNode) continue;
        r->PreviousIndex = r->Index;
        const int pos = match(r->Name, r->Index);
        // An unplaced deletion keeps its index as it is.
        if (pos < 0) continue;
        r->Index = pos;
        matched[static_cast<size_t>(pos)] = 1;
        doomed.insert(std::upper_bound(doomed.begin(), doomed.end(), pos), pos);
      }
      // Step 9.
      for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        names.Delete(*it, 1);
        positions.Delete(*it, 1);
        if (*it < O) --O;
      }
      // A bottom-first place becomes a top-down index q = b - pos - 1, and the level holding it is
      // found by subtracting each level's count. Ascending places give descending q, so a deletion
      // never shifts an index still to come: with b 5 and places 1 and 3, q 3 is deleted first,
      // then q 1.
      for (int pos : doomed) {
        int q = b - pos - 1;
        for (IDerivedObject* d : topDown) {
          if (q < d->NumModifiers()) {
            d->DeleteModifier(q);
            break;
          }
          q -= d->NumModifiers();
        }
      }
    }

    // The entries are rebound with positions and names still parallel to the remaining stack, the
    // world-space ones starting at O.
    RebuildWSEntries(O, names, positions);
    RebuildOSEntries(W, floor, names, positions);
  } catch (const MAXException& e) {
    ReportError(node, WStr(L"Error Overriding Modifiers in RefNode"), -1, &e);
  } catch (...) {
    ReportError(node, WStr(L"Unknown Error Overriding Modifiers in RefNode"), -1, nullptr);
  }
  // The records sharing a level this rebuild changed follow it now that the
  // stack is whole.
  std::vector<AnimHandle> pending;
  // The list is taken before the records are followed, so nodes noted during the following go to a
  // fresh list. This record does not follow itself.
  pending.swap(RecordsAwaitingRebuild());
  for (AnimHandle handle : pending) {
    RefNode* record = GetRefNodeFromAnim(Animatable::GetAnimByHandle(handle));
    if (record && record != this) record->FollowSharedStackRebuild();
  }
}

namespace {

// The number of user entries at the top of the list, up to the first null or non-user entry.
int LeadingUserEntries(const Tab<RefModifier*>& list) {
  int lead = 0;
  while (lead < list.Count() && list[lead] && list[lead]->State == REFMOD_STATE_USER) ++lead;
  return lead;
}

BOOL CarriesLocalData(const ModContext* mc) { return mc && mc->localData ? TRUE : FALSE; }

}  // namespace

// Rebinds the world-space entries from the bottom up. A file entry takes the next live modifier,
// with its name and file position from the tables starting at O. A user entry's modifier goes back
// just above the file modifiers already bound. Entries left with no live modifier are removed,
// leftover file modifiers go in under the leading user entries, and those then return to the top
// in their order.
void RefNode::RebuildWSEntries(int O, const Tab<WStr>& names, const Tab<int>& positions) {
  INode* node = GetNode();
  IDerivedObject* wd = node->GetWSMDerivedObject();
  int r = wd ? wd->NumModifiers() - 1 : -1;
  int p = O;
  const int lead = LeadingUserEntries(WSRefMods);
  for (int i = WSRefMods.Count() - 1; i >= lead; --i) {
    RefModifier* e = WSRefMods[i];
    if (e && e->Modifier && e->State == REFMOD_STATE_USER) {
      Modifier* mod = nullptr;
      ModContext* mc = nullptr;
      // An entry for which GetModifierAndContext fails is removed.
      if (!e->GetModifierAndContext(mod, mc)) {
        RemoveWSRefMod(i);
        continue;
      }
      const BOOL local = CarriesLocalData(mc);
      if (!wd) {
        wd = node->CreateWSMDerivedObject();
        wd->AddModifier(mod, mc, 0);
      } else {
        // r is the top-down index of the next file modifier above the ones already bound, so r + 1
        // puts the user's modifier just below it; when every file modifier is bound, r is -1 and
        // the index is 0, the top.
        wd->AddModifier(mod, mc, std::max(r + 1, 0));
      }
      // A context carrying local data makes the slot point at the modifier itself.
      if (local) SetWSModReference(i, mod);
    } else if (r >= 0) {
      ReplaceWSRefMod(i, wd->GetModifier(r), positions[p], REFMOD_STATE_FILE, &names[p]);
      --r;
      ++p;
    } else {
      RemoveWSRefMod(i);
    }
  }
  // Each leftover live modifier is inserted at lead while walking upward, so the topmost ends up
  // first among them.
  while (r >= 0) {
    InsertWSRefMod(lead, wd->GetModifier(r), positions[p], REFMOD_STATE_FILE, &names[p]);
    --r;
    ++p;
  }
  // The leading user entries are added at index 0 from the lowest up, so the first entry ends at
  // the top.
  for (int i = lead - 1; i >= 0; --i) {
    RefModifier* e = WSRefMods[i];
    Modifier* mod = nullptr;
    ModContext* mc = nullptr;
    if (!e || !e->GetModifierAndContext(mod, mc)) {
      RemoveWSRefMod(i);
      continue;
    }
    const BOOL local = CarriesLocalData(mc);
    if (!wd) wd = node->CreateWSMDerivedObject();
    wd->AddModifier(mod, mc, 0);
    if (local) SetWSModReference(i, mod);
  }
  wd = node->GetWSMDerivedObject();
  WSModCount = wd ? wd->NumModifiers() : 0;
}

IDerivedObject* RefNode::PutDerivedObjectOnBase() {
  INode* node = GetNode();
  Object* base = node->GetObjectRef();
  IDerivedObject* d = CreateDerivedObject(nullptr);
  // Every user of the base object (the node, a world-space derived object,
  // the load's other nodes that share the file's object) now looks at the
  // new stack. A node the load did not merge (the user's, another
  // reference's) that holds the bare object never showed this stack: it
  // keeps the object as it holds it.
  if (base) {
    // The makers other than the new level are collected. A node that is neither this node nor one
    // of the running merge makes the transfer selective.
    std::vector<ReferenceMaker*> holders;
    bool outsideNodeHolds = false;
    DependentIterator it(base);
    while (ReferenceMaker* maker = it.Next()) {
      if (maker == d) continue;
      if (maker != node && maker->SuperClassID() == BASENODE_CLASS_ID &&
          !(Owner && Owner->IsNodeOfRunningMerge(static_cast<INode*>(maker))))
        outsideNodeHolds = true;
      else
        holders.push_back(maker);
    }
    if (!outsideNodeHolds) {
      // With no such node, every reference to the base moves to the new level at once.
      d->TransferReferences(base);
    } else {
      // Otherwise only the transferable slots of the collected makers that hold the base are
      // pointed at the new level, and the other node keeps the bare object.
      for (ReferenceMaker* maker : holders)
        for (int i = 0; i < maker->NumRefs(); ++i)
          if (maker->GetReference(i) == base && maker->CanTransferReference(i)) maker->ReplaceReference(i, d, FALSE);
    }
  }
  // The node is set to the new level unless a transfer already did so.
  if (node->GetObjectRef() != d) node->SetObjectRef(d);
  // The new level takes the base object only after the transfers, so its own reference is not
  // moved onto itself.
  d->ReferenceObject(base);
  return d;
}

// Rebinds the object-space entries from the bottom level up. In full-pipeline mode an entry
// holding an object replaces the node's pipeline; without one the mode ends and the ordinary
// rebuild runs. Locked modifiers leave everything as it is, and when every level is shared only
// the count is taken.
void RefNode::RebuildOSEntries(int W, int floor, const Tab<WStr>& names, const Tab<int>& positions) {
  INode* node = GetNode();
  if (IsOverridden(REFNODE_FULL_OS)) {
    if (OSRefMods.Count() > 0 && OSRefMods[0] && dynamic_cast<Object*>(OSRefMods[0]->Modifier)) {
      // The user's kept pipeline replaces the file's.
      node->SetObjectRef(static_cast<Object*>(OSRefMods[0]->Modifier));
      OSModCount = CountStackModifiers(node->GetObjectRef());
      return;
    }
    SetOverridden(REFNODE_FULL_OS, FALSE, TRUE);
    SetOverridden(REFNODE_MODS_LOCKED, FALSE, TRUE);
  } else if (IsOverridden(REFNODE_MODS_LOCKED)) {
    return;
  }
  if (W == 0) {
    OSModCount = CountStackModifiers(node->GetObjectRef());
    return;
  }
  std::vector<IDerivedObject*> chain = DerivedChain(node->GetObjectRef());
  auto countAt = [&](int level) { return level >= 0 ? chain[static_cast<size_t>(level)]->NumModifiers() : 0; };
  // level is the current chain level, counted from the bottom (-1 with no derived object), and r
  // is the top-down index of the next file modifier in it. When some levels are shared, p starts
  // at floor, past the shared levels' positions.
  int level = static_cast<int>(chain.size()) - 1;
  int r = countAt(level) - 1;
  int p = W > 0 ? floor : 0;
  const int lead = LeadingUserEntries(OSRefMods);
  auto bind = [&](int i) {
    ReplaceOSRefMod(i, chain[static_cast<size_t>(level)]->GetModifier(r), positions[p], REFMOD_STATE_FILE, &names[p]);
    --r;
    ++p;
  };
  for (int i = OSRefMods.Count() - 1; i >= lead; --i) {
    RefModifier* e = OSRefMods[i];
    const bool placeholder = e && e->IsPlaceholder();
    // Entries for the shared levels, which were copied from the other record, are passed over;
    // each placeholder among them moves the level up one.
    if (W > 0 && level >= W) {
      if (placeholder) {
        --level;
        r = countAt(level) - 1;
      }
      continue;
    }
    const bool user = e && e->Modifier && e->State == REFMOD_STATE_USER;
    // A file entry takes the next live modifier. When its level is used up, levels above are
    // climbed, each with a placeholder inserted after the entry, until one has modifiers; if none
    // is left, the entry is removed.
    if (!user && !placeholder) {
      if (r >= 0) {
        bind(i);
        continue;
      }
      bool bound = false;
      while (level > 0 && !bound) {
        --level;
        RefModifier* mark = RefModifier::CreatePlaceholder();
        OSRefMods.Insert(i + 1, 1, &mark);
        r = countAt(level) - 1;
        if (r >= 0) {
          bind(i);
          bound = true;
        }
      }
      if (!bound) RemoveOSRefMod(i);
    } else if (placeholder) {
      // A placeholder steps up when its level is used up and a level lies above; otherwise it is
      // stale and removed.
      if (r < 0 && level > 0) {
        --level;
        r = countAt(level) - 1;
      } else {
        RemoveOSRefMod(i);
      }
    } else {
      Modifier* mod = nullptr;
      ModContext* mc = nullptr;
      if (!e->GetModifierAndContext(mod, mc)) {
        RemoveOSRefMod(i);
        continue;
      }
      const BOOL local = CarriesLocalData(mc);
      // With no derived object at all, one is put on the base object and the user's modifier
      // starts it.
      if (level < 0) {
        chain.insert(chain.begin(), PutDerivedObjectOnBase());
        level = 0;
        r = -1;
        chain[0]->AddModifier(mod, mc, 0);
      } else {
        chain[static_cast<size_t>(level)]->AddModifier(mod, mc, std::max(r + 1, 0));
      }
      if (local) SetOSModReference(i, mod);
    }
  }
  // Leftover file modifiers go in under the leading user entries, level by level upward, with a
  // placeholder wherever the level changes.
  while (level >= 0) {
    while (r >= 0) {
      InsertOSRefMod(lead, chain[static_cast<size_t>(level)]->GetModifier(r), positions[p], REFMOD_STATE_FILE, &names[p]);
      --r;
      ++p;
    }
    if (level != 0) {
      RefModifier* mark = RefModifier::CreatePlaceholder();
      OSRefMods.Insert(lead, 1, &mark);
      r = countAt(level - 1) - 1;
    }
    --level;
  }
  // The leading user entries go on the top level, lowest first so the first ends on top; a new
  // derived object is made when there is none.
  for (int i = lead - 1; i >= 0; --i) {
    RefModifier* e = OSRefMods[i];
    Modifier* mod = nullptr;
    ModContext* mc = nullptr;
    if (!e || !e->GetModifierAndContext(mod, mc)) {
      RemoveOSRefMod(i);
      continue;
    }
    const BOOL local = CarriesLocalData(mc);
    if (chain.empty()) chain.push_back(PutDerivedObjectOnBase());
    chain[0]->AddModifier(mod, mc, 0);
    if (local) SetOSModReference(i, mod);
  }
  OSModCount = CountStackModifiers(node->GetObjectRef());
}

// ------------------------------------------------------------ collect, lock, reset

void RefNode::CollectModifiers() {
  INode* node = GetNode();
  if (!node) return;
  // Wraps the user's entries that carry local data: world-space ones, and object-space ones unless
  // the pipeline is kept whole or the modifiers are locked. Errors are reported, not passed on.
  try {
    WrapLocalData(WSRefMods, node->GetWSMDerivedObject(), true);
    if (!IsOverridden(REFNODE_FULL_OS) && !IsOverridden(REFNODE_MODS_LOCKED))
      if (IDerivedObject* d = AsDerivedObject(node->GetObjectRef())) WrapLocalData(OSRefMods, d, false);
  } catch (const MAXException& e) {
    ReportError(node, WStr(L"Error Collecting Modifiers in RefNode"), -1, &e);
  } catch (...) {
    ReportError(node, WStr(L"Unknown Error Collecting Modifiers in RefNode"), -1, nullptr);
  }
}

// Walks the entries against the live level, stepping down at placeholders for object-space lists,
// and stops when a level runs out. A user entry whose modifier is the live one at that place, and
// of the list's kind, takes that context. When the context carries local data, the slot gets a
// wrapper over an empty base holding the modifier and context, and the entry's own context is
// cleared.
void RefNode::WrapLocalData(SparseTab<RefModifier*>& list, IDerivedObject* d, bool ws) {
  if (!d) return;
  int k = 0;
  for (int i = 0; i < list.Count() && d; ++i) {
    RefModifier* e = list[i];
    if (!e) continue;
    if (!ws && e->IsPlaceholder()) {
      IDerivedObject* below = AsDerivedObject(d->GetObjRef());
      if (below) {
        d = below;
        k = 0;
      }
      continue;
    }
    if (!e->Modifier) continue;
    if (k >= d->NumModifiers()) break;
    const int at = k++;
    Modifier* mod = d->GetModifier(at);
    if (e->State != REFMOD_STATE_USER || e->Modifier != mod) continue;
    if (mod->SuperClassID() != (ws ? WSM_CLASS_ID : OSM_CLASS_ID)) continue;
    ModContext* mc = d->GetModContext(at);
    if (CarriesLocalData(mc)) {
      e->SetModContext(nullptr);
      // Reference messages are off while the wrapper is built and set, and come back on through
      // the local struct's destructor, even on an exception.
      DisableRefMsgs();
      struct Enable {
        ~Enable() { EnableRefMsgs(); }
      } enable;
      IDerivedObject* wrapper = ws ? CreateEmptyWSDerivedObject() : CreateEmptyDerivedObject();
      wrapper->AddModifier(mod, mc, 0);
      ws ? SetWSModReference(i, wrapper) : SetOSModReference(i, wrapper);
    } else {
      e->SetModContext(mc);
    }
  }
}

// Points each entry whose slot holds a derived object with modifiers at that object's first
// modifier, the reverse of WrapLocalData's wrapping. Object-space entries are skipped when locked
// and in full-pipeline mode, where the single entry holds the node's own pipeline.
void RefNode::ReReferenceModifiers() {
  for (int i = 0; i < WSRefMods.Count(); ++i) {
    RefModifier* e = WSRefMods[i];
    IDerivedObject* wrapper = e ? AsDerivedObject(e->Modifier) : nullptr;
    if (wrapper && wrapper->NumModifiers() > 0) SetWSModReference(i, wrapper->GetModifier(0));
  }
  if (IsOverridden(REFNODE_FULL_OS) || IsOverridden(REFNODE_MODS_LOCKED)) return;
  for (int i = 0; i < OSRefMods.Count(); ++i) {
    RefModifier* e = OSRefMods[i];
    IDerivedObject* wrapper = e ? AsDerivedObject(e->Modifier) : nullptr;
    if (wrapper && wrapper->NumModifiers() > 0) SetOSModReference(i, wrapper->GetModifier(0));
  }
}

// Sets the shared-object and locked flags, drops the records of each object-space entry (numbered
// upward from 1 starting at the list's end), and empties the list after putting it on the undo
// stack.
void RefNode::LockModifiers() {
  if (!IsOverridden(REFNODE_OBJ_SHARED)) SetOverridden(REFNODE_OBJ_SHARED, TRUE, TRUE);
  if (!IsOverridden(REFNODE_MODS_LOCKED)) SetOverridden(REFNODE_MODS_LOCKED, TRUE, TRUE);
  int k = 1;
  for (int i = OSRefMods.Count() - 1; i >= 0; --i) {
    RefModifier* e = OSRefMods[i];
    if (!e || !e->Modifier) continue;
    ModPath path(e->Name, k++);
    RemoveRefAnimsUnderPath(path.names.tab, path.numbers, nullptr);
  }
  HoldMods();
  while (OSRefMods.Count() > 0) RemoveOSRefMod(OSRefMods.Count() - 1);
}

// Empties the object-space list and ends full-pipeline mode; no undo record of the lists is made
// here.
void RefNode::ClearFullOSEntry() {
  while (OSRefMods.Count() > 0) RemoveOSRefMod(OSRefMods.Count() - 1);
  SetOverridden(REFNODE_FULL_OS, FALSE, FALSE);
}

// Every entry except placeholders returns to the file state, and the edit records are freed. In
// full-pipeline mode the entry is removed and the mode ends.
void RefNode::ResetModifierRecords() {
  for (RefModifier* e : WSRefMods)
    if (e) e->State = REFMOD_STATE_FILE;
  if (!IsOverridden(REFNODE_FULL_OS)) {
    for (RefModifier* e : OSRefMods)
      if (e && !e->IsPlaceholder()) e->State = REFMOD_STATE_FILE;
  } else {
    ClearFullOSEntry();
  }
  FreeRecordTab(DeletedMods);
  FreeRecordTab(RenamedMods);
  FreeRecordTab(ToggledMods);
}

// ------------------------------------------------------------ copies and texts

void RefNode::CloneModifierRecords(RefNode* clone, RemapDir& remap) {
  // The clone gets a copy of each entry with no target. A user entry with a modifier has the
  // clone's matching slot set to the remapped copy of that modifier, while file entries stay
  // unbound. Edit records and counts are copied as they are.
  auto copyList = [&](const Tab<RefModifier*>& from, SparseTab<RefModifier*>& to, bool ws) {
    for (int i = 0; i < from.Count(); ++i) {
      RefModifier* copy = from[i] ? from[i]->Copy() : nullptr;
      if (copy) copy->Modifier = nullptr;
      to.Append(copy);
      if (copy && from[i]->State == REFMOD_STATE_USER && from[i]->Modifier) {
        // The slot number comes from the clone's list length after the append, which is the new
        // entry's position.
        const int slot = ws ? clone->WSModRefIndex(to.Count() - 1) : clone->OSModRefIndex(to.Count() - 1);
        clone->ReplaceReference(slot, remap.CloneRef(from[i]->Modifier));
      }
    }
  };
  copyList(OSRefMods, clone->OSRefMods, false);
  copyList(WSRefMods, clone->WSRefMods, true);
  CopyRecordTab(DeletedMods, clone->DeletedMods);
  CopyRecordTab(RenamedMods, clone->RenamedMods);
  CopyRecordTab(ToggledMods, clone->ToggledMods);
  clone->WSModCount = WSModCount;
  clone->OSModCount = OSModCount;
}

namespace {

// Prints into a fresh WStr; the format takes one long long.
WStr Number(const MCHAR* format, long long value) {
  WStr s;
  s.printf(format, value);
  return s;
}

// Prints the low 32 bits of the pointer as a decimal number.
WStr Address(const void* p) { return Number(L"%lld", static_cast<long long>(reinterpret_cast<std::uintptr_t>(p) & 0xffffffffu)); }

}  // namespace

// Text of all five lists, one line per entry with its name, index, state and toggles. Null entries
// get a line of their own, and object-space entries add their target's class name.
WStr RefNode::DescribeModifierLists() {
  WStr text(L"\nWSRefMods: ");
  for (RefModifier* e : WSRefMods) {
    if (!e) {
      text += L"\nNull RefMod: ";
      continue;
    }
    text += WStr(L"\nName: ") + e->Name + Number(L", Index: %lld", e->Index) + Number(L", State: %lld", e->State) +
            Number(L", Toggles: %lld", e->Toggles) + L", Modifier: " + Address(e->Modifier);
  }
  text += L"\nOSRefMods: ";
  for (RefModifier* e : OSRefMods) {
    if (!e) {
      text += L"\nNull RefMod: ";
      continue;
    }
    text += WStr(L"\nName: ") + e->Name + Number(L", Index: %lld", e->Index) + Number(L", State: %lld", e->State) +
            Number(L", Toggles: %lld", e->Toggles) + L" - " + Address(e->Modifier);
    if (e->Modifier) {
      WStr cls;
      e->Modifier->GetClassName(cls, true);
      text += WStr(L" (") + cls + L")";
    }
  }
  text += L"\nDeletedMods: ";
  for (ModDeleted* r : DeletedMods)
    text += r ? WStr(L"\nName: ") + r->Name + Number(L", Index: %lld", r->Index) : WStr(L"\nNull DeletedMod: ");
  text += L"\nRenamedMods: ";
  for (ModChangedName* r : RenamedMods)
    text += r ? WStr(L"\nName: ") + r->Name + Number(L", Index: %lld", r->Index) + L", NewName: " + r->NewName
              : WStr(L"\nNull RenamedMod: ");
  text += L"\nToggledMods: ";
  for (ModChangedToggles* r : ToggledMods)
    text += r ? WStr(L"\nName: ") + r->Name + Number(L", Index: %lld", r->Index) + Number(L", Toggles: %lld", r->Toggles)
              : WStr(L"\nNull toggledMod: ");
  return text;
}
