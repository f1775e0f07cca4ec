// The asset tools' walk over the scene (AssetEnum.h).
#include <unordered_set>
#include <vector>

#include "AssetEnum.h"
#include "INode.h"
#include "Interface.h"
#include "ReferenceMaker.h"

namespace {

void ClearWorkFlags(Animatable* anim, std::unordered_set<Animatable*>& seen) {
  if (!anim || !seen.insert(anim).second) return;
  anim->ClearAFlag(A_WORK1);
  auto* maker = dynamic_cast<ReferenceMaker*>(anim);
  if (!maker) return;
  for (int i = 0; i < maker->NumRefs(); ++i) ClearWorkFlags(maker->GetReference(i), seen);
}

void CollectNodes(INode* node, std::vector<INode*>& nodes) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (!child) continue;
    nodes.push_back(child);
    CollectNodes(child, nodes);
  }
}

}  // namespace

namespace host {

void EnumerateSceneAssets(AssetEnumCallback& callback, DWORD flags) {
  std::vector<INode*> nodes;
  CollectNodes(GetCOREInterface()->GetRootNode(), nodes);
  if (flags & FILE_ENUM_CHECK_AWORK1) {
    std::unordered_set<Animatable*> seen;
    for (INode* node : nodes) ClearWorkFlags(node, seen);
  }
  // A tool may replace a file through an accessor while the walk runs, and
  // the object may then change the scene (a reference reloads): each node
  // is found again by its handle, nodes deleted meanwhile are passed over.
  std::vector<ULONG> handles;
  handles.reserve(nodes.size());
  for (INode* node : nodes) handles.push_back(node->GetHandle());
  Interface* ip = GetCOREInterface();
  for (ULONG handle : handles)
    if (INode* node = ip->GetINodeByHandle(handle)) node->EnumAuxFiles(callback, flags);
}

}  // namespace host
