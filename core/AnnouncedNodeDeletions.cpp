#include "core/AnnouncedNodeDeletions.h"

#include <vector>

namespace {

// By handle: a node deleted meanwhile cannot be taken for another one.
std::vector<AnimHandle>& UnderWay() {
  static std::vector<AnimHandle> handles;
  return handles;
}

}  // namespace

void NoteNodeDeletionAnnounced(INode* node) {
  if (node) UnderWay().push_back(Animatable::GetHandleByAnim(node));
}

void NoteNodeDeletionFinished(INode* node) {
  // Every announcement of the node's deletion ends: one begun before a
  // handler deleted the node is skipped by the host, the node being gone.
  if (node) std::erase(UnderWay(), Animatable::GetHandleByAnim(node));
}

BOOL IsNodeDeletionUnderWay(INode* node) {
  const std::vector<AnimHandle>& handles = UnderWay();
  return node && !handles.empty() && handles.back() == Animatable::GetHandleByAnim(node) ? TRUE : FALSE;
}

void ForgetNodeDeletions() { UnderWay().clear(); }
