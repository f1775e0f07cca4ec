// The node-event callback of a CAT rig record: nodes added to or deleted
// from the scene may change the bone structure of the referenced rig,
// which the record refuses.
#pragma once

#include "SceneEvents.h"

class RefAnimCAT;

class CATNodeCallback : public INodeEventCallback {
 public:
  explicit CATNodeCallback(RefAnimCAT* record) : record_(record) {}
  void Added(NodeKeyTab& nodes) override;
  void Deleted(NodeKeyTab& nodes) override;

 private:
  RefAnimCAT* record_;
};
