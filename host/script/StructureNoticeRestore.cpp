#include "script/StructureNoticeRestore.h"

#include <algorithm>

#include "DependentIterator.h"
#include "DerivedObject.h"

namespace host {

namespace {

// Whether above is a level of a node's pipeline that holds below: a derived
// object standing on it, or an application of it as a modifier (a derived
// object holds its modifiers through their applications).
bool StandsOn(ReferenceTarget* above, ReferenceTarget* below) {
  const SClass_ID kind = above->SuperClassID();
  if (kind == MODAPP_CLASS_ID || kind == WSMODAPP_CLASS_ID) return above->GetReference(0) == below;
  auto* derived = dynamic_cast<IDerivedObject*>(above);
  if (!derived) return false;
  if (derived->GetObjRef() == below) return true;
  for (int i = 1; i < derived->NumRefs(); ++i)
    if (derived->GetReference(i) == below) return true;
  return false;
}

}  // namespace

std::vector<AnimHandle> StructureNoticeRestore::NodesStandingOn(ReferenceTarget* target) {
  std::vector<AnimHandle> nodes;
  if (!target) return nodes;
  std::vector<ReferenceTarget*> todo{target};
  std::vector<ReferenceTarget*> seen{target};
  while (!todo.empty()) {
    ReferenceTarget* below = todo.back();
    todo.pop_back();
    DependentIterator it(below);
    while (ReferenceMaker* maker = it.Next()) {
      if (auto* node = dynamic_cast<INode*>(maker)) {
        const AnimHandle handle = Animatable::GetHandleByAnim(node);
        if (node->GetObjOrWSMRef() == below && std::find(nodes.begin(), nodes.end(), handle) == nodes.end())
          nodes.push_back(handle);
      } else if (auto* above = dynamic_cast<ReferenceTarget*>(maker)) {
        if (!StandsOn(above, below) || std::find(seen.begin(), seen.end(), above) != seen.end()) continue;
        seen.push_back(above);
        todo.push_back(above);
      }
    }
  }
  return nodes;
}

}  // namespace host
