#include "core/AnnouncedNodeDeletions.h"

#include <algorithm>
#include <exception>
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

void NoteNodeDeletionAbandoned(INode* node) {
  if (!node) return;
  // Its last announcement is the one abandoned, with whatever was announced
  // inside it and is still listed: the exception leaves all of them.
  std::vector<AnimHandle>& handles = UnderWay();
  const auto last = std::find(handles.rbegin(), handles.rend(), Animatable::GetHandleByAnim(node));
  if (last != handles.rend()) handles.erase(std::prev(last.base()), handles.end());
}

BOOL IsNodeDeletionUnderWay(INode* node) {
  const std::vector<AnimHandle>& handles = UnderWay();
  return node && !handles.empty() && handles.back() == Animatable::GetHandleByAnim(node) ? TRUE : FALSE;
}

const std::vector<AnimHandle>& NodeDeletionsUnderWay() { return UnderWay(); }

void ForgetNodeDeletions() { UnderWay().clear(); }

NodeDeletionCallScope::NodeDeletionCallScope()
    : depth_(UnderWay().size()), exceptions_(std::uncaught_exceptions()) {}

NodeDeletionCallScope::~NodeDeletionCallScope() {
  std::vector<AnimHandle>& handles = UnderWay();
  if (std::uncaught_exceptions() > exceptions_ && handles.size() > depth_)
    handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(depth_), handles.end());
}
