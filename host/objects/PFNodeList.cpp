/*
 * Keeps an ordered list of entries, each a node, its handle and an on/off state, whose nodes sit
 * in an owner's reference slots from a given first slot. Every change runs through Edit, which
 * performs it with undo suspended and snapshots the list before and after. It then puts one undo
 * record that rebuilds either snapshot through Apply and notifies the owner's dependents. Saving
 * keeps only the count and the states, and a clone swaps in copied nodes after the remap.
 */
#include "PFNodeList.h"

#include <memory>

#include "FunctionRestore.h"
#include "Hold.h"
#include "INode.h"
#include "ReferenceMaker.h"
#include "RemapDir.h"
#include "SceneIO.h"

namespace {

// Far above any particle system a person builds; a larger count in a file
// is damage.
constexpr int kMaxEntries = 1 << 16;

bool StillAlive(const PFNodeList::Entry& e) {
  // An entry counts only while its stored handle still maps to its node. A node deleted since a
  // snapshot is therefore not referenced again.
  return e.node && Animatable::GetAnimByHandle(e.handle) == static_cast<Animatable*>(e.node);
}

}  // namespace

void PFNodeList::Store(int i, ReferenceTarget* target) {
  // Reached from the owner's SetReference. Slots outside the list are ignored, so Insert and Load
  // size the list before any reference is set.
  if (!In(i)) return;
  Entry& e = entries_[static_cast<size_t>(i)];
  e.node = dynamic_cast<INode*>(target);
  e.handle = e.node ? Animatable::GetHandleByAnim(e.node) : 0;
}

void PFNodeList::Apply(ReferenceMaker* owner, int first, const std::vector<Entry>& entries) {
  // Drop every slot first (the entries move), then fill the new ones.
  for (int i = Count() - 1; i >= 0; --i)
    if (entries_[static_cast<size_t>(i)].node) owner->ReplaceReference(first + i, nullptr, FALSE);
  // Entries start without nodes and are filled only through ReplaceReference, which ends in Store.
  // A deleted node leaves its entry empty but keeps its active state.
  entries_.assign(entries.size(), Entry{});
  for (size_t i = 0; i < entries.size(); ++i) {
    entries_[i].active = entries[i].active;
    if (StillAlive(entries[i])) owner->ReplaceReference(first + static_cast<int>(i), entries[i].node, FALSE);
  }
}

void PFNodeList::Edit(ReferenceMaker* owner, int first, RefMessage message, const std::function<void()>& edit) {
  const std::vector<Entry> before = entries_;
  {
    // Undo is suspended so the ReplaceReference calls inside leave no records of their own. The
    // single record below covers them all.
    host::HoldSuspendScope off;
    edit();
  }
  const std::vector<Entry> after = entries_;
  auto* self = this;
  auto put = [self, owner, first, message](const std::vector<Entry>& to) {
    self->Apply(owner, first, to);
    if (auto* target = dynamic_cast<ReferenceTarget*>(owner)) target->NotifyDependents(FOREVER, PART_ALL, message);
  };
  // Undo and redo each rebuild a full snapshot and notify again, as this method does after the
  // edit.
  host::PutRestore(
      owner, [put, before] { put(before); }, [put, after] { put(after); });
  if (auto* target = dynamic_cast<ReferenceTarget*>(owner)) target->NotifyDependents(FOREVER, PART_ALL, message);
}

bool PFNodeList::Insert(ReferenceMaker* owner, int first, int at, INode* node, int active, RefMessage message) {
  // at may equal Count() to append. With 3 entries, at 3 appends and at 4 fails. The entry is
  // inserted before ReplaceReference so that Store finds its index in range.
  if (!node || at < 0 || at > Count()) return false;
  Edit(owner, first, message, [&] {
    entries_.insert(entries_.begin() + at, Entry{nullptr, 0, active ? 1 : 0});
    owner->ReplaceReference(first + at, node, FALSE);
  });
  return true;
}

