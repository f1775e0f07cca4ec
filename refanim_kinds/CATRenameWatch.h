// A one-shot wait of a CAT rig record for the rename of a node CAT added to
// the rig: CAT names its new nodes after creating them, and the record
// adopts the node under that name. The wait ends at that rename, when the
// node is deleted, at reset, new scene and file open, and with the record
// (which owns its waits), so no handler outlives what it points at.
#pragma once

#include "Notify.h"

class INode;
class RefAnimCAT;

class CATRenameWatch {
 public:
  CATRenameWatch(RefAnimCAT* record, INode* node);
  ~CATRenameWatch();
  CATRenameWatch(const CATRenameWatch&) = delete;
  CATRenameWatch& operator=(const CATRenameWatch&) = delete;

  INode* GetNode() const { return node_; }

 private:
  static void OnRename(void* param, NotifyInfo* info);
  static void OnNodeDeleted(void* param, NotifyInfo* info);
  static void OnSceneGone(void* param, NotifyInfo* info);
  RefAnimCAT* record_;
  INode* node_;
};
