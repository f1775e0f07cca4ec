/*
 * Keeps the operand table of a Boolean compound: each entry has a name and an active flag, and the
 * table has one solo index. Operand objects are stored in one of two ways: either as the owner's
 * own references (one per entry) or, when inBlock_ is set, in a reference-target table of a
 * parameter block that is reference 0. Changes to names, flags and the solo index record a restore
 * of the whole table before and after the change. Objects are put back by the reference or block
 * machinery. The file also saves and loads the table in chunks, and BooleanOperandInterface
 * publishes the solo index and each operand's off state.
 */
#include "BooleanOperands.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "Hold.h"

namespace {

constexpr USHORT kCountChunk = 0x0100;
constexpr USHORT kNameChunk = 0x0101;
constexpr USHORT kActiveChunk = 0x0102;
constexpr USHORT kSoloChunk = 0x0103;
// More operands than this in a file is damage, not a scene.
constexpr int kMaxOperands = 65536;

// GetDesc compares the interface id with this to choose between the object's description and the
// shape's.
constexpr Interface_ID kBooleanObjectInterface(0x0404345e, 0x43c0523d);

}  // namespace

Object* BooleanOperands::GetOperand(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  if (!inBlock_) return entries_[i].obj;
  // While an undo puts the table and the block back one after the other,
  // they may briefly disagree on the count.
  if (!block_ || i >= block_->Count(tabId_)) return nullptr;
  // A table entry that is not an Object reads as null.
  return dynamic_cast<Object*>(block_->GetReferenceTarget(tabId_, 0, i));
}

void BooleanOperands::PutObject(int i, Object* obj) {
  if (!inBlock_) {
    // In reference mode the operand index is the reference index; SetReference then stores the
    // object into the entry.
    owner_->ReplaceReference(i, obj);
    return;
  }
  if (!block_) return;
  ReferenceTarget* target = obj;
  // An index at or past the block's count is appended: with two entries in the block, index 2 goes
  // in as a new third element.
  if (i >= block_->Count(tabId_))
    block_->Append(tabId_, 1, &target);
  else
    block_->SetValue(tabId_, 0, target, i);
}

RefTargetHandle BooleanOperands::GetReference(int i) const {
  // In block mode the owner has one reference, the block.
  if (inBlock_) return i == 0 ? block_ : nullptr;
  return GetOperand(i);
}

WStr BooleanOperands::GetName(int i) const { return i >= 0 && i < Count() ? entries_[i].name : WStr(); }

BOOL BooleanOperands::IsActive(int i) const { return i >= 0 && i < Count() ? entries_[i].active : FALSE; }

// Only names, flags and the solo index are captured; objects are not part of the snapshot.
BooleanOperands::Table BooleanOperands::Snapshot() const {
  Table t;
  for (const Entry& e : entries_) {
    t.names.push_back(e.name);
    t.active.push_back(e.active);
  }
  t.solo = solo_;
  return t;
}

void BooleanOperands::Apply(const Table& table) {
  // Slots beyond the new size were emptied by the reference system's own
  // records before this one runs (undo) or are filled after it (redo).
  entries_.resize(table.names.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].name = table.names[i];
    entries_[i].active = table.active[i];
  }
  solo_ = table.solo;
}

void BooleanOperands::Changed() { owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

// Undo and redo both rebuild the table, report a sub-anim structure change (the count may differ)
// and then a plain change.
void BooleanOperands::PutTableRestore(const Table& before) {
  Table after = Snapshot();
  host::PutRestore(
      owner_,
      [this, before] {
        Apply(before);
        owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        Changed();
      },
      [this, after] {
        Apply(after);
        owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        Changed();
      });
}

int BooleanOperands::AddOperand(Object* obj, const WStr& name) {
  Table before = Snapshot();
  // The entry starts with no object and active; PutObject fills the object after the table record.
  entries_.push_back(Entry{nullptr, name, TRUE});
  // The table's record goes first, so an undo empties the slot before the
  // table shrinks.
  PutTableRestore(before);
  const int index = Count() - 1;
  PutObject(index, obj);
  owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  Changed();
  return index;
}

void BooleanOperands::ReplaceOperand(int i, Object* obj) {
  // Putting in the same object does nothing. No table record is made, because names and flags do
  // not change.
  if (i < 0 || i >= Count() || GetOperand(i) == obj) return;
  PutObject(i, obj);
  owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_BOOLEAN_OPERAND_REPLACED);
  Changed();
}

