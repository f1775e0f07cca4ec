// The scene event manager: node events collected while the scene is
// edited and handed to registered callbacks in batches. The host queues an
// event for every node edit; a batch goes out only at a delivery point
// (host::DeliverPendingNodeEvents): the end of each script the user runs
// (host::RunScriptText / RunScriptFile, the executable's scripts; a run
// nested in another waits for the outermost, a plug-in's own
// ExecuteMAXScriptScript is none), and wherever tests call it. Each callback
// gets only events queued after it registered.
//
// A batch per callback: CallbackBegin, then one call per event kind that
// has events (in the order of the methods below), each with the node keys
// in the order they were first queued, each key once; then CallbackEnd.
// SelectionChanged comes whenever a selection command ran, even when it
// left the selection as it was. A callback may unregister itself (and
// delete itself) from inside any of its methods: it gets nothing more.
#pragma once

#include "Animatable.h"
#include "Tab.h"

class INode;

namespace NodeEventNamespace {
// A node key is the node's animatable handle (Animatable::GetAnimByHandle
// finds the node; null once it is gone).
using NodeKey = AnimHandle;
}  // namespace NodeEventNamespace

using NodeKeyTab = Tab<NodeEventNamespace::NodeKey>;

class INodeEventCallback {
 public:
  virtual ~INodeEventCallback() = default;

  // Hierarchy.
  virtual void Added(NodeKeyTab& nodes) {}
  virtual void Deleted(NodeKeyTab& nodes) {}
  virtual void LinkChanged(NodeKeyTab& nodes) {}
  virtual void LayerChanged(NodeKeyTab& nodes) {}
  virtual void GroupChanged(NodeKeyTab& nodes) {}
  // The node's object reference changed.
  virtual void ModelStructured(NodeKeyTab& nodes) {}
  // The node's material changed (only for callbacks registered with
  // material events).
  virtual void MaterialStructured(NodeKeyTab& nodes) {}
  // The node's transform controller changed.
  virtual void ControllerStructured(NodeKeyTab& nodes) {}
  // Properties.
  virtual void NameChanged(NodeKeyTab& nodes) {}
  virtual void WireColorChanged(NodeKeyTab& nodes) {}
  virtual void DisplayPropertiesChanged(NodeKeyTab& nodes) {}
  virtual void RenderPropertiesChanged(NodeKeyTab& nodes) {}
  virtual void UserPropertiesChanged(NodeKeyTab& nodes) {}
  virtual void HideChanged(NodeKeyTab& nodes) {}
  virtual void FreezeChanged(NodeKeyTab& nodes) {}
  virtual void SelectionChanged(NodeKeyTab& nodes) {}

  virtual void CallbackBegin() {}
  virtual void CallbackEnd() {}
};

using CallbackKey = ULONG;

class HOST_API ISceneEventManager {
 public:
  virtual ~ISceneEventManager() = default;
  // Registers cb (not owned); answers its key (never 0). polling and delay
  // are accepted for compatibility: this host always delivers at its
  // delivery points. Without materialEvents the callback gets no
  // MaterialStructured calls.
  virtual CallbackKey RegisterCallback(INodeEventCallback* cb, BOOL polling = FALSE, DWORD delayMilliseconds = 0,
                                       BOOL materialEvents = FALSE) = 0;
  // Unknown keys are ignored; safe from inside the callback being called.
  virtual void UnRegisterCallback(CallbackKey key) = 0;
  virtual INodeEventCallback* GetCallbackByKey(CallbackKey key) = 0;
};

// The host's scene event manager (never null in this host).
HOST_API ISceneEventManager* GetISceneEventManager();

namespace host {

enum class NodeEventKind : int {
  Added,
  Deleted,
  LinkChanged,
  LayerChanged,
  GroupChanged,
  ModelStructured,
  MaterialStructured,
  ControllerStructured,
  NameChanged,
  WireColorChanged,
  DisplayPropertiesChanged,
  RenderPropertiesChanged,
  UserPropertiesChanged,
  HideChanged,
  FreezeChanged,
  SelectionChanged,
  Count
};

// Queues an event for node (null adds no key: the kind still fires, as a
// selection command that left the selection empty does).
HOST_API void QueueNodeEvent(NodeEventKind kind, INode* node);
// Hands every callback its batch. Events queued while a batch is delivered
// wait for the next delivery point.
HOST_API void DeliverPendingNodeEvents();
// Number of callbacks with events waiting (tests).
HOST_API int NumCallbacksWithPendingEvents();
// Drops every queued event (scene reset).
HOST_API void ClearPendingNodeEvents();
// Drops every registration and queued event (test reset).
HOST_API void ResetSceneEventManager();

}  // namespace host
