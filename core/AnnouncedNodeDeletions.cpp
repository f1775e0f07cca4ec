#include "core/AnnouncedNodeDeletions.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// By handle: a node deleted meanwhile cannot be taken for another one.
std::vector<NodeDeletionUnderWay>& UnderWay() {
  static std::vector<NodeDeletionUnderWay> deletions;
  return deletions;
}

// Matches the deletions listed for the node of this handle.
auto OfHandle(AnimHandle handle) {
  return [handle](const NodeDeletionUnderWay& deletion) { return deletion.handle == handle; };
}

}  // namespace

void NoteNodeDeletionAnnounced(INode* node) {
  if (node) UnderWay().push_back({Animatable::GetHandleByAnim(node), false});
}

void NoteNodeDeletionFinished(INode* node) {
  // Every announcement of the node's deletion ends: one begun before a
  // handler deleted the node is skipped by the host, the node being gone.
  if (!node) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  std::erase_if(UnderWay(), OfHandle(handle));
}

void NoteNodeDeletionAbandoned(INode* node) {
  if (!node) return;
  // Its last announcement is the one abandoned, with whatever was announced
  // inside it and is still listed: the exception leaves all of them.
  std::vector<NodeDeletionUnderWay>& deletions = UnderWay();
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  const auto last = std::find_if(deletions.rbegin(), deletions.rend(), OfHandle(handle));
  if (last != deletions.rend()) deletions.erase(std::prev(last.base()), deletions.end());
}

BOOL IsNodeDeletionUnderWay(INode* node) {
  const std::vector<NodeDeletionUnderWay>& deletions = UnderWay();
  return node && !deletions.empty() && OfHandle(Animatable::GetHandleByAnim(node))(deletions.back()) ? TRUE : FALSE;
}

void NoteNodeDeletionIsUsers(INode* node) {
  if (IsNodeDeletionUnderWay(node)) UnderWay().back().users = true;
}

BOOL IsLinkOfUsersNodeDeletion(INode* node) {
  const std::vector<NodeDeletionUnderWay>& deletions = UnderWay();
  if (!node || deletions.empty() || !deletions.back().users) return FALSE;
  auto* deleted = dynamic_cast<INode*>(Animatable::GetAnimByHandle(deletions.back().handle));
  // The deleted node is still linked while its children move.
  INode* parent = deleted ? deleted->GetParentNode() : nullptr;
  return parent && node != deleted && node->GetParentNode() == parent ? TRUE : FALSE;
}

const std::vector<NodeDeletionUnderWay>& NodeDeletionsUnderWay() { return UnderWay(); }

void ForgetNodeDeletions() { UnderWay().clear(); }

NodeDeletionCallScope::NodeDeletionCallScope()
    : depth_(UnderWay().size()), exceptions_(std::uncaught_exceptions()) {}

NodeDeletionCallScope::~NodeDeletionCallScope() {
  std::vector<NodeDeletionUnderWay>& deletions = UnderWay();
  if (std::uncaught_exceptions() > exceptions_ && deletions.size() > depth_)
    deletions.erase(deletions.begin() + static_cast<std::ptrdiff_t>(depth_), deletions.end());
}
