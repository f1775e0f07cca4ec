#include "script/StructureNoticeRestore.h"

#include <algorithm>

#include "DependentIterator.h"
#include "DerivedObject.h"

namespace host {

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
      } else if (auto* above = dynamic_cast<IDerivedObject*>(maker)) {
        if (above->GetObjRef() == below && std::find(seen.begin(), seen.end(), above) == seen.end()) {
          seen.push_back(above);
          todo.push_back(above);
        }
      }
    }
  }
  return nodes;
}

}  // namespace host
