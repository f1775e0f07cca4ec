// The notification bus. Registrations are kept per code in registration
// order; a broadcast walks a copy of the code's list and skips entries that
// were removed meanwhile, so handlers may change the registrations freely.
// Registering and removing one registration take constant time (a hash
// lookup), however many are registered for the code.
#include "Notify.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Key {
  NOTIFYPROC proc;
  void* param;
  int code;
  bool operator==(const Key& o) const { return proc == o.proc && param == o.param && code == o.code; }
};

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<const void*>()(reinterpret_cast<const void*>(k.proc));
    h = h * 31 + std::hash<void*>()(k.param);
    return h * 31 + std::hash<int>()(k.code);
  }
};

struct Registration {
  Key key;
  std::uint64_t serial;  // unique per registration: a re-registration is a new one
  bool removed = false;
};

// One code's registrations in registration order. A removal only marks its
// entry; the list is compacted once the marked entries are as many as the
// live ones, so removing any number of registrations costs time in
// proportion to their number and the order of the others is kept.
struct CodeList {
  std::vector<Registration> entries;
  std::size_t removed = 0;
  std::size_t Live() const { return entries.size() - removed; }
};

// Where a live registration sits in its code's list.
struct Place {
  std::uint64_t serial;
  std::size_t index;
};

struct Registry {
  std::unordered_map<int, CodeList> byCode;
  std::unordered_map<Key, Place, KeyHash> live;
};

struct State {
  Registry current;
  Registry saved;
  bool haveSaved = false;
  std::uint64_t nextSerial = 1;
  // Moves on with every change of the current registrations: a broadcast
  // whose handlers changed none needs not look each entry up again.
  std::uint64_t changes = 0;
};

State& S() {
  static State s;
  return s;
}

void Compact(Registry& r, CodeList& list) {
  std::vector<Registration> kept;
  kept.reserve(list.Live());
  for (const Registration& reg : list.entries) {
    if (reg.removed) continue;
    r.live[reg.key].index = kept.size();
    kept.push_back(reg);
  }
  list.entries = std::move(kept);
  list.removed = 0;
}

bool RemoveKey(Registry& r, const Key& k) {
  auto it = r.live.find(k);
  if (it == r.live.end()) return false;
  ++S().changes;
  const Place place = it->second;
  r.live.erase(it);
  auto codeIt = r.byCode.find(k.code);
  if (codeIt != r.byCode.end()) {
    CodeList& list = codeIt->second;
    if (place.index < list.entries.size() && list.entries[place.index].serial == place.serial &&
        !list.entries[place.index].removed) {
      list.entries[place.index].removed = true;
      ++list.removed;
    }
    if (list.Live() == 0)
      r.byCode.erase(codeIt);
    else if (list.removed >= list.Live())
      Compact(r, list);
  }
  return true;
}

}  // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
  if (!proc) return FALSE;
  Registry& r = S().current;
  Key k{proc, param, code};
  if (r.live.count(k)) return TRUE;
  std::uint64_t serial = S().nextSerial++;
  ++S().changes;
  CodeList& list = r.byCode[code];
  r.live.emplace(k, Place{serial, list.entries.size()});
  list.entries.push_back(Registration{k, serial});
  return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
  return RemoveKey(S().current, Key{proc, param, code}) ? TRUE : FALSE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param) {
  Registry& r = S().current;
  std::vector<Key> keys;
  for (const auto& [key, place] : r.live) {
    if (key.proc == proc && key.param == param) keys.push_back(key);
  }
  for (const Key& k : keys) RemoveKey(r, k);
  return keys.empty() ? FALSE : TRUE;
}

void BroadcastNotification(int code) { BroadcastNotification(code, nullptr); }

void BroadcastNotification(int code, void* callParam) {
  // The copy of the code's list: a few registrations sit on the stack (a
  // code has few, and the host broadcasts for every node it adds or
  // deletes), a longer list on the heap.
  constexpr std::size_t kInPlace = 8;
  Registration inPlace[kInPlace];
  std::vector<Registration> more;
  const Registration* snapshot = inPlace;
  std::size_t count = 0;
  const std::uint64_t changesAtCopy = S().changes;
  {
    Registry& r = S().current;
    auto it = r.byCode.find(code);
    if (it == r.byCode.end()) return;
    const std::vector<Registration>& entries = it->second.entries;
    count = entries.size();
    if (count <= kInPlace) {
      std::copy(entries.begin(), entries.end(), inPlace);
    } else {
      more = entries;
      snapshot = more.data();
    }
  }
  NotifyInfo info;
  info.intcode = code;
  info.callParam = callParam;
  for (std::size_t i = 0; i < count; ++i) {
    const Registration& reg = snapshot[i];
    if (reg.removed) continue;
    if (S().changes != changesAtCopy) {
      const Registry& r = S().current;
      auto it = r.live.find(reg.key);
      if (it == r.live.end() || it->second.serial != reg.serial) continue;  // removed meanwhile
    }
    reg.key.proc(reg.key.param, &info);
  }
}

namespace host {

bool IsNotificationRegistered(NOTIFYPROC proc, void* param, int code) {
  return S().current.live.count(Key{proc, param, code}) != 0;
}

int NumNotificationHandlers(int code) {
  const Registry& r = S().current;
  auto it = r.byCode.find(code);
  return it == r.byCode.end() ? 0 : static_cast<int>(it->second.Live());
}

void SaveNotificationState() {
  S().saved = S().current;
  S().haveSaved = true;
}

void RestoreNotificationState() {
  if (!S().haveSaved) return;
  S().current = S().saved;
  ++S().changes;
}

void ClearNotifications() {
  S().current = Registry();
  ++S().changes;
}

}  // namespace host
