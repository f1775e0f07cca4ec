// The RefAnim tree of a RefBase: the walk over the item's sub-anims in the
// plug-in's path numbering that records the tree and creates one record per
// classified animatable, the operations that add, replace, find and drop
// records under a path, and the passes the engine drives over all records
// (collect, apply, update, reset).
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/ReferenceTransfer.h"

#include "CustAttrib.h"
#include "Hold.h"
#include "RefMessages.h"
#include "core/AnimCasts.h"
#include "core/ClassTests.h"
#include "core/OperationState.h"
#include "core/SharedStrings.h"
#include "core/StringLoader.h"
#include "model/ChangedRefAnims.h"
#include "model/RefBase.h"
#include "model/SpareRefAnims.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimFactory.h"
#include "refanim/RefAnimsOfAnim.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr int kTabItemString = 30;
constexpr size_t kUsualPathDepth = 8;

ReferenceTarget* AsTarget(Animatable* anim) { return AsRefTarget(anim); }

// What an empty item of a record's path stands for (a null entry), made
// once for the file: a function's own static would be checked at every
// comparison.
const WStr kNoPathItem;

}  // namespace

// One item of the path AdoptRefAnims' walk is at: the child it names, and
// its text, built only once something reads it (most levels are passed
// without any record comparing their names).
struct RefPathItem {
  RefPathItem(Animatable* anim, const PathClass& cls, Animatable* parent, int number, int paramIndex)
      : anim(anim), parent(parent), number(number), paramIndex(paramIndex), cls(cls) {}

  const WStr& Text() {
    if (!built) {
      GetPathSub(anim, cls, parent, number, text, paramIndex);
      built = true;
    }
    return text;
  }

  // Whether the item is the recorded one (null: an empty item). A record's
  // items are shared copies that live unchanged as long as the plug-in
  // (core/SharedStrings.h): once one of them is found equal, the records
  // after it that point at the same copy are answered without asking the
  // animatable again, and the text is built only where the first answer
  // was no (as Text() would have been built then).
  bool Matches(const WStr* recorded) {
    const WStr& wanted = recorded ? *recorded : kNoPathItem;
    if (built) return text == wanted;
    if (confirmed) return confirmed == &wanted || *confirmed == wanted;
    if (IsPathSubName(anim, cls, parent, number, paramIndex, wanted)) {
      confirmed = &wanted;
      return true;
    }
    return Text() == wanted;
  }

  Animatable* anim;
  Animatable* parent;
  int number;
  int paramIndex;
  // The class of anim, read once for its level.
  PathClass cls;
  bool built = false;
  // A text known to equal the item, as the item was when first asked.
  const WStr* confirmed = nullptr;
  WStr text;
};

namespace {

// Puts child i of anim on the path and answers it; a level that keeps its
// children's names (custom attribute containers, list controllers) builds
// the name now and keeps a copy in its tree node.
Animatable* PushPathChild(Animatable* anim, const PathClass& cls, PathRule rule, Animatable* parent, int i,
                          int subIndex, bool keepsNames, RefSubAnim* node, std::vector<RefPathItem>& names) {
  names.emplace_back(anim, cls, parent, i, subIndex);
  if (!keepsNames) return GetPathChild(anim, cls, rule, parent, i, subIndex);
  RefPathItem& item = names.back();
  Animatable* child = GetPathSub(anim, cls, parent, i, item.text, subIndex);
  item.built = true;
  node->Names.Append(new WStr(item.text));
  return child;
}

// The path buffers of a repoint walk. A load repoints thousands of records
// one after another: a finished walk leaves its buffers (emptied, with their
// room) for the next, and a walk started while another runs takes buffers
// of its own.
struct RepointBuffers {
  std::vector<RefPathItem> names;
  RefPathNumbers numbers;
};

class RepointPath {
 public:
  RepointPath() {
    std::vector<std::unique_ptr<RepointBuffers>>& pool = Pool();
    if (pool.empty()) {
      buffers_ = std::make_unique<RepointBuffers>();
      buffers_->names.reserve(kUsualPathDepth);
      buffers_->numbers.Resize(static_cast<int>(kUsualPathDepth));
    } else {
      buffers_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~RepointPath() {
    buffers_->names.clear();
    buffers_->numbers.ZeroCount();
    Pool().push_back(std::move(buffers_));
  }
  RepointPath(const RepointPath&) = delete;
  RepointPath& operator=(const RepointPath&) = delete;

  std::vector<RefPathItem>& Names() { return buffers_->names; }
  RefPathNumbers& Numbers() { return buffers_->numbers; }

 private:
  static std::vector<std::unique_ptr<RepointBuffers>>& Pool() {
    static thread_local std::vector<std::unique_ptr<RepointBuffers>> pool;
    return pool;
  }

  std::unique_ptr<RepointBuffers> buffers_;
};

}  // namespace

// The paths FindRefAnim can find during CreateRefAnims(spares), as a
// 64-bit filter: FindRefAnim finds only this record's own entries at the
// path asked for, and the walk's paths differ from each other, so an entry
// the walk itself appends is never looked for again. Every other entry,
// there when the walk began or appended by anything else meanwhile, has
// its path's bit set; a path whose bit is clear is not looked for.
struct RefPathFilter {
  static std::uint64_t BitOf(const RefPathNumbers& numbers) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    constexpr int kBitIndexShift = 58;
    std::uint64_t hash = 0;
    for (int number : numbers) hash = (hash ^ static_cast<std::uint32_t>(number)) * kMix;
    return std::uint64_t{1} << (hash >> kBitIndexShift);
  }
  // Takes in the entries from the first not seen yet, but the walk's own.
  void Catch(const Tab<RefAnim*>& entries, const RefAnim* own = nullptr) {
    for (int j = seen; j < entries.Count(); ++j)
      if (entries[j] && entries[j] != own) bits |= BitOf(entries[j]->PathNumbers());
    seen = entries.Count();
  }
  bool MayHold(const RefPathNumbers& numbers) const { return (bits & BitOf(numbers)) != 0; }

