/*
 * Implements the Particle Flow event. Reference 0 is its parameter block, and the later references
 * are action nodes kept in a PFNodeList, offset by kFirstActionSlot. The list handles the edits,
 * undo records and messages. Saving writes only the actions' on/off states; the nodes themselves
 * return through SetReference.
 */
#include "PFEvent.h"

#include "ChunkIO.h"
#include "INode.h"
#include "PFClasses.h"
#include "ParamBlock2.h"
#include "RemapDir.h"

namespace {

constexpr USHORT kActionsChunk = 0x0100;

}  // namespace

FPInterface* PFEventObject::GetInterface(Interface_ID id) {
  // The event answers its own action-list interface, cast to that base so the pointer is the
  // mixin's.
  if (id == PFACTIONLIST_INTERFACE) return static_cast<IPFActionList*>(this);
  return HelperObject::GetInterface(id);
}

constexpr int kFirstActionSlot = 1;

PFEventObject::PFEventObject(BOOL loading) {
  // A loading event gets its block from the file. Before registration the descriptor is null and
  // no block is made.
  if (!loading)
    if (ClassDesc2* desc = host::PFEventClassDesc()) desc->MakeAutoParamBlocks(this);
}

RefTargetHandle PFEventObject::GetReference(int i) {
  if (i == 0) return pblock_;
  return actions_.Node(i - kFirstActionSlot);
}

void PFEventObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0)
    pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  else
    actions_.Store(i - kFirstActionSlot, rtarg);
}

Animatable* PFEventObject::SubAnim(int i) { return i == 0 ? pblock_ : nullptr; }

bool PFEventObject::InsertAction(INode* action, int index) {
  return actions_.Insert(this, kFirstActionSlot, index, action, 1, REFMSG_PF_ACTIONS_CHANGED);
}

bool PFEventObject::RemoveAction(int index) {
  return actions_.Remove(this, kFirstActionSlot, index, REFMSG_PF_ACTIONS_CHANGED);
}

void PFEventObject::ActivateAction(int index, int active) {
  actions_.SetActive(this, kFirstActionSlot, index, active, REFMSG_PF_ACTION_ACTIVE);
}

RefTargetHandle PFEventObject::Clone(RemapDir& remap) {
  // Made in loading mode so that no automatic block competes with the cloned one. The remap learns
  // of the copy before anything else is cloned.
  auto* copy = new PFEventObject(TRUE);
  remap.AddEntry(this, copy);
  copy->collapsed_ = collapsed_;
  if (pblock_) copy->ReplaceReference(0, remap.CloneRef(pblock_));
  actions_.CloneInto(
      copy, copy->actions_, [] { return kFirstActionSlot; }, remap);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult PFEventObject::Save(ISave* isave) { return actions_.Save(isave, kActionsChunk); }

IOResult PFEventObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    // Only the actions chunk is read, because the node references arrive through SetReference.
    IOResult r = iload->CurChunkID() == kActionsChunk ? actions_.Load(iload) : IO_OK;
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}
