/*
 * Stores the Multi/Sub-Object material entirely in one parameter block (reference 0) holding four
 * parallel tables. The class and block descriptors are function-local statics built on first use.
 * Each slot accessor checks pblock_ and the slot range, then reads or writes one table entry
 * through the block. MatchTableCounts keeps tables 1 to 3 as long as table 0. It is called
 * directly from SetNumSubMtls, and from NotifyRefChanged whenever the block reports a new count
 * for multi_mtls outside undo and redo. Only the shared chunk is saved, since the block travels as
 * a reference.
 */
#include "MultiMtl.h"

#include <algorithm>

#include "Hold.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

host::StdClassDesc& MultiMtlDesc() {
  static host::StdClassDesc desc(MATERIAL_CLASS_ID, MULTI_MTL_CLASS_ID, L"Multi/Sub-Object", L"Materials",
                                 [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new MultiMtl()); });
  return desc;
}

ParamBlockDesc2& MultiMtlBlockDesc() {
  // clang-format off
  static ParamBlockDesc2* desc = new ParamBlockDesc2(
      0, L"multiSubObjectParameters", 0, &MultiMtlDesc(), P_AUTO_CONSTRUCT, 0,
      multi_mtls, L"materialList", TYPE_MTL | TYPE_TAB, 0, P_VARIABLE_SIZE | P_SUBANIM, 0, p_end,
      multi_ons, L"mapEnabled", TYPE_BOOL | TYPE_TAB, 0, P_VARIABLE_SIZE, 0, p_default, TRUE, p_end,
      multi_names, L"names", TYPE_STRING | TYPE_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
      multi_ids, L"materialIDList", TYPE_INT | TYPE_TAB, 0, P_VARIABLE_SIZE, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  return *desc;
}

}  // namespace

// ReplaceReference reaches SetReference, which stores the new block in pblock_.
MultiMtl::MultiMtl() { ReplaceReference(0, CreateParameterBlock2(&MultiMtlBlockDesc(), this)); }

MultiMtl::~MultiMtl() { DeleteAllRefsFromMe(); }

int MultiMtl::NumSubMtls() { return pblock_ ? pblock_->Count(multi_mtls) : 0; }

void MultiMtl::MatchTableCounts() {
  // The SetCount calls below make the block notify, which can re-enter through NotifyRefChanged;
  // matching_ makes that nested call return at once.
  if (!pblock_ || matching_) return;
  const int n = pblock_->Count(multi_mtls);
  matching_ = true;
  for (short id : {multi_ons, multi_names, multi_ids})
    if (pblock_->Count(id) != n) pblock_->SetCount(id, n);
  matching_ = false;
}

void MultiMtl::SetNumSubMtls(int n) {
  if (!pblock_) return;
  // A negative count is clamped to 0, and an unchanged count returns without touching the block.
  if (n < 0) n = 0;
  const int old = NumSubMtls();
  if (n == old) return;
  pblock_->SetCount(multi_mtls, n);
  // The other tables follow. The block's message does that too, but not
  // while an undo or redo runs: a count set meanwhile (by a user's callback
  // that the undo runs) has no records of the undo's to bring them along.
  MatchTableCounts();
  // New slots are numbered from 1 in their default material's name and from 0 in their id. For
  // example, growing from 2 to 4 adds "Material #3" with id 2 and "Material #4" with id 3.
  for (int i = old; i < n; ++i) {
    WStr name;
    name.printf(L"Material #%d", i + 1);
    pblock_->SetValue(multi_mtls, 0, static_cast<ReferenceTarget*>(NewDefaultStdMat(name)), i);
    pblock_->SetValue(multi_ids, 0, i, i);
  }
  // Every slot is bound again, so each one is announced after the count
  // changed.
  for (int i = 0; i < std::min(old, n); ++i)
    pblock_->SetValue(multi_mtls, 0, pblock_->GetReferenceTarget(multi_mtls, 0, i), i);
}