  std::uint64_t bits = 0;
  int seen = 0;
};

// The walk of RefBase::RepointAroundChangedRefAnims: the changed records,
// and the filter of their paths, the only ones FindRefAnim can find
// during CreateRefAnims(spares) from the table the set-aside leaves.
// Made while the table holds the changed records at their places
// (ChangedRefAnims::HeldAtPlaces): the walk tells them by place.
struct ChangedRefAnimsWalk {
  explicit ChangedRefAnimsWalk(const ChangedRefAnims& records) : changed(records) {
    for (int i = 0; i < changed.Count(); ++i)
      filter.bits |= RefPathFilter::BitOf(changed.HeldRecord(i)->PathNumbers());
  }
  const ChangedRefAnims& changed;
  RefPathFilter filter;
  // The entries out of changed this walk took, and how many of the first
  // of them an earlier walk over the same places took already (pointed at
  // their animatables there, they are taken as they are).
  int taken = 0;
  int takenBefore = 0;
};

namespace {

// Moves cursor past the changed records' places: the walk takes the
// others.
void SkipChangedEntries(const Tab<RefAnim*>& entries, const ChangedRefAnimsWalk& walk, int& cursor) {
  while (cursor < entries.Count() && walk.changed.IsPlace(cursor)) ++cursor;
}

}  // namespace

// ------------------------------------------------------------ the walk

void RefBase::CreateRefAnims() {
  BusyScope busy(this);
  ScopedRefPathNames names(RefPathNames{});
  RefPathNumbers numbers;
  RestartRecordedTree([&](Animatable* root, Animatable* child, const WStr& name, int i) {
    RefPathLevel level(names.tab, numbers, name, i);
    WalkLevel(child, root, RecordedTree, names.tab, numbers, -1);
  });
  // The table grew one entry at a time; it keeps its size from now on.
  RefAnims.Shrink();
}

void RefBase::WalkLevel(Animatable* anim, Animatable* parent, RefSubAnim* parentNode, RefPathNames& names,
                        RefPathNumbers& numbers, int subIndex) {
  if (names.Count() > REFPATH_MAX_DEPTH) return;
  if (!anim) {
    parentNode->Children.Append(nullptr);
    return;
  }
  const int kind = subIndex < 0 ? GetRefAnimKind(anim, parent) : 0;
  int count = (kind == 0 || (kind & REFANIM_KIND_F_DESCEND)) ? GetNumPathSubs(anim, parent, subIndex) : 1;
  // The node is made once its number of children is known (they share its
  // block), and joins the tree before its record is made.
  RefSubAnim* node = RefSubAnim::Make(anim, count);
  parentNode->Children.Append(node);

  RefAnim* record = nullptr;
  if (kind & REFANIM_KIND_F_RECORD) {
    record = FindRefAnim(anim, numbers);
    if (!record) {
      record = CreateRefAnim(kind, anim, names, numbers, 0);
      AppendRefAnim(record);
    }
  }
  bool keepsNames = IsCustAttribContainer(anim) || IsListController(anim);
  if (keepsNames) node->Names.Reserve(count);
  for (int i = 0; i < count; ++i) {
    WStr name;
    Animatable* child = GetPathSub(anim, parent, i, name, subIndex);
    if (keepsNames) node->Names.Append(new WStr(name));
    if (i == 0 || !record || record->TracksSubAnim(i - 1)) {
      RefPathLevel level(names, numbers, name, i);
      WalkLevel(child, anim, node, names, numbers, child == anim ? i - 1 : -1);
    } else {
      node->Children.Append(child ? RefSubAnim::Make(child) : nullptr);
    }
  }
}

// ------------------------------------------------------------ taking over records

bool RefBase::AdoptRefAnims(RefBase* from) {
  Animatable* root = GetSubAnimRoot();
  if (!from || from == this || !root || RefAnims.Count() != 0 || !from->RecordedTree || from->Busy ||
      from->RecollectPending || from->HasOverrides())
    return false;
  BusyScope busy(this);
  // The entries move first (this record holds each before the other lets
  // go, so none is freed on the way), then the picture of the old item.
  // Reference messages stay off for the whole move, as for each single
  // change of it.
  const int count = from->RefAnims.Count();
  RefAnims.Resize(count);
  {
    RefMsgsDisabledScope quiet;
    for (int j = 0; j < count; ++j) {
      RefAnim* record = from->RefAnims[j];
      RefAnims.Append(nullptr);
      if (record) {
        ReplaceReference(RefAnims.Count(), record);
        from->ReplaceReference(j + 1, nullptr);
        record->SetOwner(this);
      }
    }
  }
  from->RefAnims.ZeroCount();
  FreeRefSubAnim(RecordedTree);
  RecordedTree = from->RecordedTree;
  from->RecordedTree = nullptr;
  return RepointRefAnims();
}

bool RefBase::RepointRefAnims(bool inPlaceOnly) {
  BusyScope busy(this);
  Animatable* root = GetSubAnimRoot();
  if (RepointInPlace(root, nullptr)) return true;
  if (inPlaceOnly) return false;
  // A tree of another shape may still stand for the same item: the
  // records' own walk then tells.
  if (root && RecordedTree && RewalkRefAnims(root)) return true;
  // The item is not the one recorded: nothing taken over stays, so the
  // records made next are those of a new record.
  ForgetRefAnims();
  return false;
}

bool RefBase::RepointInPlace(Animatable* root, ChangedRefAnimsWalk* changed) {
  bool same = false;
  try {
    if (RefSubAnim* tree = root ? RecordedTree : nullptr) {
      tree->Anim = root;
      const PathClass rootClass = GetPathClass(root);
      const PathRule rootRule = GetPathRule(root, rootClass);
      const int subs = GetNumPathSubs(root, rootClass, nullptr, -1);
      same = tree->Children.Count() == subs && tree->Names.Count() == 0;
      // Paths are a few items deep: room for the usual depth, grown on
      // demand (nothing keeps an item's address across a push).
      RepointPath path;
      std::vector<RefPathItem>& names = path.Names();
      RefPathNumbers& numbers = path.Numbers();
      int cursor = 0;
      for (int i = 0; same && i < subs; ++i) {
        Animatable* child = GetPathChild(root, rootClass, rootRule, nullptr, i, -1);
        // An empty child ends its branch here: the recorded one is empty too.
        if (!child) {
          same = tree->Children[i] == nullptr;
          continue;
        }
        names.emplace_back(root, rootClass, nullptr, i, -1);
        numbers.Append(i);
        same = changed ? RepointLevel<true>(child, root, tree->Children[i], names, numbers, -1, cursor, changed)
                       : RepointLevel<false>(child, root, tree->Children[i], names, numbers, -1, cursor, nullptr);
        names.pop_back();
        numbers.SetCount(numbers.Count() - 1);
      }
      if (changed) SkipChangedEntries(RefAnims, *changed, cursor);
      same = same && cursor == RefAnims.Count();
    }
  } catch (...) {
    // Making the records anew meets the same failure and reports it.
    same = false;
  }
  return same;
}

bool RefBase::RewalkRefAnims(Animatable* root, ChangedRefAnimsWalk* changed) {
  RefSubAnim* tree = nullptr;
  bool same = false;
  try {
    // The root level as RestartRecordedTree makes it (no names kept).
    const PathClass rootClass = GetPathClass(root);
    const PathRule rootRule = GetPathRule(root, rootClass);
    const int subs = GetNumPathSubs(root, rootClass, nullptr, -1);
    tree = RefSubAnim::Make(root, subs);
    RepointPath path;
    std::vector<RefPathItem>& names = path.Names();
    RefPathNumbers& numbers = path.Numbers();
    int cursor = 0;
    same = true;
    for (int i = 0; same && i < subs; ++i) {
      Animatable* child = GetPathChild(root, rootClass, rootRule, nullptr, i, -1);
      names.emplace_back(root, rootClass, nullptr, i, -1);
      numbers.Append(i);
      same = RewalkLevel(child, root, tree, names, numbers, -1, cursor, changed);
      names.pop_back();
      numbers.SetCount(numbers.Count() - 1);
    }
    if (changed) SkipChangedEntries(RefAnims, *changed, cursor);
    same = same && cursor == RefAnims.Count();
  } catch (...) {
    // Making the records anew meets the same failure and reports it.
    same = false;
  }
  if (!same) {
    FreeRefSubAnim(tree);
    return false;
  }
  FreeRefSubAnim(RecordedTree);
  RecordedTree = tree;
  return true;
}

bool RefBase::RewalkLevel(Animatable* anim, Animatable* parent, RefSubAnim* parentNode,
                          std::vector<RefPathItem>& names, RefPathNumbers& numbers, int subIndex, int& cursor,
                          ChangedRefAnimsWalk* changed) {
  // Every step as in WalkLevel, so the tree is the one a new record makes.
  if (static_cast<int>(names.size()) > REFPATH_MAX_DEPTH) return true;
  if (!anim) {
    parentNode->Children.Append(nullptr);
    return true;
  }
  const PathClass cls = GetPathClass(anim);
  const int kind = subIndex < 0 ? GetRefAnimKind(anim, cls, parent) : 0;
  const int count =
      (kind == 0 || (kind & REFANIM_KIND_F_DESCEND)) ? GetNumPathSubs(anim, cls, parent, subIndex) : 1;
  // Child 0 is read without the rule: a level of one child needs none.
  const PathRule rule = count > 1 ? GetPathRule(anim, cls) : PathRule::kAsked;
  RefSubAnim* node = RefSubAnim::Make(anim, count);
  parentNode->Children.Append(node);

  RefAnim* record = nullptr;
  if (kind & REFANIM_KIND_F_RECORD) {
    if (changed) {
      if (!TakeEntryAroundChanged(*changed, cursor, kind, anim, names, numbers, record)) return false;
    } else {
      if (cursor >= RefAnims.Count()) return false;
      record = RepointEntry(cursor++, kind, anim, names, numbers);
    }
  }
  const bool keepsNames = cls.classId == CUSTATTRIB_CONTAINER_CLASS_ID || cls.listController;
  if (keepsNames) node->Names.Reserve(count);
  for (int i = 0; i < count; ++i) {
    Animatable* child = PushPathChild(anim, cls, rule, parent, i, subIndex, keepsNames, node, names);
    if (i == 0 || !record || record->TracksSubAnim(i - 1)) {
      numbers.Append(i);
      const bool same =
          RewalkLevel(child, anim, node, names, numbers, child == anim ? i - 1 : -1, cursor, changed);
      names.pop_back();
      numbers.SetCount(numbers.Count() - 1);
      if (!same) return false;
    } else {
      names.pop_back();
      node->Children.Append(child ? RefSubAnim::Make(child) : nullptr);
    }
  }
  return true;
}

void RefBase::ForgetRefAnims() {
  for (int j = RefAnims.Count() - 1; j >= 0; --j)
    if (RefAnims[j]) ReplaceReferenceQuietly(this, j + 1, nullptr);
  RefAnims.ZeroCount();
  FreeRefSubAnim(RecordedTree);
  RecordedTree = nullptr;
}

template <bool kAroundChanged>
bool RefBase::RepointLevel(Animatable* anim, Animatable* parent, RecordedNode<kAroundChanged> node,
                           std::vector<RefPathItem>& names, RefPathNumbers& numbers, int subIndex, int& cursor,
                           ChangedRefAnimsWalk* changed) {
  // Levels below the bound are left out of the tree (see WalkLevel); the
  // counts of the level above would not tell them apart.
  if (static_cast<int>(names.size()) > REFPATH_MAX_DEPTH) return false;
  if (!anim) return node == nullptr;
  if (!node) {
    if constexpr (kAroundChanged) return RewalkSubTree(anim, parent, node, names, numbers, subIndex, cursor, *changed);
    return false;
  }
  node->Anim = anim;

  const PathClass cls = GetPathClass(anim);
  const int kind = subIndex < 0 ? GetRefAnimKind(anim, cls, parent) : 0;
  const int count =
      (kind == 0 || (kind & REFANIM_KIND_F_DESCEND)) ? GetNumPathSubs(anim, cls, parent, subIndex) : 1;
  // Child 0 is read without the rule: a level of one child needs none.
  const PathRule rule = count > 1 ? GetPathRule(anim, cls) : PathRule::kAsked;
  const bool keepsNames = cls.classId == CUSTATTRIB_CONTAINER_CLASS_ID || cls.listController;
  // The level's shape is checked before its entry is touched: a tree of
  // another shape fails at its first such level without repointing that
  // level's entry, which RewalkRefAnims then meets as it was.
  if (node->Children.Count() != count || node->Names.Count() != (keepsNames ? count : 0)) {
    if constexpr (kAroundChanged) return RewalkSubTree(anim, parent, node, names, numbers, subIndex, cursor, *changed);
    return false;
  }
  RefAnim* record = nullptr;
  if (kind & REFANIM_KIND_F_RECORD) {
    if constexpr (kAroundChanged) {
      if (!TakeEntryAroundChanged(*changed, cursor, kind, anim, names, numbers, record)) return false;
    } else {
      if (cursor >= RefAnims.Count()) return false;
      record = RepointEntry(cursor++, kind, anim, names, numbers);
    }
  }
  // The depth of the children's level: past the bound the walk does not go
  // down to a child, and an empty child there fails as RepointLevel would.
  const bool belowBound = static_cast<int>(names.size()) + 1 > REFPATH_MAX_DEPTH;
  // Whether the walk goes down to child i: the record is asked only about
  // a child that is there (an empty one is passed the same either way
  // unless the level is at the bound).
  auto descendsTo = [&](int i) { return i == 0 || !record || record->TracksSubAnim(i - 1); };
  for (int i = 0; i < count; ++i) {
    RecordedNode<kAroundChanged> below = node->Children[i];
    Animatable* child = nullptr;
    if (keepsNames) {
      // The child's path item is made in its place at the end of the path
      // (nothing is moved into it); it stays only while the walk is below
      // the child.
      names.emplace_back(anim, cls, parent, i, subIndex);
      RefPathItem& item = names.back();
      child = GetPathSub(anim, cls, parent, i, item.text, subIndex);
      item.built = true;
      if (!node->Names[i] || !(*node->Names[i] == item.text)) {
        names.pop_back();
        return false;
      }
    } else {
      child = GetPathChild(anim, cls, rule, parent, i, subIndex);
    }
    // Most children are empty (no controller, no custom attributes): such a
    // child ends its branch, and the recorded one must be empty too.
    if (!child) {
      if (keepsNames) names.pop_back();
      if (belowBound && descendsTo(i)) return false;
      if (below) {
        // A tree recorded again may keep a child the walk leaves empty.
        if constexpr (!kAroundChanged) return false;
        FreeRefSubAnim(below);
        below = nullptr;
      }
      continue;
    }
    if (!descendsTo(i)) {
      if (keepsNames) names.pop_back();
      if (!below || below->Children.Count() != 0 || below->Names.Count() != 0) {
        // A tree recorded again descends where the walk keeps the child
        // alone.
        if constexpr (!kAroundChanged) return false;
        FreeRefSubAnim(below);
        below = RefSubAnim::Make(child);
        continue;
      }
      below->Anim = child;
      continue;
    }
    if (!keepsNames) names.emplace_back(anim, cls, parent, i, subIndex);
    numbers.Append(i);
    const bool same =
        RepointLevel<kAroundChanged>(child, anim, below, names, numbers, child == anim ? i - 1 : -1, cursor, changed);
    names.pop_back();
    numbers.SetCount(numbers.Count() - 1);
    if (!same) return false;
  }
  return true;
}

namespace {

bool SamePathNames(const Tab<WStr*>& recorded, std::vector<RefPathItem>& names) {
  if (recorded.Count() != static_cast<int>(names.size())) return false;
  for (int k = 0; k < recorded.Count(); ++k)
    if (!names[static_cast<size_t>(k)].Matches(recorded[k])) return false;
  return true;
}

}  // namespace

RefAnim* RefBase::RepointEntry(int slot, int kind, Animatable* anim, std::vector<RefPathItem>& names,
                               const RefPathNumbers& numbers, bool numbersMatch) {
  RefAnim* entry = RefAnims[slot];
  if (entry && (entry->FlagBits() & REFANIM_OVERRIDE_FLAGS) == 0 &&
      (numbersMatch || SameRefPath(entry->PathNumbers(), numbers)) && SamePathNames(entry->PathItems(), names)) {
    // A plain record without state is its path and its animatable: it only
    // takes the new animatable, as a new one would.
    if (kind == REFANIM_KIND_PLAIN && typeid(*entry) == typeid(RefAnim)) {
      entry->SetReplaceAlways(0);
      entry->SetOperationStamp(0);
      entry->SetAnim(AsTarget(anim));
      return entry;
    }
    // A record of another kind that holds nothing of the old item any more
    // is made what a new one would be, where its kind knows how.
    // (A record that cannot is replaced below, whatever was set here.)
    // (Nothing a record still holds can tell a new record of its kind from
    // it: what it watched or kept of the old item went with that item.)
    if (entry->GetKind() == kind && entry->HoldsNoReference()) {
      entry->SetReplaceAlways((kind & REFANIM_KIND_F_REPLACE_ALWAYS) ? 1 : 0);
      entry->SetOperationStamp(0);
      if (entry->RepointAsNew(AsTarget(anim), kind)) return entry;
    }
  }
  // Otherwise the record may keep state of the old item: a new record of
  // the kind takes the place.
  RefPathNames copy;
  for (RefPathItem& name : names) copy.Append(new WStr(name.Text()));
  ScopedRefPathNames owned(std::move(copy));
  RefAnim* fresh = CreateRefAnim(kind, anim, owned.tab, numbers, 0);
  ReplaceReferenceQuietly(this, slot + 1, fresh);
  if (!fresh && RefAnims[slot]) ReplaceReferenceQuietly(this, slot + 1, nullptr);
  return RefAnims[slot];
}

// ------------------------------------------------------------ making records

RefAnim* RefBase::CreateRefAnim(int kind, Animatable* anim, const RefPathNames& names, const RefPathNumbers& numbers,
                                int initialFlags) {
  RefAnim* record = CreateRefAnimOfKind(kind);
  if (!record) return nullptr;
  record->SetOwner(this);
  record->SetFlags(initialFlags);
  // The record keeps the shared copy of each name, not a string of its own.
  Tab<WStr*> path;
  path.Resize(names.Count());
  for (WStr* name : names) path.Append(name ? SharedString(*name) : nullptr);
  record->SetPath(path);
  record->SetPathByNumber(numbers, TRUE);
  record->SetReplaceAlways((kind & REFANIM_KIND_F_REPLACE_ALWAYS) ? 1 : 0);
  const MCHAR* failure = nullptr;
  WStr text;
  try {
    record->SetAnim(AsTarget(anim));
  } catch (const MAXException& e) {
    failure = L"Error setting anim while creating RefAnim";
    text = e.GetMessage();
  } catch (...) {
    failure = L"Unknown Error setting anim while creating RefAnim";
  }
  if (failure) {
    WStr message = ComposeRefAnimError(record, WStr(failure), text.isNull() ? nullptr : &text);
    // Nothing references the record yet: it goes with the failure.
    record->MaybeAutoDelete();
    throw MAXException(message, 0);
  }
  if (record->GetKind() != kind) {
    record->MaybeAutoDelete();
    return nullptr;
  }
  return record;
}

RefAnim* RefBase::RecreateRefAnim(RefAnim* record) {
  if (!record) return nullptr;
  Tab<WStr*> path = record->GetPath();
  return CreateRefAnim(record->GetKind(), record->GetAnim(), path, record->GetPathByNumber(), 0);
}

RefAnim* RefBase::CreateClassifiedRefAnim(Animatable* anim, Animatable* node, const RefPathNames& names,
                                          const RefPathNumbers& numbers, int initialFlags) {
  return CreateRefAnim(GetRefAnimKind(anim, node), anim, names, numbers, initialFlags);
}

void RefBase::CreateRefAnimForObject(Animatable* anim, Animatable* node, const RefPathNames& names,
                                     const RefPathNumbers& numbers, BOOL removeFirst) {
  if (removeFirst) RemoveRefAnimsUnderPath(names, numbers, nullptr);
  int kind = GetRefAnimKind(anim, node);
  int recordKind = (kind & REFANIM_KIND_F_OWN_CLASS_REPLACED) ? kind : REFANIM_KIND_PLAIN;
  AppendRefAnim(CreateRefAnim(recordKind, anim, names, numbers, REFANIM_REPLACED));
}

void RefBase::CreateRefAnimsForSubTree(Animatable* anim, Animatable* parent, const RefPathNames& names,
                                       const RefPathNumbers& numbers, BOOL removeFirst, BOOL recordRemoval) {
  // The record of what now stands at the path takes the entry of the one it
  // follows. An entry's undo record acts only while the entry holds what its
  // change left, as the host's undo record of the slot the user changed
  // does: once the user changed the slot again outside the history, the
  // host's undo and redo leave the slot's newer content, and so they leave
  // the entry's newer record, where an empty entry would take the older
  // record back at the redo.
  const int entry = removeFirst ? RemoveRefAnimsUnderPathKeepingEntry(names, numbers, nullptr) : 0;
  // The same depth bound as the walk: a looping sub-anim graph ends here.
  if (names.Count() > REFPATH_MAX_DEPTH) return;
  if (anim) {
    int kind = GetRefAnimKind(anim, parent);
    bool noRecord = kind != 0 && ((!(kind & REFANIM_KIND_F_RECORD) && !(kind & REFANIM_KIND_F_RECORD_REPLACED)) ||
                                  (kind & REFANIM_KIND_F_NO_REPLACED_RECORD));
    if (noRecord) {
      if (!(kind & REFANIM_KIND_F_DESCEND)) return;
      int subIndex = (anim == parent && numbers.Count() > 0) ? numbers[numbers.Count() - 1] - 1 : -1;
      int count = GetNumPathSubs(anim, parent, subIndex);
      for (int i = 0; i < count; ++i) {
        WStr name;
        Animatable* child = GetPathSub(anim, parent, i, name, subIndex);
        ScopedRefPathNames childNames(ExtendRefPath(names, name));
        CreateRefAnimsForSubTree(child, anim, childNames.tab, ExtendRefPath(numbers, i), FALSE, FALSE);
      }
      return;
    }
    int recordKind = (kind == 0 || !(kind & REFANIM_KIND_F_OWN_CLASS_REPLACED)) ? REFANIM_KIND_PLAIN : kind;
    PutRefAnimAt(entry, CreateRefAnim(recordKind, anim, names, numbers, REFANIM_REPLACED));
    return;
  }
  if (!recordRemoval || !parent || numbers.Count() == 0) return;
  int last = numbers[numbers.Count() - 1];
  bool make = false;
  SClass_ID sc = parent->SuperClassID();
  if (sc == PARAMETER_BLOCK_CLASS_ID) {
    make = last > 0;
  } else if (sc == PARAMETER_BLOCK2_CLASS_ID) {
    const MCHAR* tabItem = GetString(kTabItemString);
    WStr* lastName = names.Count() > 0 ? names[names.Count() - 1] : nullptr;
    make = (lastName && *lastName == WStr(tabItem ? tabItem : L"TabItem")) || last > 0;
  } else {
    make = last > 0 && parent->CanDeleteSubAnim(last - 1);
  }
  // A record without animatable remembers that the user removed it.
  if (make) PutRefAnimAt(entry, CreateRefAnim(REFANIM_KIND_PLAIN, nullptr, names, numbers, REFANIM_REPLACED));
}

void RefBase::ReplaceRefAnimsAt(Animatable* anim, const RefPathNames& names, const RefPathNumbers& numbers) {
  if (!anim || !anim->CanCopyAnim()) return;
  RemoveRefAnimsUnderPath(names, numbers, nullptr);
  SClass_ID sc = anim->SuperClassID();
  int kind = (sc == OSM_CLASS_ID || sc == WSM_CLASS_ID) ? REFANIM_KIND_MOD : REFANIM_KIND_PLAIN;
  AppendRefAnim(CreateRefAnim(kind, anim, names, numbers, REFANIM_MODIFIED));
}

RefAnim* RefBase::FindRefAnim(Animatable* anim, const RefPathNumbers& numbers) {
  return FirstRefAnimOfAnim(anim, [this, &numbers](RefAnim* record) {
    return record->GetOwner() == this && SameRefPath(record->PathNumbers(), numbers);
  });
}

void RefBase::RemoveRefAnimsUnderPath(const RefPathNames& names, const RefPathNumbers& numbers, RefAnim* except) {
  RemoveRefAnimsUnderPathKeepingEntry(names, numbers, except);
}

int RefBase::RemoveRefAnimsUnderPathKeepingEntry(const RefPathNames& names, const RefPathNumbers& numbers,
                                                 RefAnim* except) {
  int entry = 0;
  for (int j = RefAnims.Count() - 1; j >= 0; --j) {
    if (j >= RefAnims.Count()) continue;
    RefAnim* record = RefAnims[j];
    if (!record || record == except) continue;
    if (!RefPathStartsWith(record->PathNumbers(), numbers)) continue;
    if (!RefPathStartsWith(record->PathItems(), names)) continue;
    if (SameRefPath(record->PathNumbers(), numbers)) entry = j + 1;
    DeleteReference(j + 1);
  }
  return entry;
}

void RefBase::PutRefAnimAt(int entry, RefAnim* record) {
  if (entry > 0 && entry <= RefAnims.Count() && !RefAnims[entry - 1] && record)
    ReplaceReferenceQuietly(this, entry, record);
  else
    AppendRefAnim(record);
}

namespace {

// Drops every record without an override flag, from the table's end (a
// drop may call out, so the table is read again at each place); afterDrop
// sees each record right after the holder let go of it.
template <class AfterDrop>
void DropRecordsWithoutOverride(ReferenceMaker& holder, Tab<RefAnim*>& records, AfterDrop afterDrop) {
  for (int j = records.Count() - 1; j >= 0; --j) {
    if (j >= records.Count()) continue;
    RefAnim* record = records[j];
    if (record && (record->GetFlags() & REFANIM_OVERRIDE_FLAGS) != 0) continue;
    if (record) {
      holder.DeleteReference(j + 1);
      afterDrop(record);
    }
    if (j < records.Count()) records.Delete(j, 1);
  }
}

}  // namespace

void RefBase::RemoveUnusedRefAnims() {
  DropRecordsWithoutOverride(*this, RefAnims, [](RefAnim*) {});
}

// ------------------------------------------------------------ an update's records without override

void RefBase::SetAsideUnusedRefAnims(SpareRefAnims& spares) {
  // Each spare is locked before the drop below lets go of it.
  spares.Reserve(RefAnims.Count());
  // The spares that still hold references (a record watching a part of the
  // old item that the user's own record keeps alive) are marked as such.
  bool anyHolding = false;
  for (RefAnim* record : RefAnims) {
    const SpareRefAnims::Fit fit = SpareRefAnims::FitOf(record, this);
    if (fit == SpareRefAnims::Fit::kAsIs) {
      spares.Add(record);
    } else if (fit == SpareRefAnims::Fit::kOnceCleared) {
      spares.AddHolding(record);
      anyHolding = true;
    }
  }
  if (!anyHolding) {
    RemoveUnusedRefAnims();
    return;
  }
  // The drop of RemoveUnusedRefAnims; where the drop would free a spare
  // that holds references, the spare lets go of them at that moment, as
  // its deletion would have.
  DropRecordsWithoutOverride(*this, RefAnims, [&spares](RefAnim* record) {
    if (spares.IsHolding(record) && !SpareRefAnims::HasDependents(record)) record->DeleteAllRefsFromMe();
  });
}

bool RefBase::HasOnlySpareRefAnims() {
  if (!RecordedTree) return false;
  // An edited record is the usual reason not to: the flags are read first.
  for (RefAnim* record : RefAnims)
    if (record && (record->GetFlags() & REFANIM_OVERRIDE_FLAGS) != 0) return false;
  for (RefAnim* record : RefAnims)
    if (record && !SpareRefAnims::CanSpare(record)) return false;
  return true;
}

// ------------------------------------------------------------ an update's records around the changed ones

bool RefBase::CollectChangedRefAnims(ChangedRefAnims& changed) {
  if (!RecordedTree || RefAnims.Count() > ChangedRefAnims::kMaxEntries) return false;
  for (int j = 0; j < RefAnims.Count(); ++j) {
    RefAnim* record = RefAnims[j];
    // An empty entry goes with the set-aside's drop.
    if (!record) return false;
    if (record->FlagBits() == 0) {
      const SpareRefAnims::Fit fit = SpareRefAnims::FitOfEntry(record);
      if (fit == SpareRefAnims::Fit::kNo) return false;
      if (fit == SpareRefAnims::Fit::kOnceCleared) changed.NoteHolding(j);
    } else if (!record->OverrideKeepsTable() || !changed.Add(record, j)) {
      return false;
    }
  }
  return changed.Count() > 0;
}

void RefBase::ReleaseUnchangedRefAnims(const ChangedRefAnims& changed) {
  if (!changed.AnyHolding()) return;
  // From the table's end, as the drop goes: a record found holding when
  // the table was looked through (the set-aside's own look) lets go where
  // its drop would free it. A release may call out, so the table is read
  // again at each place.
  for (int j = RefAnims.Count() - 1; j >= 0; --j) {
    if (j >= RefAnims.Count() || !changed.WasHolding(j)) continue;
    RefAnim* record = RefAnims[j];
    if (record && !changed.Contains(record) && SpareRefAnims::HeldByItsTableOnly(record))
      record->DeleteAllRefsFromMe();
  }
}

bool RefBase::RepointAroundChangedRefAnims(const ChangedRefAnims& changed, int entries) {
  BusyScope busy(this);
  // The changed records are where they were: nothing re-applied moved them.
  if (!changed.HeldAtPlaces(RefAnims, entries)) return false;
  ChangedRefAnimsWalk walk(changed);
  Animatable* root = GetSubAnimRoot();
  if (!RepointInPlace(root, &walk)) {
    // A tree recorded again since the last walk (after a structure change
    // or a load) descends where the walk does not: the walk then makes its
    // own tree. It meets the places of the attempt in the same order up to
    // where the attempt stopped, and the entries the attempt took there
    // stay as it left them.
    if (!root || !RecordedTree) return false;
    walk.takenBefore = walk.taken;
    walk.taken = 0;
    if (!RewalkRefAnims(root, &walk)) return false;
  }
  // The set-aside and the walk's appends would be undo records of their
  // own under a hold; the table's new order is not one.
  if (theHold.Holding() || !changed.HeldAtPlaces(RefAnims, entries)) return false;
  PutChangedRefAnimsFirst(changed);
  // The table keeps its size from now on, as after CreateRefAnims.
  RefAnims.Shrink();
  return true;
}

bool RefBase::RewalkSubTree(Animatable* anim, Animatable* parent, RefSubAnim*& node, std::vector<RefPathItem>& names,
                            RefPathNumbers& numbers, int subIndex, int& cursor, ChangedRefAnimsWalk& walk) {
  // The walk's level is made below a holder of one child, then takes the
  // recorded one's place.
  std::unique_ptr<RefSubAnim> holder(RefSubAnim::Make(nullptr, 1));
  if (!RewalkLevel(anim, parent, holder.get(), names, numbers, subIndex, cursor, &walk)) return false;
  RefSubAnim* made = holder->Children.Count() > 0 ? holder->Children[0] : nullptr;
  holder->Children.ZeroCount();
  FreeRefSubAnim(node);
  node = made;
  return true;
}

bool RefBase::TakeEntryAroundChanged(ChangedRefAnimsWalk& walk, int& cursor, int kind, Animatable* anim,
                                     std::vector<RefPathItem>& names, const RefPathNumbers& numbers,
                                     RefAnim*& record) {
  // CreateRefAnims(spares) keeps the record it finds on the animatable at
  // this path; only a changed record can be there.
  if (walk.filter.MayHold(numbers)) {
    if (RefAnim* found = FindRefAnim(anim, numbers)) {
      record = found;
      return walk.changed.Contains(found);
    }
  }
  // Otherwise it takes the first spare of the path. The spares are the
  // other entries in table order, and the walk took each one before the
  // cursor at its own place: the next one must be this place's.
  SkipChangedEntries(RefAnims, walk, cursor);
  if (cursor >= RefAnims.Count()) return false;
  if (walk.taken < walk.takenBefore) {
    record = RefAnims[cursor++];
    ++walk.taken;
    return true;
  }
  RefAnim* entry = RefAnims[cursor];
  if (!entry || !SameRefPath(entry->PathNumbers(), numbers)) return false;
  record = RepointEntry(cursor++, kind, anim, names, numbers, true);
  ++walk.taken;
  return true;
}

void RefBase::PutChangedRefAnimsFirst(const ChangedRefAnims& changed) {
  const int count = RefAnims.Count();
  int taken = 0;
  bool inOrder = true;
  RefAnim* first[ChangedRefAnims::kMaxRecords];
  for (int j = 0; j < count; ++j) {
    if (!changed.IsPlace(j)) continue;
    inOrder = inOrder && j == taken;
    first[taken++] = RefAnims[j];
  }
  if (inOrder) return;
  // The others close up towards the end, from the end (each goes to a
  // place at or after its own), and the changed ones fill the front.
  int to = count;
  for (int j = count - 1; j >= 0; --j)
    if (!changed.IsPlace(j)) RefAnims[--to] = RefAnims[j];
  for (int k = 0; k < taken; ++k) RefAnims[k] = first[k];
}

void RefBase::CreateRefAnims(SpareRefAnims& spares) {
  BusyScope busy(this);
  Animatable* root = GetSubAnimRoot();
  // Without a root the old picture stays (as RestartRecordedTree leaves it).
  if (!root) return;
  RefPathFilter filter;
  filter.Catch(RefAnims);
  FreeRefSubAnim(RecordedTree);
  RecordedTree = nullptr;
  const PathClass rootClass = GetPathClass(root);
  const PathRule rootRule = GetPathRule(root, rootClass);
  const int subs = GetNumPathSubs(root, rootClass, nullptr, -1);
  RecordedTree = RefSubAnim::Make(root, subs);
  RepointPath path;
  std::vector<RefPathItem>& names = path.Names();
  RefPathNumbers& numbers = path.Numbers();
  for (int i = 0; i < subs; ++i) {
    Animatable* child = GetPathChild(root, rootClass, rootRule, nullptr, i, -1);
    names.emplace_back(root, rootClass, nullptr, i, -1);
    numbers.Append(i);
    WalkLevelWithSpares(child, root, RecordedTree, names, numbers, -1, filter, spares);
    names.pop_back();
    numbers.SetCount(numbers.Count() - 1);
  }
  RefAnims.Shrink();
}

void RefBase::WalkLevelWithSpares(Animatable* anim, Animatable* parent, RefSubAnim* parentNode,
                                  std::vector<RefPathItem>& names, RefPathNumbers& numbers, int subIndex,
                                  RefPathFilter& filter, SpareRefAnims& spares) {
  if (static_cast<int>(names.size()) > REFPATH_MAX_DEPTH) return;
  if (!anim) {
    parentNode->Children.Append(nullptr);
    return;
  }
  const PathClass cls = GetPathClass(anim);
  const int kind = subIndex < 0 ? GetRefAnimKind(anim, cls, parent) : 0;
  const int count =
      (kind == 0 || (kind & REFANIM_KIND_F_DESCEND)) ? GetNumPathSubs(anim, cls, parent, subIndex) : 1;
  // Child 0 is read without the rule: a level of one child needs none.
  const PathRule rule = count > 1 ? GetPathRule(anim, cls) : PathRule::kAsked;
  RefSubAnim* node = RefSubAnim::Make(anim, count);
  parentNode->Children.Append(node);

  RefAnim* record = nullptr;
  if (kind & REFANIM_KIND_F_RECORD) {
    filter.Catch(RefAnims);
    if (filter.MayHold(numbers)) record = FindRefAnim(anim, numbers);
    if (!record) {
      record = AppendNewOrSpareRefAnim(kind, anim, names, numbers, spares);
      filter.Catch(RefAnims, record);
    }
  }
  const bool keepsNames = cls.classId == CUSTATTRIB_CONTAINER_CLASS_ID || cls.listController;
  if (keepsNames) node->Names.Reserve(count);
  for (int i = 0; i < count; ++i) {
    Animatable* child = PushPathChild(anim, cls, rule, parent, i, subIndex, keepsNames, node, names);
    const bool descends = i == 0 || !record || record->TracksSubAnim(i - 1);
    if (descends && !child) {
      // An empty child ends its branch as the level below would end it:
      // an empty place in the tree, within the depth bound.
      if (static_cast<int>(names.size()) <= REFPATH_MAX_DEPTH) node->Children.Append(nullptr);
    } else if (descends) {
      numbers.Append(i);
      WalkLevelWithSpares(child, anim, node, names, numbers, child == anim ? i - 1 : -1, filter, spares);
      numbers.SetCount(numbers.Count() - 1);
    } else {
      node->Children.Append(child ? RefSubAnim::Make(child) : nullptr);
    }
    names.pop_back();
  }
}

RefAnim* RefBase::AppendNewOrSpareRefAnim(int kind, Animatable* anim, std::vector<RefPathItem>& names,
                                          const RefPathNumbers& numbers, SpareRefAnims& spares) {
  if (RefAnim* spare = spares.Take(numbers)) {
    AppendRefAnim(spare);
    const int slot = RefAnims.Count() - 1;
    try {
      // The spare takes the new animatable as a new record would, or a new
      // record takes its place. Take matched its path numbers, and taking
      // it into the table leaves them as they were.
      return RepointEntry(slot, kind, anim, names, numbers, true);
    } catch (...) {
      // Making the record anew meets the same failure and reports it as
      // the walk does.
      if (slot < RefAnims.Count()) {
        if (RefAnims[slot]) ReplaceReferenceQuietly(this, slot + 1, nullptr);
        RefAnims.Delete(slot, 1);
      }
    }
  }
  RefPathNames copy;
  for (RefPathItem& name : names) copy.Append(new WStr(name.Text()));
  ScopedRefPathNames owned(std::move(copy));
  RefAnim* record = CreateRefAnim(kind, anim, owned.tab, numbers, 0);
  AppendRefAnim(record);
  return record;
}

// ------------------------------------------------------------ passes

void RefBase::Collect() {
  if (RecollectPending) Recollect();
  int count = RefAnims.Count();
  for (int i = 0; i < count && i < RefAnims.Count(); ++i) {
    RefAnim* record = RefAnims[i];
    if (!record) continue;
    try {
      record->Collect(Target);
    } catch (const MAXException& e) {
      ThrowRefAnimError(record, WStr(L"Error Collecting RefAnim"), &e);
    } catch (...) {
      ThrowRefAnimError(record, WStr(L"Unknown Error Collecting RefAnim"), nullptr);
    }
  }
  if (RecollectPending) Recollect();
}

void RefBase::ApplyOverrides() { ApplyOverridesFrom(0); }

void RefBase::ApplyOverridesFrom(int first, const ChangedRefAnims* changedBefore) {
  BusyScope busy(this);
  Animatable* root = GetSubAnimRoot();
  if (!root) return;
  // The count is read again each step: records appended by an override are
  // overridden in the same pass.
  for (int i = changedBefore ? 0 : first; i < RefAnims.Count(); ++i) {
    RefAnim* record = RefAnims[i];
    if (!record) continue;
    if (i < first && !changedBefore->Contains(record)) continue;
    try {
      record->Override(root);
    } catch (const MAXException& e) {
      ThrowRefAnimError(record, WStr(L"Error Overriding RefAnim"), &e);
    } catch (...) {
      ThrowRefAnimError(record, WStr(L"Unknown Error Overriding RefAnim"), nullptr);
    }
    // An override that changes a modifier stack announces it, and a user's
    // handler may delete the node: the reference to it is cleared then,
    // and the records after have nothing left to walk.
    if (GetSubAnimRoot() != root) return;
  }
}

void RefBase::Update(ReferenceTarget* newTarget) {
  ReplaceReference(0, newTarget, TRUE);
  if (!Target) return;
  RemoveUnusedRefAnims();
  ApplyOverrides();
  StoreProperties();
  CreateRefAnims();
}

namespace {

// Renews or drops one record by its reset action. A record the factory can
// no longer make is dropped rather than left in place half reset.
void ResetOne(RefBase* owner, RefAnim* record, int slot, int serial) {
  int action = record->GetResetAction();
  if (action == 1) {
    owner->DeleteReference(slot);
  } else if (action == 2) {
    record->SetFlags(0);
    RefAnim* fresh = owner->RecreateRefAnim(record);
    if (!fresh) {
      owner->DeleteReference(slot);
      return;
    }
    fresh->SetOperationStamp(serial);
    owner->ReplaceReference(slot, fresh, TRUE);
  }
}

}  // namespace

void RefBase::ResetOverrides(int resetFlags) {
  int serial = GetOperationSerial();
  int count = RefAnims.Count();
  for (int i = 0; i < count && i < RefAnims.Count(); ++i) {
    RefAnim* record = RefAnims[i];
    if (!record || record->GetOperationStamp() == serial) continue;
    if (!IsRefAnimInScope(record, resetFlags)) continue;
    if (ReferenceTarget* anim = record->GetAnim()) {
      Tab<RefAnim*> others;
      GetRefAnimsOfAnim(anim, others);
      for (RefAnim* other : others) {
        if (other == record) continue;
        int action = other->GetResetAction();
        if (action != 1 && action != 2) continue;
        RefBase* otherOwner = other->GetOwner();
        if (!otherOwner) continue;
        int slot = otherOwner->FindRefAnimSlot(other);
        if (slot < 0) continue;
        ResetOne(otherOwner, other, slot, serial);
      }
    }
    if (i < RefAnims.Count() && RefAnims[i] == record) ResetOne(this, record, i + 1, serial);
  }
}

// ------------------------------------------------------------ errors

WStr RefBase::ComposeRefAnimError(RefAnim* record, const WStr& message, const WStr* exceptionText) {
  WStr text = message + L"\n";
  if (record) {
    try {
      text += record->GetDataString();
    } catch (...) {
      text += record->GetTypeName();
    }
  }
  if (exceptionText) text += WStr(L"\n\n") + *exceptionText;
  return text;
}

void RefBase::ThrowRefAnimError(RefAnim* record, const WStr& message, const MAXException* exception) {
  const WStr* text = exception ? &exception->GetMessage() : nullptr;
  throw MAXException(ComposeRefAnimError(record, message, text), 0);
}