void BooleanOperands::SetName(int i, const WStr& name) {
  if (i < 0 || i >= Count() || entries_[i].name == name) return;
  Table before = Snapshot();
  entries_[i].name = name;
  PutTableRestore(before);
  Changed();
}

void BooleanOperands::SetActive(int i, BOOL on) {
  // Normalized so that any non-zero value equals a stored TRUE; for example, 5 on an active entry
  // records nothing.
  on = on ? TRUE : FALSE;
  if (i < 0 || i >= Count() || entries_[i].active == on) return;
  Table before = Snapshot();
  entries_[i].active = on;
  PutTableRestore(before);
  Changed();
}

void BooleanOperands::SetSoloIndex(int index) {
  // Valid values run from kBooleanNoSolo up to Count() - 1; setting the current value does
  // nothing.
  if (index < kBooleanNoSolo || index >= Count() || index == solo_) return;
  Table before = Snapshot();
  solo_ = index;
  PutTableRestore(before);
  Changed();
}

void BooleanOperands::SetReference(int i, RefTargetHandle rtarg) {
  if (inBlock_) {
    // In block mode only slot 0 counts, and a target that is not a block is stored as null.
    if (i == 0) block_ = dynamic_cast<IParamBlock2*>(rtarg);
    return;
  }
  if (i >= 0 && i < Count()) entries_[i].obj = dynamic_cast<Object*>(rtarg);
}

Animatable* BooleanOperands::SubAnim(int i) const {
  if (inBlock_ && i == 0) return block_;
  // Each operand takes two sub-anims from firstSub_: with firstSub_ 1, sub 1 is operand 0, sub 2
  // (its transform) gives null and sub 3 is operand 1.
  if (i < firstSub_ || i >= NumSubs() || (i - firstSub_) % 2 != 0) return nullptr;
  return GetOperand((i - firstSub_) / 2);
}

WStr BooleanOperands::SubAnimName(int i) const {
  if (i < firstSub_ || i >= NumSubs()) return WStr();
  // With firstSub_ 1, sub 4 has offset 3: operand 1, odd, so it is named "Transform 2".
  const int op = (i - firstSub_) / 2;
  if ((i - firstSub_) % 2 == 0) return GetName(op);
  WStr s;
  s.printf(L"Transform %d", op + 1);
  return s;
}

int BooleanOperands::SubNumToRefNum(int subNum) const {
  // The block's elements are its references, not the owner's.
  if (inBlock_) return subNum == 0 ? 0 : -1;
  // In reference mode, sub 3 with firstSub_ 1 maps to reference 1.
  if (subNum < firstSub_ || subNum >= NumSubs() || (subNum - firstSub_) % 2 != 0) return -1;
  return (subNum - firstSub_) / 2;
}

IOResult BooleanOperands::Save(ISave* isave) const {
  // Written in order: count, then one name and flag pair per entry, then solo. Writing stops at
  // the first failure.
  IOResult res = host::WriteValueChunk(isave, kCountChunk, Count());
  for (const Entry& e : entries_) {
    if (res == IO_OK) res = host::WriteStringChunk(isave, kNameChunk, e.name);
    if (res == IO_OK) res = host::WriteValueChunk(isave, kActiveChunk, e.active);
  }
  if (res == IO_OK) res = host::WriteValueChunk(isave, kSoloChunk, solo_);
  return res;
}

