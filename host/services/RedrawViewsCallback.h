// Redraw-views callbacks: objects whose proc runs at every viewport redraw
// (Interface::RedrawViews, ForceCompleteRedraw) until they unregister. A
// callback may unregister itself (or another) from inside its proc; the
// redraw works on a snapshot and skips callbacks unregistered meanwhile.
// The host never deletes a callback: its owner does, after unregistering.
#pragma once

#include "HostTypes.h"

class Interface;

class HOST_API RedrawViewsCallback {
 public:
  virtual ~RedrawViewsCallback() = default;
  virtual void proc(Interface* ip) = 0;
};

HOST_API void RegisterRedrawViewsCallback(RedrawViewsCallback* cb);
HOST_API void UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb);

namespace host {
// Runs the registered callbacks once (called by the redraw).
HOST_API void RunRedrawViewsCallbacks();
HOST_API int NumRedrawViewsCallbacks();
}  // namespace host
