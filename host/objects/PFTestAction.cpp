#include "PFTestAction.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "Hold.h"
#include "INode.h"
#include "PFEvent.h"
#include "RemapDir.h"

namespace {

constexpr USHORT kNextEventChunk = 0x0100;

// Whether node holds a Particle Flow event (the only thing a test may be
// wired to).
bool IsEventNode(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  return dynamic_cast<PFEventObject*>(object ? object->FindBaseObject() : nullptr) != nullptr;
}

}  // namespace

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

BOOL PFTestObject::IsRealDependency(ReferenceTarget* rtarg) {
  return rtarg && rtarg == next_ ? FALSE : TRUE;
}

RefTargetHandle PFTestObject::Clone(RemapDir& remap) {
  auto* copy = new PFTestObject;
  remap.AddEntry(this, copy);
  // A wire to an event copied along goes to the copy of that event.
  host::ReferenceFollowingCopy(copy, 0, next_, remap);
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
  if (!IsEventNode(event)) return false;
  Wire(event, testNode);
  return true;
}

bool PFTestObject::ClearNextActionList(INode* testNode) {
  Wire(nullptr, testNode);
  return true;
}

// The next event goes into the file by id, so it is written (with what it
// holds) even where the weak slot alone would leave it out (a save of
// chosen nodes).
IOResult PFTestObject::Save(ISave* isave) {
  if (!next_) return IO_OK;
  return host::WriteValueChunk(isave, kNextEventChunk, isave->GetRefID(next_));
}

IOResult PFTestObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kNextEventChunk) {
      int id = -1;
      r = host::ReadValue(iload, id);
      if (r == IO_OK && id >= 0) {
        relink_.event = nullptr;
        r = iload->RecordBackpatch(id, &relink_.event);
        if (r == IO_OK) iload->RegisterPostLoadCallback(&relink_);
      }
    }
    IOResult closed = iload->CloseChunk();
    if (r == IO_OK) r = closed;
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

// Part of the load, not an edit of the user's: no undo record and no
// wiring message (the test was wired this way when it was saved).
void PFTestObject::RelinkNext::proc(ILoad*) {
  auto* node = dynamic_cast<INode*>(static_cast<ReferenceTarget*>(event));
  event = nullptr;
  if (!IsEventNode(node) || test->next_ == node) return;
  host::HoldSuspendScope off;
  test->ReplaceReference(0, node, FALSE);
}