Mtl* MultiMtl::GetSubMtl(int i) {
  if (!pblock_ || i < 0 || i >= NumSubMtls()) return nullptr;
  // An entry in the table that is not an Mtl reads as null.
  return dynamic_cast<Mtl*>(pblock_->GetReferenceTarget(multi_mtls, 0, i));
}

void MultiMtl::SetSubMtl(int i, Mtl* m) {
  if (!pblock_ || i < 0 || i >= NumSubMtls()) return;
  pblock_->SetValue(multi_mtls, 0, static_cast<ReferenceTarget*>(m), i);
}

MSTR MultiMtl::GetSubMtlSlotName(int i, bool) {
  WStr s;
  // The name comes from the index alone, even when i is out of range; the names table and the
  // localized flag are not read. For example, i = 0 gives "Material #1".
  s.printf(L"Material #%d", i + 1);
  return s;
}

BOOL MultiMtl::IsSlotOn(int i) {
  return pblock_ && i >= 0 && i < NumSubMtls() ? (pblock_->GetInt(multi_ons, 0, i) ? TRUE : FALSE) : FALSE;
}

void MultiMtl::SetSlotOn(int i, BOOL on) {
  if (pblock_ && i >= 0 && i < NumSubMtls()) pblock_->SetValue(multi_ons, 0, on ? TRUE : FALSE, i);
}

WStr MultiMtl::GetSlotName(int i) {
  if (!pblock_ || i < 0 || i >= NumSubMtls()) return WStr();
  const MCHAR* s = pblock_->GetStr(multi_names, 0, i);
  // A null string in the table comes back as an empty WStr.
  return s ? WStr(s) : WStr();
}

void MultiMtl::SetSlotName(int i, const WStr& name) {
  if (pblock_ && i >= 0 && i < NumSubMtls()) pblock_->SetValue(multi_names, 0, name.data(), i);
}

int MultiMtl::GetSlotID(int i) { return pblock_ && i >= 0 && i < NumSubMtls() ? pblock_->GetInt(multi_ids, 0, i) : 0; }

void MultiMtl::SetSlotID(int i, int id) {
  if (pblock_ && i >= 0 && i < NumSubMtls()) pblock_->SetValue(multi_ids, 0, id, i);
}

RefTargetHandle MultiMtl::GetReference(int i) { return i == 0 ? pblock_ : nullptr; }

void MultiMtl::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is not an IParamBlock2 leaves pblock_ null, and every slot accessor then returns
  // its default.
  if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
}

RefResult MultiMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  // A new count of the sub-material table, whoever set it, resizes the
  // other tables. Undo and redo bring every table back on their own.
  if (hTarget == pblock_ && message == REFMSG_CHANGE && !theHold.Restoring() && !theHold.Redoing()) {
    int tab = -1;
    // Only a message for multi_mtls as a whole, where tab stays negative, resizes the other
    // tables; a change to a single slot's entry leaves them as they are.
    if (pblock_->LastNotifyParamID(tab) == multi_mtls && tab < 0) MatchTableCounts();
  }
  // Messages are never stopped here, so they travel on to this material's dependents.
  return REF_SUCCEED;
}

IParamBlock2* MultiMtl::GetParamBlockByID(BlockID id) { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

RefTargetHandle MultiMtl::Clone(RemapDir& remap) {
  auto* m = new MultiMtl();
  // The entry is added before the block is cloned, so any reference back to this material inside
  // the block maps to the clone. The cloned block then replaces the one the constructor made.
  remap.AddEntry(this, m);
  m->ReplaceReference(0, remap.CloneRef(pblock_));
  CopyMtlBase(m, remap);
  return m;
}

// The block is not written here, because it is saved as reference 0.
IOResult MultiMtl::Save(ISave* isave) { return MtlBase::Save(isave); }

IOResult MultiMtl::Load(ILoad* iload) { return LoadSharedChunkOnly(iload); }

namespace host {

void RegisterMultiMtlClass() {
  static bool done = false;
  // The static flag makes repeated calls register the class only once.
  if (done) return;
  done = true;
  RegisterHostClass(&MultiMtlDesc());
}

}  // namespace host
