#include "PFEvent.h"

#include "ChunkIO.h"
#include "INode.h"

namespace {

constexpr USHORT kActionsChunk = 0x0100;

}  // namespace

FPInterface* PFEventObject::GetInterface(Interface_ID id) {
  if (id == PFACTIONLIST_INTERFACE) return static_cast<IPFActionList*>(this);
  return HelperObject::GetInterface(id);
}

RefTargetHandle PFEventObject::GetReference(int i) { return actions_.Node(i); }

bool PFEventObject::InsertAction(INode* action, int index) {
  return actions_.Insert(this, 0, index, action, 1, REFMSG_PF_ACTIONS_CHANGED);
}

bool PFEventObject::RemoveAction(int index) { return actions_.Remove(this, 0, index, REFMSG_PF_ACTIONS_CHANGED); }

void PFEventObject::ActivateAction(int index, int active) {
  actions_.SetActive(this, index, active, REFMSG_PF_ACTION_ACTIVE);
}

RefTargetHandle PFEventObject::Clone(RemapDir& remap) {
  auto* copy = new PFEventObject;
  copy->collapsed_ = collapsed_;
  actions_.CloneInto(copy, copy->actions_, [] { return 0; }, remap);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult PFEventObject::Save(ISave* isave) { return actions_.Save(isave, kActionsChunk); }

IOResult PFEventObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = iload->CurChunkID() == kActionsChunk ? actions_.Load(iload) : IO_OK;
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}
