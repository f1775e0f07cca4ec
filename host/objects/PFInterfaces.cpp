/*
 * Builds the descriptors of the three Particle Flow mixin interfaces, each as a function-local
 * static made on first use. It also classifies a node by the Particle Flow object found at the
 * base of its pipeline.
 */
#include "PFInterfaces.h"

#include "INode.h"
#include "PFAction.h"
#include "PFTestAction.h"
#include "ParticleFlow.h"

FPInterfaceDesc* IPFActionList::GetDesc() {
  static FPInterfaceDesc desc(PFACTIONLIST_INTERFACE, L"actionList", 0, nullptr, FP_MIXIN, p_end);
  return &desc;
}

FPInterfaceDesc* IPFActionListSet::GetDesc() {
  static FPInterfaceDesc desc(PFACTIONLISTSET_INTERFACE, L"actionListSet", 0, nullptr, FP_MIXIN, p_end);
  return &desc;
}

FPInterfaceDesc* IPFTest::GetDesc() {
  static FPInterfaceDesc desc(PFTEST_INTERFACE, L"test", 0, nullptr, FP_MIXIN, p_end);
  return &desc;
}

bool IPFActionList::IsAction(INode* node) {
  // A null node, a node without an object, or a base of another class all answer false.
  Object* obj = node ? node->GetObjectRef() : nullptr;
  return obj && dynamic_cast<PFActionObject*>(GetPFObject(obj->FindBaseObject()));
}

bool IPFActionList::IsTest(INode* node) {
  Object* obj = node ? node->GetObjectRef() : nullptr;
  return obj && dynamic_cast<PFTestObject*>(GetPFObject(obj->FindBaseObject()));
}
