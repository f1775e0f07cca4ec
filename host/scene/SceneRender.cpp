/*
 * Walks the main scene depth first from the root's children between the pre-render and post-render
 * notifications, collecting the names of renderable, visible nodes, and keeps a copy of the result
 * for LastRenderedNodeNames.
 */
#include "SceneRender.h"

#include "INode.h"
#include "Interface.h"
#include "Notify.h"

namespace host {
namespace {

std::vector<WStr>& LastRender() {
  static std::vector<WStr> names;
  return names;
}

void CollectRendered(INode* node, std::vector<WStr>& out) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (!child) continue;
    // A hidden node is left out, but its children are still visited.
    if (child->Renderable() && !child->IsHidden()) out.push_back(WStr(child->GetName()));
    CollectRendered(child, out);
  }
}

}  // namespace

std::vector<WStr> RenderScene() {
  std::vector<WStr> seen;
  try {
    BroadcastNotification(NOTIFY_PRE_RENDER);
    CollectRendered(GetCOREInterface()->GetRootNode(), seen);
  } catch (...) {
    // The end of a render is announced however the render ends.
    BroadcastNotification(NOTIFY_POST_RENDER);
    throw;
  }
  BroadcastNotification(NOTIFY_POST_RENDER);
  // Stored only after a render succeeds; a throw leaves the previous list in place.
  LastRender() = seen;
  return seen;
}

const std::vector<WStr>& LastRenderedNodeNames() { return LastRender(); }

}  // namespace host
