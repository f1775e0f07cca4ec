/*
 * Keeps one shared list of noted node handles, each with the parent handle it had when noted, so
 * that links an undo or redo may not have replayed can be found once it ends. Restores note nodes,
 * a later link forgets them, and TakeLinksNotReplayed hands over the list and empties it.
 */
#include "model/LinksNotReplayed.h"

#include <algorithm>

#include "INode.h"
#include "core/LiveAnim.h"
#include "core/OperationState.h"

namespace {

// A noted node and the parent it had then (0: the scene's root or none).
struct NotedLink {
  AnimHandle node;
  AnimHandle parent;
};

std::vector<NotedLink>& Noted() {
  static std::vector<NotedLink> noted;
  return noted;
}

AnimHandle ParentHandle(INode* node) {
  INode* parent = node->GetParentNode();
  return parent ? Animatable::GetHandleByAnim(parent) : 0;
}

}  // namespace

void NoteLinkNotReplayed(INode* node) {
  if (!IsAnimAlive(node)) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  std::vector<NotedLink>& noted = Noted();
  // A node is noted at most once, so its first note keeps the parent it had then, which later
  // decides movedSilently.
  if (std::none_of(noted.begin(), noted.end(), [&](const NotedLink& l) { return l.node == handle; }))
    noted.push_back({handle, ParentHandle(node)});
}

void ForgetLinkNotReplayed(INode* node) {
  std::vector<NotedLink>& noted = Noted();
  if (noted.empty() || !node) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  noted.erase(std::remove_if(noted.begin(), noted.end(), [&](const NotedLink& l) { return l.node == handle; }),
              noted.end());
}

std::vector<NotedLinkNode> TakeLinksNotReplayed() {
  std::vector<NotedLink> noted;
  // Swapped out first, so the list ends empty even where nodes were freed since; those are dropped
  // below.
  noted.swap(Noted());
  std::vector<NotedLinkNode> taken;
  for (const NotedLink& link : noted) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(link.node));
    // Example: a node noted below parent handle 7 and now below handle 9 counts as moved without a
    // word.
    if (IsAnimAlive(node)) taken.push_back({link.node, ParentHandle(node) != link.parent});
  }
  return taken;
}

LinkReplayRestore::LinkReplayRestore(INode* node)
    : node_(Animatable::GetHandleByAnim(node)), parent_(ParentHandle(node)) {}

// Only where the host's relink is heard as the undo's own: a hold cancelled,
// or an undo within an operation, notes nothing.
void LinkReplayRestore::Restore(int /*isUndo*/) {
  if (!IsUndoOrRedoing() || GetOperationPhase() != VT_PHASE_NONE) return;
  if (auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(node_))) NoteLinkNotReplayed(node);
}

void LinkReplayRestore::Redo() {
  if (!IsUndoOrRedoing() || GetOperationPhase() != VT_PHASE_NONE) return;
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(node_));
  // The host's relink has run by now, so a parent other than the one the link made means that
  // relink did not happen.
  if (node && ParentHandle(node) != parent_) NoteLinkNotReplayed(node);
}
