/*
 * Callbacks are kept in one static vector in registration order. Registering ignores null and
 * duplicates, so each callback runs at most once per redraw, and one unregister call removes it.
 */
#include "RedrawViewsCallback.h"

#include <algorithm>
#include <vector>

#include "Interface.h"

namespace {

std::vector<RedrawViewsCallback*>& Callbacks() {
  static std::vector<RedrawViewsCallback*> callbacks;
  return callbacks;
}

bool IsRegistered(RedrawViewsCallback* cb) {
  const auto& all = Callbacks();
  return std::find(all.begin(), all.end(), cb) != all.end();
}

}  // namespace

void RegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
  if (cb && !IsRegistered(cb)) Callbacks().push_back(cb);
}

void UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
  auto& all = Callbacks();
  all.erase(std::remove(all.begin(), all.end(), cb), all.end());
}

namespace host {

void RunRedrawViewsCallbacks() {
  // The loop runs over a copy so that a proc that registers or unregisters cannot invalidate it. A
  // callback registered during the run waits for the next redraw.
  const std::vector<RedrawViewsCallback*> snapshot = Callbacks();
  for (RedrawViewsCallback* cb : snapshot)
    if (IsRegistered(cb)) cb->proc(GetCOREInterface());
}

int NumRedrawViewsCallbacks() { return static_cast<int>(Callbacks().size()); }

}  // namespace host
