/*
 * Keeps a particle system source's global actions and wired events in two node lists that share
 * one run of reference slots: the actions fill slots 0 to actions_.Count()-1 and the events
 * follow. Each edit passes its list's first slot, so the event list always starts right after the
 * current actions. Save writes the action chunk and then the event chunk; Load takes the chunks by
 * id, so their order does not matter.
 */
#include "PFSource.h"

#include "INode.h"
#include "PFEvent.h"

namespace {

constexpr USHORT kActionsChunk = 0x0100;
constexpr USHORT kEventsChunk = 0x0101;

// A null node, or a node whose base object is not a PFEventObject, answers false.
bool IsEventNode(INode* node) {
  Object* obj = node ? node->GetObjectRef() : nullptr;
  return obj && dynamic_cast<PFEventObject*>(obj->FindBaseObject());
}

}  // namespace

FPInterface* PFSourceObject::GetInterface(Interface_ID id) {
  if (id == PFACTIONLIST_INTERFACE) return static_cast<IPFActionList*>(this);
  if (id == PFACTIONLISTSET_INTERFACE) return static_cast<IPFActionListSet*>(this);
  return GeomObject::GetInterface(id);
}

// With 3 actions, slot 4 is event 1. A slot past both lists, or a negative one, gets null from the
// event list's range check.
RefTargetHandle PFSourceObject::GetReference(int i) {
  if (actions_.In(i)) return actions_.Node(i);
  return events_.Node(i - actions_.Count());
}

void PFSourceObject::SetReference(int i, RefTargetHandle rtarg) {
  if (actions_.In(i))
    actions_.Store(i, rtarg);
  else
    events_.Store(i - actions_.Count(), rtarg);
}

bool PFSourceObject::InsertAction(INode* action, int index) {
  return actions_.Insert(this, 0, index, action, 1, REFMSG_PF_LIST_CHANGED);
}

bool PFSourceObject::RemoveAction(int index) { return actions_.Remove(this, 0, index, REFMSG_PF_LIST_CHANGED); }

void PFSourceObject::ActivateAction(int index, int active) {
  actions_.SetActive(this, 0, index, active, REFMSG_PF_ACTION_ACTIVE);
}

// Only a node holding an event may be wired, and the event run starts right after the actions.
bool PFSourceObject::InsertActionList(INode* event, int index) {
  if (!IsEventNode(event)) return false;
  return events_.Insert(this, actions_.Count(), index, event, 1, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

bool PFSourceObject::RemoveActionList(int index) {
  return events_.Remove(this, actions_.Count(), index, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

RefTargetHandle PFSourceObject::Clone(RemapDir& remap) {
  auto* copy = new PFSourceObject;
  copy->collapsed_ = collapsed_;
  actions_.CloneInto(
      copy, copy->actions_, [] { return 0; }, remap);
  // The event run's first slot is read from the copy's action count when CloneInto asks for it, so
  // it follows the actions the copy has been given.
  events_.CloneInto(
      copy, copy->events_, [copy] { return copy->actions_.Count(); }, remap);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult PFSourceObject::Save(ISave* isave) {
  IOResult res = actions_.Save(isave, kActionsChunk);
  if (res == IO_OK) res = events_.Save(isave, kEventsChunk);
  return res;
}

IOResult PFSourceObject::Load(ILoad* iload) {
  IOResult res;
  // Chunks with other ids are closed and skipped. The first list load that fails ends the load
  // with its result, and IO_END means every chunk was read.
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kActionsChunk) r = actions_.Load(iload);
    if (iload->CurChunkID() == kEventsChunk) r = events_.Load(iload);
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}
