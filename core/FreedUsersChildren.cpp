/*
 * Keeps the noted nodes in one process-wide list of handles. Each entry records whether a user's
 * callback linked the node and where it stood then. Noting adds a node once, a link fills in its
 * entry the first time only, and taking answers the entry and removes it. Forgetting empties the
 * list between operations.
 */
#include "core/FreedUsersChildren.h"

#include <algorithm>
#include <vector>

namespace {

struct FreedChild {
  AnimHandle handle;
  // Set at the first link a user's callback makes before the record takes
  // the node.
  bool linked;
  Matrix3 standsAt;
};

std::vector<FreedChild>& Freed() {
  static std::vector<FreedChild> freed;
  return freed;
}

std::vector<FreedChild>::iterator Find(INode* child) {
  std::vector<FreedChild>& freed = Freed();
  const AnimHandle handle = Animatable::GetHandleByAnim(child);
  return std::find_if(freed.begin(), freed.end(), [handle](const FreedChild& f) { return f.handle == handle; });
}

}  // namespace

void NoteFreedUsersChild(INode* child) {
  if (!child) return;
  // A node noted twice keeps its first entry.
  if (Find(child) == Freed().end()) Freed().push_back({Animatable::GetHandleByAnim(child), false, Matrix3()});
}

void NoteFreedUsersChildLinked(INode* child) {
  if (!child || Freed().empty()) return;
  const auto found = Find(child);
  if (found == Freed().end() || found->linked) return;
  found->linked = true;
  found->standsAt = child->GetNodeTM(0);
}

bool TakeFreedUsersChild(INode* child, Matrix3* standsAt, bool* linked) {
  std::vector<FreedChild>& freed = Freed();
  if (!child || freed.empty()) return false;
  const auto found = Find(child);
  if (found == freed.end()) return false;
  // For a node no callback linked, its time-0 transform as it is now stands in for where it stood.
  if (standsAt) *standsAt = found->linked ? found->standsAt : child->GetNodeTM(0);
  if (linked) *linked = found->linked;
  freed.erase(found);
  return true;
}

BOOL IsFreedUsersChild(INode* child) {
  return child && !Freed().empty() && Find(child) != Freed().end() ? TRUE : FALSE;
}

void ForgetFreedUsersChildren() { Freed().clear(); }
