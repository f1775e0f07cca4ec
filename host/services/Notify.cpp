// The notification bus. Registrations are kept per code in registration
// order; a broadcast walks a copy of the code's list and skips entries that
// were removed meanwhile, so handlers may change the registrations freely.
#include "Notify.h"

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
};

struct Registry {
  std::unordered_map<int, std::vector<Registration>> byCode;
  std::unordered_map<Key, std::uint64_t, KeyHash> live;
};

struct State {
  Registry current;
  Registry saved;
  bool haveSaved = false;
  std::uint64_t nextSerial = 1;
};

State& S() {
  static State s;
  return s;
}

bool RemoveKey(Registry& r, const Key& k) {
  auto it = r.live.find(k);
  if (it == r.live.end()) return false;
  std::uint64_t serial = it->second;
  r.live.erase(it);
  auto codeIt = r.byCode.find(k.code);
  if (codeIt != r.byCode.end()) {
    auto& list = codeIt->second;
    for (auto i = list.begin(); i != list.end(); ++i) {
      if (i->serial == serial) {
        list.erase(i);
        break;
      }
    }
    if (list.empty()) r.byCode.erase(codeIt);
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
  r.live.emplace(k, serial);
  r.byCode[code].push_back(Registration{k, serial});
  return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
  return RemoveKey(S().current, Key{proc, param, code}) ? TRUE : FALSE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param) {
  Registry& r = S().current;
  std::vector<Key> keys;
  for (const auto& [key, serial] : r.live) {
    if (key.proc == proc && key.param == param) keys.push_back(key);
  }
  for (const Key& k : keys) RemoveKey(r, k);
  return keys.empty() ? FALSE : TRUE;
}

void BroadcastNotification(int code) { BroadcastNotification(code, nullptr); }

void BroadcastNotification(int code, void* callParam) {
  std::vector<Registration> snapshot;
  {
    Registry& r = S().current;
    auto it = r.byCode.find(code);
    if (it == r.byCode.end()) return;
    snapshot = it->second;
  }
  NotifyInfo info;
  info.intcode = code;
  info.callParam = callParam;
  for (const Registration& reg : snapshot) {
    const Registry& r = S().current;
    auto it = r.live.find(reg.key);
    if (it == r.live.end() || it->second != reg.serial) continue;  // removed meanwhile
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
  return it == r.byCode.end() ? 0 : static_cast<int>(it->second.size());
}

void SaveNotificationState() {
  S().saved = S().current;
  S().haveSaved = true;
}

void RestoreNotificationState() {
  if (S().haveSaved) S().current = S().saved;
}

void ClearNotifications() { S().current = Registry(); }

}  // namespace host
