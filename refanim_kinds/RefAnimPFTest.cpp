/*
 * Records which event a Particle Flow test in a referenced scene is wired to, follows the user's
 * live rewiring, and puts that wiring back on the reloaded test. References are 0 the test's
 * object (held by the base), 1 the test's node and 2 the next event's node. SetAnim reads the
 * current wiring, NotifyRefChanged follows wiring changes on the test node and marks the record
 * modified, and Override reapplies the stored wiring only for a modified record. The name of the
 * link object's node is cached alongside and saved in its own chunk.
 */
#include "refanim_kinds/RefAnimPFTest.h"

#include "INode.h"
#include "Interface.h"
#include "PFInterfaces.h"
#include "ParticleFlow.h"
#include "SuperClassIds.h"
#include "core/CopiedNodeReferences.h"
#include "core/DependencySearch.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {

constexpr int kTypeNameString = 132;
constexpr USHORT kChunkLinkName = 42;
// A next-event reference whose base object is not of this class is dropped in Override.
constexpr Class_ID kEventClassID(0x74f93b03, 0x1eb34300);

// The node of the test's link object: its first dependent node.
INode* LinkNodeOf(IPFTest* test) {
  Object* link = test ? test->GetLinkObject() : nullptr;
  return link ? FindDependentNode(link) : nullptr;
}

}  // namespace

RefAnimPFTest::~RefAnimPFTest() { DeleteAllRefsFromMe(); }

WStr RefAnimPFTest::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimPFTest");
}

RefTargetHandle RefAnimPFTest::GetReference(int i) {
  // Every index below 1 maps to the base's reference 0.
  if (i < 1) return RefAnim::GetReference(0);
  if (i == 1) return testNode_;
  if (i == 2) return nextEvent_;
  return nullptr;
}

void RefAnimPFTest::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 1) RefAnim::SetReference(0, rtarg);
  if (i == 1) testNode_ = dynamic_cast<INode*>(rtarg);
  if (i == 2) nextEvent_ = dynamic_cast<INode*>(rtarg);
}

BOOL RefAnimPFTest::IsRealDependency(ReferenceTarget* rtarg) {
  // Only the next event can be a real dependency, and only once the wiring was changed; the test
  // object and its node never are.
  if (!rtarg || rtarg != nextEvent_) return FALSE;
  if (rtarg == GetAnim() || rtarg == testNode_) return FALSE;
  return TestFlag(REFANIM_MODIFIED) ? TRUE : FALSE;
}

IPFTest* RefAnimPFTest::TestOf(ReferenceTarget* object) {
  auto* obj = dynamic_cast<Object*>(object);
  Object* pf = obj ? GetPFObject(obj) : nullptr;
  return pf ? dynamic_cast<IPFTest*>(pf->GetInterface(PFTEST_INTERFACE)) : nullptr;
}

void RefAnimPFTest::UpdateLinkName() {
  // Without a next event the name is emptied, as it is when the link object has no dependent node.
  IPFTest* test = GetAnim() && nextEvent_ ? TestOf(GetAnim()) : nullptr;
  INode* link = test && test->GetLinkObject() ? FindDependentNode(test->GetLinkObject()) : nullptr;
  linkName_ = link ? WStr(link->GetName()) : WStr();
}

void RefAnimPFTest::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  IPFTest* test = GetAnim() ? TestOf(GetAnim()) : nullptr;
  if (!test) return;
  INode* node = GetOwnerNode();
  // The node reference is set even when null; with no owner node the next event is left as it was.
  ReplaceReference(1, node);
  if (!node) return;
  ReplaceReference(2, test->GetNextActionList(node));
  UpdateLinkName();
}

RefResult RefAnimPFTest::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // Only wiring messages from the test's own node are handled; every message stops here.
  if (message != REFMSG_PF_TEST_WIRING || !hTarget || hTarget != testNode_) return REF_STOP;
  if (!GetAnim() || GetOperationPhase() != VT_PHASE_NONE) return REF_STOP;
  // During undo or redo only the cached name is refreshed; the references are not touched.
  if (IsUndoOrRedoing()) {
    UpdateLinkName();
    return REF_STOP;
  }
  IPFTest* test = TestOf(GetAnim());
  if (!test) return REF_STOP;
  INode* next = test->GetNextActionList(testNode_);
  // An unchanged target is not an edit and leaves the flag alone.
  if (next == nextEvent_) return REF_STOP;
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  if (next) {
    INode* link = LinkNodeOf(test);
    if (link) {
      AdoptNode(link, nullptr);
      linkName_ = WStr(link->GetName());
    } else {
      linkName_ = WStr();
    }
  } else {
    if (nextEvent_) UnmarkDeletedNode(&linkName_);
    linkName_ = WStr();
  }
  ReplaceReference(2, next);
  return REF_STOP;
}

void RefAnimPFTest::Override(Animatable* root) {
  if (!root || root->SuperClassID() != BASENODE_CLASS_ID) return;
  auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(root));
  if (!IPFActionList::IsTest(node)) return;
  Object* object = GetNodeBaseObject(node);
  IPFTest* test = object ? TestOf(object) : nullptr;
  if (!test) return;
  // A next event whose object is no longer an event is dropped before the wiring is reapplied.
  if (nextEvent_) {
    Object* eventObject = GetNodeBaseObject(nextEvent_);
    if (!eventObject || eventObject->ClassID() != kEventClassID) DeleteReference(2);
  }
  ReplaceReference(1, node);
  // An unmodified record leaves the reloaded wiring as it is; otherwise the stored event is wired,
  // or the wiring cleared when none is stored.
  if (TestFlag(REFANIM_MODIFIED)) {
    if (nextEvent_)
      test->SetNextActionList(nextEvent_, node);
    else if (test->GetNextActionList(node))
      test->ClearNextActionList(node);
    UpdateLinkName();
  }
  // The base's SetAnim is called, not this class's, so the stored next event is not replaced by
  // the reloaded node's wiring.
  RefAnim::SetAnim(object);
}

RefTargetHandle RefAnimPFTest::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPFTest;
  BaseClone(this, copy, remap);
  if (nextEvent_) copy->ReplaceReference(2, nextEvent_);
  // The copy of the next event, when the same clone copied it.
  PointAtCopiedNodes(remap, copy, 2, 3);
  return copy;
}

IOResult RefAnimPFTest::Save(ISave* isave) {
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  isave->BeginChunk(kChunkLinkName);
  IOResult name = isave->WriteWString(linkName_.data());
  isave->EndChunk();
  // A failure of the base's save is reported ahead of a failure to write the name.
  return res != IO_OK ? res : name;
}

IOResult RefAnimPFTest::Load(ILoad* iload) {
  IOResult res;
  // Unknown chunks are skipped; a close failure counts only when the chunk read fine, and reading
  // stops at the first error.
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case kChunkLinkName:
        res = iload->ReadWStringChunk(linkName_);
        break;
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  // Running out of chunks is the normal end.
  return res == IO_END ? IO_OK : res;
}

// The pointer is cast to Animatable before becoming void, so the caller must cast it back to
// Animatable.
void* CreateRefAnimPFTestObject(BOOL) { return static_cast<Animatable*>(new RefAnimPFTest); }
