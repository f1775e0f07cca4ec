#include "Animatable.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "CustAttrib.h"
#include "Hold.h"
#include "RefGraph.h"

namespace {

// Every animatable of the process, indexed by handle. Handles count up from
// 1 and are never reused (a freed object leaves an empty entry), so the
// table's order is the creation order and a lookup is one index.
struct AnimRegistry {
  std::vector<Animatable*> byHandle{nullptr};
};

AnimRegistry& Registry() {
  static auto* registry = new AnimRegistry();  // outlives static animatables
  return *registry;
}

}  // namespace

namespace host {
Animatable* LookupAnyAnim(AnimHandle h) {
  const auto& table = Registry().byHandle;
  return h < table.size() ? table[h] : nullptr;
}
AnimHandle AnimatablesCreated() { return Registry().byHandle.size(); }
}  // namespace host

// ---------------------------------------------------------------- property list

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
  auto& table = Registry().byHandle;
  handle_ = table.size();
  table.push_back(this);
}

Animatable::~Animatable() {
  DeleteCustAttribContainer();
  aprops.DeleteAll();
  Registry().byHandle[handle_] = nullptr;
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
  const AnimHandle end = Registry().byHandle.size();
  for (AnimHandle h = 1; h < end; ++h) {
    Animatable* a = GetAnimByHandle(h);
    if (a && !enumProcObject.proc(a)) return false;
  }
  return true;
}

int Animatable::NumAnimatables() {
  int n = 0;
  for (Animatable* a : Registry().byHandle)
    if (a && host::RefGraph::IsAlive(a)) ++n;
  return n;
}
