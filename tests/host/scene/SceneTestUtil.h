// Shared pieces of the scene tests: a plain object to put in nodes, a
// dependent that records the reference messages it hears, and a recorder
// of broadcast notifications.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "Interface.h"
#include "NotifyCodes.h"
#include "Object.h"

namespace scenetest {

// The simplest geometry object: it is its own result.
class TestObject : public GeomObject {
 public:
  Class_ID ClassID() override { return Class_ID(0x7E570001, 0); }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  void InitNodeName(WStr& s) override { s = L"Thing"; }
  RefTargetHandle Clone(RemapDir& remap) override;
};

// A maker that holds one target (weakly, unless told otherwise) and
// records every message it hears.
class MsgRecorder : public ReferenceMaker {
 public:
  explicit MsgRecorder(ReferenceTarget* target, bool real = false) : real_(real) { ReplaceReference(0, target); }
  ~MsgRecorder() override { DeleteAllRefsFromMe(); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return target_; }
  void SetReference(int, RefTargetHandle r) override { target_ = r; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage msg, BOOL) override {
    if (msg != REFMSG_REF_ADDED && msg != REFMSG_REF_DELETED) messages.push_back({msg, part});
    return REF_STOP;
  }
  BOOL IsRealDependency(ReferenceTarget*) override { return real_ ? TRUE : FALSE; }

  ReferenceTarget* target_ = nullptr;
  std::vector<std::pair<RefMessage, PartID>> messages;

 private:
  bool real_;
};

// One broadcast as a handler saw it.
struct Heard {
  int code;
  void* param;
  std::vector<INode*> nodes;  // the node list of the list codes
  std::wstring oldName, newName;  // 153
  INode* node = nullptr;          // 59, 64, 67, 68, 69, 150, 153
  void* other = nullptr;          // 150: the old layer
  int number = 0;                 // 150: layer index; 184/185/188: set index
};

class NotifyRecorder {
 public:
  explicit NotifyRecorder(std::vector<int> codes) : codes_(std::move(codes)) {
    for (int c : codes_) RegisterNotification(&Proc, this, c);
  }
  ~NotifyRecorder() {
    for (int c : codes_) UnRegisterNotification(&Proc, this, c);
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Heard& h : heard) out.push_back(h.code);
    return out;
  }
  std::vector<Heard> heard;

 private:
  static void Proc(void* param, NotifyInfo* info) {
    auto* self = static_cast<NotifyRecorder*>(param);
    Heard h{info->intcode, info->callParam, {}, {}, {}};
    switch (info->intcode) {
      case NOTIFY_NODE_BONE_PROPERTIES_CHANGED:
      case NOTIFY_NODE_USER_PROPERTIES_CHANGED:
      case NOTIFY_NODE_RENDER_PROPERTIES_CHANGED:
      case NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED:
        for (INode* n : *static_cast<INodeTab*>(info->callParam)) h.nodes.push_back(n);
        break;
      case NOTIFY_NODE_NAME_SET: {
        auto* c = static_cast<NodeNameChange*>(info->callParam);
        h.oldName = c->oldName;
        h.newName = c->newName;
        h.node = c->node;
        break;
      }
      case NOTIFY_NODE_LAYER_CHANGED: {
        auto* c = static_cast<NodeLayerChange*>(info->callParam);
        h.node = c->node;
        h.other = c->oldLayer;
        h.number = c->newLayerIndex;
        break;
      }
      case NOTIFY_NAMED_SEL_SET_CREATED:
      case NOTIFY_NAMED_SEL_SET_DELETED:
      case NOTIFY_NAMED_SEL_SET_CHANGED:
        h.number = static_cast<NamedSelSetChange*>(info->callParam)->index;
        h.newName = static_cast<NamedSelSetChange*>(info->callParam)->name;
        break;
      default:
        h.node = static_cast<INode*>(info->callParam);
        break;
    }
    self->heard.push_back(std::move(h));
  }
  std::vector<int> codes_;
};

inline INode* MakeNode(const MCHAR* name) {
  return GetCOREInterface()->CreateObjectNode(new TestObject(), name);
}

}  // namespace scenetest
