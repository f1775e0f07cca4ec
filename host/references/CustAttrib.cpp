/*
 * An animatable's custom attributes are its container's ordered reference slots. Adding or
 * removing one takes two steps, a slot-table edit and a reference change, each with its own undo
 * record. Both then tell the owner's dependents that the sub-anim structure changed. Undo and redo
 * of the table edit touch only the slot, and they repeat that announcement.
 */
#include "CustAttrib.h"

#include "Hold.h"
#include "RefGraph.h"

namespace {

// Undo record of an attribute table edit. The reference in the slot is
// recorded separately (before an insertion's reference, after a removal's),
// so undo meets the slot empty.
class CustAttribTableRestore : public RestoreObj {
 public:
  CustAttribTableRestore(ICustAttribContainer* c, int at, bool inserted)
      : container_(c), handle_(c->GetHandle()), at_(at), inserted_(inserted) {}
  void Restore(int /*isUndo*/) override { Apply(!inserted_); }
  void Redo() override { Apply(inserted_); }
  MSTR Description() override { return MSTR(L"Custom Attribute"); }

 private:
  void Apply(bool insert) {
    // Does nothing unless the handle still leads to this same container, so a record outliving a
    // deleted container has no effect.
    if (host::RefGraph::Lookup(handle_, container_) != container_) return;
    if (insert) container_->InsertSlot(at_);
    else container_->EraseSlot(at_);
    container_->NotifyOwnerStructureChanged();
  }
  ICustAttribContainer* container_;
  AnimHandle handle_;
  int at_;
  bool inserted_;
};

}  // namespace

void CustAttrib::NotifyCustAttribChanged() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CUSTATTRIB_CHANGED); }

ICustAttribContainer::ICustAttribContainer(Animatable* owner) : owner_(owner) {}

ICustAttribContainer::~ICustAttribContainer() { DeleteAllRefsFromMe(); }

void ICustAttribContainer::GetClassName(WStr& s, bool /*localized*/) const { s = L"CustAttribContainer"; }

int ICustAttribContainer::GetNumCustAttribs() { return static_cast<int>(attribs_.size()); }

CustAttrib* ICustAttribContainer::GetCustAttrib(int i) {
  if (i < 0 || i >= GetNumCustAttribs()) return nullptr;
  // An empty slot yields null; SetReference lets only custom attributes in.
  return dynamic_cast<CustAttrib*>(attribs_[static_cast<size_t>(i)]);
}

void ICustAttribContainer::AppendCustAttrib(CustAttrib* attribute) { InsertCustAttrib(GetNumCustAttribs(), attribute); }

void ICustAttribContainer::InsertCustAttrib(int at, CustAttrib* attribute) {
  if (!attribute) return;
  // An out-of-range position appends: with three attributes, at -1 or 7 becomes 3.
  if (at < 0 || at > GetNumCustAttribs()) at = GetNumCustAttribs();
  if (theHold.Holding()) theHold.Put(new CustAttribTableRestore(this, at, true));
  InsertSlot(at);
  ReplaceReference(at, attribute);
  NotifyOwnerStructureChanged();
}

void ICustAttribContainer::RemoveCustAttrib(int i) {
  if (i < 0 || i >= GetNumCustAttribs()) return;
  // The reference is cleared before the table record is put, so undo first re-inserts the empty
  // slot and then restores the attribute into it.
  ReplaceReference(i, nullptr);
  if (theHold.Holding()) theHold.Put(new CustAttribTableRestore(this, i, false));
  EraseSlot(i);
  NotifyOwnerStructureChanged();
}

RefTargetHandle ICustAttribContainer::GetReference(int i) {
  if (i < 0 || i >= NumRefs()) return nullptr;
  return attribs_[static_cast<size_t>(i)];
}

// A slot takes a custom attribute only (a file may name anything).
void ICustAttribContainer::SetReference(int i, RefTargetHandle rtarg) {
  // Any other target is ignored and the slot stays as it was; null clears the slot.
  if (i < 0 || i >= NumRefs() || (rtarg && !dynamic_cast<CustAttrib*>(rtarg))) return;
  attribs_[static_cast<size_t>(i)] = rtarg;
}

WStr ICustAttribContainer::SubAnimName(int i, bool localized) {
  CustAttrib* ca = GetCustAttrib(i);
  return ca ? WStr(ca->GetName(localized)) : WStr();
}

void ICustAttribContainer::InsertSlot(int at) {
  if (at < 0 || at > NumRefs()) at = NumRefs();
  attribs_.insert(attribs_.begin() + at, nullptr);
}

void ICustAttribContainer::EraseSlot(int at) {
  if (at < 0 || at >= NumRefs()) return;
  // An occupied slot drops its reference first, so no link to the attribute outlives the slot.
  if (attribs_[static_cast<size_t>(at)]) ReplaceReference(at, nullptr);
  attribs_.erase(attribs_.begin() + at);
}

void ICustAttribContainer::NotifyOwnerStructureChanged() {
  // Without an owner that is a reference target, for example after DetachOwner, no one is told.
  if (auto* owner = dynamic_cast<ReferenceTarget*>(owner_))
    owner->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}
