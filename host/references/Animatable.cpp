#include "Animatable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <unordered_set>
#include <vector>

#include "CustAttrib.h"
#include "Hold.h"
#include "PropertyListStorage.h"
#include "RefGraph.h"

namespace {

// Every animatable of the process, indexed by handle. Handles count up from
// 1 and are never reused (a freed object leaves an empty entry), so the
// table's order is the creation order and a lookup is two indexes. The
// table grows a page at a time: it holds no more than one page it does not
// use, where one array doubled on growth could hold as many entries unused
// as used.
struct AnimRegistry {
  static constexpr AnimHandle kPageBits = 12;
  static constexpr AnimHandle kPageSize = AnimHandle{1} << kPageBits;

  AnimRegistry() { pages.push_back(std::make_unique<Animatable*[]>(kPageSize)); }  // handle 0 stays null

  AnimHandle Size() const { return count; }
  Animatable*& At(AnimHandle h) { return pages[h >> kPageBits][h & (kPageSize - 1)]; }
  AnimHandle Add(Animatable* a) {
    if ((count >> kPageBits) == pages.size()) pages.push_back(std::make_unique<Animatable*[]>(kPageSize));
    At(count) = a;
    return count++;
  }

  std::vector<std::unique_ptr<Animatable*[]>> pages;
  AnimHandle count = 1;
};

AnimRegistry& Registry() {
  static auto* registry = new AnimRegistry();  // outlives static animatables
  return *registry;
}

}  // namespace

namespace host {
Animatable* LookupAnyAnim(AnimHandle h) {
  auto& table = Registry();
  return h < table.Size() ? table.At(h) : nullptr;
}
AnimHandle AnimatablesCreated() { return Registry().Size(); }
}  // namespace host

// ---------------------------------------------------------------- property list

namespace {

size_t PropertyBlockBytes(size_t headBytes, int capacity) {
  return headBytes + sizeof(AnimProperty*) * static_cast<size_t>(capacity);
}

}  // namespace

void AnimPropertyList::ZeroCount() {
  if (!block_) return;
  if (PropertyBlockBytes(sizeof(Block), block_->capacity) <= host::kPropertySlotBytes)
    host::GivePropertySlot(block_);
  else
    std::free(block_);
  block_ = nullptr;
}

void AnimPropertyList::Reserve(int n) {
  if (block_ && block_->capacity >= n) return;
  // Room grows 2, 6, 14, ...: the first block fits a recycled slot, each
  // later one stays just under one of the allocator's size steps.
  int capacity = block_ ? block_->capacity * 2 + 2 : 2;
  if (capacity < n) capacity = n;
  const size_t bytes = PropertyBlockBytes(sizeof(Block), capacity);
  auto* grown = static_cast<Block*>(bytes <= host::kPropertySlotBytes ? host::TakePropertySlot() : std::malloc(bytes));
  if (!grown) throw std::bad_alloc();
  grown->count = 0;
  if (block_) {
    std::memcpy(static_cast<void*>(grown), block_, PropertyBlockBytes(sizeof(Block), block_->count));
    ZeroCount();
  }
  grown->capacity = capacity;
  block_ = grown;
}

int AnimPropertyList::Append(int num, AnimProperty* const* el, int /*allocExtra*/) {
  const int at = Count();
  if (num <= 0 || !el) return at;
  if (num > 1) return Insert(at, num, el);
  // One entry at the end, the usual case: read before the block can move
  // (el may point into this list), nothing to shift.
  AnimProperty* single = *el;
  Reserve(at + 1);
  Items()[at] = single;
  block_->count = at + 1;
  return at;
}

int AnimPropertyList::Insert(int at, int num, AnimProperty* const* el) {
  const int count = Count();
  if (at < 0 || at > count) ThrowTabIndexError();
  if (num <= 0 || !el) return at;
  // el may point into this list: its entries are copied before the block
  // can move (one entry, the usual case, on the stack).
  AnimProperty* single = *el;
  std::vector<AnimProperty*> several;
  if (num > 1) several.assign(el, el + num);
  AnimProperty* const* added = num > 1 ? several.data() : &single;
  Reserve(count + num);
  AnimProperty** items = Items();
  std::memmove(items + at + num, items + at, sizeof(AnimProperty*) * static_cast<size_t>(count - at));
  std::memcpy(items + at, added, sizeof(AnimProperty*) * static_cast<size_t>(num));
  block_->count = count + num;
  return at;
}

