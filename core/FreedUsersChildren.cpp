#include "core/FreedUsersChildren.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<AnimHandle>& Freed() {
  static std::vector<AnimHandle> freed;
  return freed;
}

}  // namespace

void NoteFreedUsersChild(INode* child) {
  if (!child) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(child);
  std::vector<AnimHandle>& freed = Freed();
  if (std::find(freed.begin(), freed.end(), handle) == freed.end()) freed.push_back(handle);
}

bool TakeFreedUsersChild(INode* child) {
  std::vector<AnimHandle>& freed = Freed();
  if (!child || freed.empty()) return false;
  const auto found = std::find(freed.begin(), freed.end(), Animatable::GetHandleByAnim(child));
  if (found == freed.end()) return false;
  freed.erase(found);
  return true;
}

BOOL IsFreedUsersChild(INode* child) {
  const std::vector<AnimHandle>& freed = Freed();
  return child && !freed.empty() &&
                 std::find(freed.begin(), freed.end(), Animatable::GetHandleByAnim(child)) != freed.end()
             ? TRUE
             : FALSE;
}

void ForgetFreedUsersChildren() { Freed().clear(); }
