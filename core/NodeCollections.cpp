#include "core/NodeCollections.h"

#include "Interface.h"
#include "Object.h"

namespace {

void AppendDescendants(INode* node, INodeTab& out) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (!child || out.Contains(child)) continue;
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

INodeTab CollectHelperNodes() {
  INodeTab helpers;
  for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode())) {
    Object* obj = node->GetObjectRef();
    if (obj && obj->ClassID() == VANTOREL_HELPER_CLASS_ID) helpers.AppendNode(node);
  }
  return helpers;
}

void RemoveDeletedNodes(INodeTab& nodes) {
  for (int i = nodes.Count() - 1; i >= 0; --i) {
    INodeTab scene = CollectDescendantNodes(GetCOREInterface()->GetRootNode());
    if (!scene.Contains(nodes[i])) nodes.Delete(i, 1);
  }
}