int AnimPropertyList::Delete(int start, int num) {
  const int count = Count();
  if (start < 0 || num < 0 || start + num > count) ThrowTabIndexError();
  if (num == 0) return count;
  AnimProperty** items = Items();
  std::memmove(items + start, items + start + num, sizeof(AnimProperty*) * static_cast<size_t>(count - start - num));
  block_->count = count - num;
  if (block_->count == 0) ZeroCount();
  return Count();
}

int AnimPropertyList::FindProperty(DWORD id, int start) const {
  for (int i = std::max(start, 0); i < Count(); ++i) {
    AnimProperty* p = (*this)[i];
    if (p && p->ID() == id) return i;
  }
  return -1;
}

AnimProperty* AnimPropertyList::Get(DWORD id) const {
  int i = FindProperty(id);
  return i < 0 ? nullptr : (*this)[i];
}

int AnimPropertyList::Add(AnimProperty* prop) { return Append(prop); }

BOOL AnimPropertyList::Remove(AnimProperty* prop) {
  bool removed = false;
  for (int i = Count() - 1; i >= 0; --i) {
    if ((*this)[i] != prop) continue;
    Delete(i, 1);
    removed = true;
  }
  if (removed && prop && !prop->DontDelete()) delete prop;
  return removed ? TRUE : FALSE;
}

void AnimPropertyList::DeleteAll() {
  const int count = Count();
  if (count == 0) return;
  // Most lists hold a few properties: their copy and the check for an
  // entry seen before stay on the stack, since every animatable that dies
  // runs this.
  constexpr int kFewProperties = 16;
  if (count <= kFewProperties) {
    AnimProperty* entries[kFewProperties];
    for (int i = 0; i < count; ++i) entries[i] = (*this)[i];
    ZeroCount();
    for (int i = 0; i < count; ++i) {
      AnimProperty* p = entries[i];
      bool seen = false;
      for (int j = 0; j < i && !seen; ++j) seen = entries[j] == p;
      if (p && !seen && !p->DontDelete()) delete p;
    }
    return;
  }
  std::vector<AnimProperty*> entries(begin(), end());
  ZeroCount();
  std::unordered_set<AnimProperty*> seen;
  for (AnimProperty* p : entries)
    if (p && seen.insert(p).second && !p->DontDelete()) delete p;
}

// ---------------------------------------------------------------- animatable

Animatable::Animatable() {
  handle_ = Registry().Add(this);
}

Animatable::~Animatable() {
  DeleteCustAttribContainer();
  aprops.DeleteAll();
  Registry().At(handle_) = nullptr;
}

int Animatable::SetProperty(ULONG id, void* data) {
  auto* prop = static_cast<AnimProperty*>(data);
  int i = aprops.FindProperty(id);
  if (i < 0) {
    aprops.Append(prop);
    return 1;
  }
  AnimProperty* old = aprops[i];
  if (old == prop) return 1;
  aprops[i] = prop;
  if (old && !old->DontDelete() && std::find(aprops.begin(), aprops.end(), old) == aprops.end()) delete old;
  return 1;
}

void* Animatable::GetProperty(ULONG id) { return aprops.Get(id); }

void Animatable::AllocCustAttribContainer() {
  if (!custAttribs_) custAttribs_ = new ICustAttribContainer(this);
}

void Animatable::DeleteCustAttribContainer() {
  ICustAttribContainer* c = custAttribs_;
  if (!c) return;
  custAttribs_ = nullptr;
  c->DetachOwner();
  // The container goes with its owner: no undo entry brings it back.
  theHold.Suspend();
  host::RefGraph::Delete(c);
  theHold.Resume();
}

AnimHandle Animatable::GetHandleByAnim(Animatable* anim) { return anim ? anim->handle_ : 0; }

Animatable* Animatable::GetAnimByHandle(AnimHandle handle) {
  Animatable* a = host::LookupAnyAnim(handle);
  return a && host::RefGraph::IsAlive(a) ? a : nullptr;
}

bool Animatable::EnumerateAllAnimatables(EnumAnimList& enumProcObject) {
  // Objects created during the walk get handles past the end seen here.
  const AnimHandle end = Registry().Size();
  for (AnimHandle h = 1; h < end; ++h) {
    Animatable* a = GetAnimByHandle(h);
    if (a && !enumProcObject.proc(a)) return false;
  }
  return true;
}

int Animatable::NumAnimatables() {
  int n = 0;
  auto& table = Registry();
  for (AnimHandle h = 1; h < table.Size(); ++h)
    if (Animatable* a = table.At(h); a && host::RefGraph::IsAlive(a)) ++n;
  return n;
}
