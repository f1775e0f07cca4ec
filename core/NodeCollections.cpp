#include "core/NodeCollections.h"

#include "DependentIterator.h"
#include "Interface.h"
#include "Object.h"

#include <unordered_set>

namespace {

// The host keeps nodes in a tree (a node has one parent, and linking a node
// under its own descendant is refused), so no node is met twice.
void AppendDescendants(INode* node, INodeTab& out) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (!child) continue;
    out.Append(child);
    AppendDescendants(child, out);
  }
}

}  // namespace

INodeTab CollectDescendantNodes(INode* node) {
  INodeTab out;
  if (node) AppendDescendants(node, out);
  return out;
}

INode* NodeOfObject(Object* object) {
  DependentIterator it(object);
  while (ReferenceMaker* maker = it.Next())
    if (auto* node = dynamic_cast<INode*>(maker); node && node->GetObjectRef() == object) return node;
  return nullptr;
}

INodeTab CollectHelperNodes() {
  INodeTab helpers;
  for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode())) {
    Object* obj = node->GetObjectRef();
    if (obj && obj->ClassID() == VANTOREL_HELPER_CLASS_ID) helpers.AppendNode(node);
  }
  return helpers;
}

void RemoveDeletedNodes(INodeTab& nodes) {
  const INodeTab scene = CollectDescendantNodes(GetCOREInterface()->GetRootNode());
  const std::unordered_set<INode*> inScene(scene.begin(), scene.end());
  INodeTab kept;
  for (INode* node : nodes)
    if (inScene.count(node)) kept.Append(node);
  nodes = kept;
}
