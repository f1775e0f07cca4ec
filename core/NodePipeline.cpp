/*
 * Walks a node's chain of derived objects to read or replace the object at its bottom, and to map
 * a modifier index counted over the whole stack to the derived object that holds it. Each link is
 * accepted only when its superclass matches and it answers the derived-object interface.
 */
#include "core/NodePipeline.h"

#include <vector>

namespace {

IDerivedObject* AsDerivedObject(Object* obj) {
  if (!obj || obj->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT));
}

}  // namespace

Object* GetNodeBaseObject(INode* node) {
  Object* obj = node->GetObjectRef();
  while (IDerivedObject* derived = AsDerivedObject(obj)) obj = derived->GetObjRef();
  return obj;
}

void SetNodeBaseObject(INode* node, Object* obj) {
  IDerivedObject* innermost = nullptr;
  for (IDerivedObject* derived = AsDerivedObject(node->GetObjectRef()); derived;
       derived = AsDerivedObject(derived->GetObjRef()))
    innermost = derived;
  if (innermost)
    innermost->ReferenceObject(obj);
  else
    node->SetObjectRef(obj);
}

void FindModifierDerivedObject(IDerivedObject*& derived, int& index) {
  std::vector<IDerivedObject*> chain;
  for (IDerivedObject* d = derived; d; d = AsDerivedObject(d->GetObjRef())) chain.push_back(d);
  derived = nullptr;
  if (index < 0) return;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    int n = (*it)->NumModifiers();
    if (index < n) {
      derived = *it;
      // The chain is walked innermost first. Take an innermost object with 3 modifiers above one
      // with 2, and index 4. At the innermost, 4 is not below 3, so index becomes 1. At the next,
      // 1 is below 2, so the answer is index 2-1-1 = 0 there.
      index = n - index - 1;
      return;
    }
    index -= n;
  }
}