IOResult BooleanOperands::Load(ILoad* iload) {
  // Reset first, so a failed load never mixes old entries with new ones.
  entries_.clear();
  solo_ = kBooleanNoSolo;
  int count = -1;
  size_t states = 0;
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    switch (iload->CurChunkID()) {
      case kCountChunk:
        r = host::ReadValue(iload, count);
        if (r == IO_OK && (count < 0 || count > kMaxOperands)) r = IO_ERROR;
        break;
      case kNameChunk:
        // Entries grow as their chunks arrive; the count only bounds them.
        if (static_cast<int>(entries_.size()) >= count) {
          r = IO_ERROR;
          break;
        }
        entries_.emplace_back();
        r = iload->ReadWStringChunk(entries_.back().name);
        break;
      case kActiveChunk:
        // Each flag must follow its own name chunk.
        if (states >= entries_.size()) {
          r = IO_ERROR;
          break;
        }
        r = host::ReadValue(iload, entries_[states++].active);
        break;
      case kSoloChunk:
        r = host::ReadValue(iload, solo_);
        break;
      default:
        break;
    }
    if (r == IO_OK) r = iload->CloseChunk();
    if (r != IO_OK) return IO_ERROR;
  }
  if (res != IO_END) return IO_ERROR;
  // The count, the names and the flags must all agree; for example, a count of 3 with two names
  // fails.
  if (static_cast<int>(entries_.size()) != count || states != entries_.size()) return IO_ERROR;
  // The solo index must be no-solo or a valid entry.
  if (solo_ < kBooleanNoSolo || solo_ >= Count()) return IO_ERROR;
  return IO_OK;
}

void BooleanOperands::CopyTableTo(BooleanOperands& to) const {
  // Copies only the table; Clone puts the objects in through the cloned references.
  to.entries_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    to.entries_[i].name = entries_[i].name;
    to.entries_[i].active = entries_[i].active;
  }
  to.solo_ = solo_;
}

// ---- the published interface ----

FPInterfaceDesc* BooleanOperandInterface::GetDesc() {
  // clang-format off
  static FPInterfaceDesc objectDesc(kBooleanObjectInterface, L"BooleanObjectOps", 0, nullptr, FP_MIXIN,
      11, L"getSoloIndex", 0, TYPE_VOID, 0, 1, L"index", 0, TYPE_INDEX | TYPE_BY_REF,
      12, L"getOperandOff", 0, TYPE_VOID, 0, 2, L"operand", 0, TYPE_INDEX, L"off", 0, TYPE_BOOL | TYPE_BY_REF,
      p_end);
  static FPInterfaceDesc shapeDesc(Interface_ID(0x6c414844, 0x46866190), L"BooleanShapeOps", 0, nullptr, FP_MIXIN,
      15, L"getSoloIndex", 0, TYPE_VOID, 0, 1, L"index", 0, TYPE_INDEX | TYPE_BY_REF,
      16, L"getOperandOff", 0, TYPE_VOID, 0, 2, L"operand", 0, TYPE_INDEX, L"off", 0, TYPE_BOOL | TYPE_BY_REF,
      p_end);
  // clang-format on
  return id_ == kBooleanObjectInterface ? &objectDesc : &shapeDesc;
}

FPStatus BooleanOperandInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams* p) {
  if (fid == soloFn_) {
    FPValue& out = p->params[0];
    // The caller must pass an index by reference with a pointer to write into.
    if (out.type != (TYPE_INDEX | TYPE_BY_REF) || !out.v) return FPS_FAIL;
    *static_cast<int*>(out.v) = operands_->GetSoloIndex();
    return FPS_OK;
  }
  if (fid == offFn_) {
    const FPValue& index = p->params[0];
    FPValue& out = p->params[1];
    // The operand index is accepted with base type TYPE_INDEX or TYPE_INT.
    if (FPBaseType(index.type) != TYPE_INDEX && FPBaseType(index.type) != TYPE_INT) return FPS_FAIL;
    if (out.type != (TYPE_BOOL | TYPE_BY_REF) || !out.v) return FPS_FAIL;
    if (index.i < 0 || index.i >= operands_->Count()) return FPS_FAIL;
    *static_cast<BOOL*>(out.v) = operands_->IsActive(index.i) ? FALSE : TRUE;
    return FPS_OK;
  }
  // Any other function id is unknown to this interface.
  return FPS_NO_SUCH_FUNCTION;
}