bool PFNodeList::Remove(ReferenceMaker* owner, int first, int at, RefMessage message) {
  if (!In(at)) return false;
  Edit(owner, first, message, [&] {
    // The slot is released while the entry still exists, so Store lands on a valid index before
    // the erase.
    if (entries_[static_cast<size_t>(at)].node) owner->ReplaceReference(first + at, nullptr, FALSE);
    entries_.erase(entries_.begin() + at);
  });
  return true;
}

bool PFNodeList::SetActive(ReferenceMaker* owner, int first, int at, int active, RefMessage message) {
  if (!In(at)) return false;
  const int value = active ? 1 : 0;
  // An unchanged state returns true with no undo record and no message.
  if (entries_[static_cast<size_t>(at)].active == value) return true;
  // The undo record puts the whole list back through the owner's slots, so
  // it needs the list's real first slot even though the switch moves none.
  Edit(owner, first, message, [&] { entries_[static_cast<size_t>(at)].active = value; });
  return true;
}

IOResult PFNodeList::Save(ISave* isave, USHORT chunk) const {
  isave->BeginChunk(chunk);
  ULONG n = 0;
  const int count = Count();
  // The count goes first, then one int per entry. A failed write skips the rest, but EndChunk
  // still runs.
  IOResult res = isave->Write(&count, sizeof count, &n);
  for (const Entry& e : entries_)
    if (res == IO_OK) res = isave->Write(&e.active, sizeof e.active, &n);
  isave->EndChunk();
  return res;
}

IOResult PFNodeList::Load(ILoad* iload) {
  ULONG n = 0;
  int count = 0;
  IOResult res = iload->Read(&count, sizeof count, &n);
  if (res != IO_OK) return res;
  // A negative or oversized count is IO_ERROR. The list is replaced only after every state was
  // read, so a short file leaves it unchanged.
  if (count < 0 || count > kMaxEntries) return IO_ERROR;
  std::vector<Entry> loaded(static_cast<size_t>(count));
  for (Entry& e : loaded) {
    res = iload->Read(&e.active, sizeof e.active, &n);
    if (res != IO_OK) return res;
  }
  // Loaded entries have no nodes yet. They are sized here so the owner's later SetReference calls
  // land in range.
  entries_ = std::move(loaded);
  return IO_OK;
}

namespace {

class PFListRemap : public PostPatchProc {
 public:
  PFListRemap(ReferenceMaker* copy, PFNodeList& list, std::function<int()> first)
      : copy_(copy), list_(list), first_(std::move(first)) {}
  int Proc(RemapDir& remap) override {
    // For each node the remap copied, the copy's slot is pointed at the clone. Nodes that were not
    // copied stay shared with the original.
    for (int i = 0; i < list_.Count(); ++i) {
      INode* node = list_.Node(i);
      auto* mapped = node ? dynamic_cast<INode*>(remap.FindMapping(node)) : nullptr;
      if (mapped && mapped != node) copy_->ReplaceReference(first_() + i, mapped, FALSE);
    }
    return TRUE;
  }

 private:
  ReferenceMaker* copy_;
  PFNodeList& list_;
  std::function<int()> first_;
};

}  // namespace

// The copy first references the original's nodes, and the post-patch proc swaps in clones
// afterwards. first is a function, so the slot is asked for again when the proc runs.
void PFNodeList::CloneInto(ReferenceMaker* copy, PFNodeList& into, std::function<int()> first, RemapDir& remap) const {
  into.entries_.assign(entries_.size(), Entry{});
  for (size_t i = 0; i < entries_.size(); ++i) {
    into.entries_[i].active = entries_[i].active;
    if (entries_[i].node) copy->ReplaceReference(first() + static_cast<int>(i), entries_[i].node, FALSE);
  }
  remap.AddPostPatchProc(new PFListRemap(copy, into, std::move(first)), true);
}
