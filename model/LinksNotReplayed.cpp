#include "model/LinksNotReplayed.h"

#include <algorithm>

#include "INode.h"
#include "core/LiveAnim.h"

namespace {

std::vector<AnimHandle>& Noted() {
  static std::vector<AnimHandle> noted;
  return noted;
}

}  // namespace

void NoteLinkNotReplayed(INode* node) {
  if (!IsAnimAlive(node)) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  std::vector<AnimHandle>& noted = Noted();
  if (std::find(noted.begin(), noted.end(), handle) == noted.end()) noted.push_back(handle);
}

void ForgetLinkNotReplayed(INode* node) {
  std::vector<AnimHandle>& noted = Noted();
  if (noted.empty() || !node) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  noted.erase(std::remove(noted.begin(), noted.end(), handle), noted.end());
}

std::vector<AnimHandle> TakeLinksNotReplayed() {
  std::vector<AnimHandle> taken;
  taken.swap(Noted());
  return taken;
}
