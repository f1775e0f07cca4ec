#include "PFTestAction.h"

#include "FunctionRestore.h"
#include "Hold.h"
#include "INode.h"
#include "PFEvent.h"
#include "RemapDir.h"

FPInterface* PFTestObject::GetInterface(Interface_ID id) {
  if (id == PFTEST_INTERFACE) return static_cast<IPFTest*>(this);
  return PFActionObject::GetInterface(id);
}

RefTargetHandle PFTestObject::GetReference(int i) {
  if (i == 0) return next_;
  if (i == 1) return link_;
  return nullptr;
}

void PFTestObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) next_ = dynamic_cast<INode*>(rtarg);
  if (i == 1) link_ = dynamic_cast<Object*>(rtarg);
}

RefTargetHandle PFTestObject::Clone(RemapDir& remap) {
  auto* copy = new PFTestObject;
  remap.AddEntry(this, copy);
  // A wire to an event copied along goes to the copy of that event.
  ReferenceTarget* next = next_ ? remap.FindMapping(next_) : nullptr;
  copy->ReplaceReference(0, next ? next : next_);
  if (link_) copy->ReplaceReference(1, remap.CloneRef(link_));
  BaseClone(this, copy, remap);
  return copy;
}

namespace {

// A node kept by an undo record, answered only while it still lives.
struct KeptNode {
  explicit KeptNode(INode* n) : node(n), handle(n ? Animatable::GetHandleByAnim(n) : 0) {}
  INode* Get() const {
    return node && Animatable::GetAnimByHandle(handle) == static_cast<Animatable*>(node) ? node : nullptr;
  }
  INode* node;
  AnimHandle handle;
};

}  // namespace

void PFTestObject::Wire(INode* event, INode* testNode) {
  INode* before = next_;
  if (before == event) return;
  {
    host::HoldSuspendScope off;
    ReplaceReference(0, event, FALSE);
  }
  auto set = [this](const KeptNode& to, const KeptNode& node) {
    ReplaceReference(0, to.Get(), FALSE);
    if (INode* n = node.Get()) n->NotifyDependents(FOREVER, PART_ALL, REFMSG_PF_TEST_WIRING);
  };
  const KeptNode was(before), now(event), test(testNode);
  host::PutRestore(
      this, [set, was, test] { set(was, test); }, [set, now, test] { set(now, test); });
  if (testNode) testNode->NotifyDependents(FOREVER, PART_ALL, REFMSG_PF_TEST_WIRING);
}

bool PFTestObject::SetNextActionList(INode* event, INode* testNode) {
  if (!event ||
      !dynamic_cast<PFEventObject*>(event->GetObjectRef() ? event->GetObjectRef()->FindBaseObject() : nullptr))
    return false;
  Wire(event, testNode);
  return true;
}

bool PFTestObject::ClearNextActionList(INode* testNode) {
  Wire(nullptr, testNode);
  return true;
}
