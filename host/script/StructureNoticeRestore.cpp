#include "script/StructureNoticeRestore.h"

#include "DerivedObject.h"
#include "Interface.h"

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
  for (INode* node : NodesOnLevel(target, StandsOn)) nodes.push_back(Animatable::GetHandleByAnim(node));
  return nodes;
}

}  // namespace host
