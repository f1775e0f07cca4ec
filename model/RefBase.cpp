// The record itself: slots, marker, real-dependency rule, cloning, scene
// chunks and the published interface. The RefAnim tree and the reaction to
// structure changes are in RefBaseRefAnimTree.cpp and
// RefBaseStructureChanges.cpp.
#include "model/RefBase.h"

#include <cstring>
#include <typeinfo>

#include "MaxScript.h"
#include "core/AnimPropertyUtils.h"
#include "core/ClassDescriptors.h"
#include "core/InterfaceDescriptors.h"
#include "core/OperationState.h"
#include "core/ReferenceTransfer.h"
#include "core/StringLoader.h"
#include "core/VantorelNotifyCodes.h"
#include "refanim/RefAnim.h"
#include "refanim/ReferenceServices.h"

namespace {

constexpr USHORT kStampChunk = 0x0000;
constexpr USHORT kRefAnimCountChunk = 0x0022;
constexpr int kTypeNameString = 24;
// More records than any item can have; a larger count in a file is damage.
constexpr int kMaxRefAnims = 1 << 20;

int OverrideFlagByte(const RefAnim* record) { return record ? (record->FlagBits() & REFANIM_OVERRIDE_FLAGS) : 0; }

}  // namespace

// ------------------------------------------------------------ construction

RefBase::RefBase(BOOL /*loading*/) {}

RefBase::~RefBase() {
  // Only an armed record is registered (arming and its end keep the two in step).
  if (OperationEndArmed) UnRegisterNotification(&RefBase::OnOperationEnd, this, NOTIFY_VT_OPERATION_END);
  OperationEndArmed = 0;
  // A subclass's destructor has mostly dropped every slot already: the
  // slots are walked again only when one still holds something (links left
  // without a slot go with the maker's own end).
  bool holds = Target != nullptr;
  for (int j = 0; !holds && j < RefAnims.Count(); ++j) holds = RefAnims[j] != nullptr;
  if (holds) DeleteAllRefsFromMe();
  FreeRefSubAnim(RecordedTree);
  RecordedTree = nullptr;
  RefAnims.ZeroCount();
}

// ------------------------------------------------------------ host interface

FPInterface* RefBase::GetInterface(Interface_ID id) {
  if (id == REFBASE_INTERFACE_ID) return static_cast<RefBaseInterface*>(this);
  return ReferenceTarget::GetInterface(id);
}

void RefBase::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kTypeNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"RefBase");
}

int RefBase::NumRefs() { return 1 + RefAnims.Count(); }

RefTargetHandle RefBase::GetReference(int i) {
  if (i < 0) return nullptr;
  if (i == 0) return Target;
  if (i - 1 < RefAnims.Count()) return RefAnims[i - 1];
  return nullptr;
}

void RefBase::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0) return;
  if (i == 0) {
    if (Target) RemoveAnimProperty(Target, this);
    Target = rtarg;
    if (Target) {
      AddAnimProperty(Target, this);
      // Outside the plug-in's own operations a new item means a new
      // structure; during them the picture of the old item is kept so the
      // operation's own changes are not taken for the user's.
      if (GetOperationPhase() == VT_PHASE_NONE && !TakingFirstItem) RebuildSubAnimTree();
    }
    return;
  }
  if (i - 1 >= RefAnims.Count()) return;
  // An entry slot takes a record only; anything else leaves it as it was.
  // Only records answer the records' superclass.
  if (rtarg && rtarg->SuperClassID() != REFANIM_SUPERCLASS_ID) return;
  auto* record = static_cast<RefAnim*>(rtarg);
  RefAnim*& entry = RefAnims[i - 1];
  if (entry) entry->SetOwner(nullptr);
  entry = record;
  if (entry) entry->SetOwner(this);
}

BOOL RefBase::IsRealDependency(ReferenceTarget* rtarg) {
  if (Owner && Owner->IsPersistRef()) return TRUE;
  return HoldsForUse(rtarg);
}

BOOL RefBase::HoldsForUse(ReferenceTarget* rtarg) {
  if (!InUnloadSaveOrDuplicate()) return TRUE;
  if (rtarg == Target) return FALSE;
  if (rtarg && rtarg->SuperClassID() == REFANIM_SUPERCLASS_ID) {
    return OverrideFlagByte(static_cast<RefAnim*>(rtarg)) != 0 ? TRUE : FALSE;
  }
  return TRUE;
}

RefTargetHandle RefBase::Clone(RemapDir& remap) {
  auto* clone = new RefBase(FALSE);
  BaseClone(this, clone, remap);
  return clone;
}

void RefBase::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  if (!from || !to || from == to) return;
  auto* source = dynamic_cast<RefBase*>(from);
  auto* copy = dynamic_cast<RefBase*>(to);
  if (!source || !copy) return;
  int count = source->RefAnims.Count();
  // The clone is new: its table is sized first so that the slots exist,
  // then only the records that carry an override are cloned into them.
  copy->RefAnims.SetCount(count);
  for (int j = 0; j < count; ++j) copy->RefAnims[j] = nullptr;
  for (int j = 0; j < count; ++j) {
    RefAnim* record = source->RefAnims[j];
    if (!record || OverrideFlagByte(record) == 0) continue;
    copy->ReplaceReference(j + 1, remap.CloneRef(record), TRUE);
  }
}

// ------------------------------------------------------------ scene chunks

IOResult RefBase::Save(ISave* isave) {
  FirstIOError err;
  SaveStampChunk(isave, err);
  SaveRefAnimCountChunk(isave, err);
  // A failed write is reported so the host does not take a damaged file
  // for a good one.
  return err.Result();
}

IOResult RefBase::Load(ILoad* iload) { return LoadRecordChunks(iload, nullptr); }

void RefBase::SaveStampChunk(ISave* isave, FirstIOError& err) {
  WriteValueChunk(isave, kStampChunk, REFBASE_FILE_STAMP, err);
}

void RefBase::SaveRefAnimCountChunk(ISave* isave, FirstIOError& err) {
  WriteValueChunk(isave, kRefAnimCountChunk, RefAnims.Count(), err);
}

IOResult RefBase::LoadRecordChunks(ILoad* iload, const std::function<IOResult(USHORT id)>& readOwn) {
  IOResult res = ReadChunkLevel(iload, [&](USHORT id) -> IOResult {
    switch (id) {
      case kStampChunk: {
        float stamp = 0.0f;
        ULONG read = 0;
        return iload->Read(&stamp, sizeof stamp, &read);
      }
      case kRefAnimCountChunk: {
        int count = 0;
        // A count no record can have is damage, never an allocation.
        IOResult r = ReadBoundedCount(iload, count, kMaxRefAnims);
        if (r == IO_OK) {
          RefAnims.SetCount(count);
          for (int j = 0; j < count; ++j) RefAnims[j] = nullptr;
        }
        return r;
      }
      default:
        return readOwn ? readOwn(id) : IO_OK;
    }
  });
  if (res != IO_OK) RefAnims.ZeroCount();
  return res;
}

// ------------------------------------------------------------ published interface

ReferenceTarget* RefBase::GetRefAnim(int index) {
  if (index < 0 || index >= RefAnims.Count()) return nullptr;
  return RefAnims[index];
}

FPInterfaceDesc* RefBaseInterface::GetDesc() { return GetRefBaseInterfaceDesc(); }

FPStatus RefBaseInterface::_dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
  switch (fid) {
    case RefBaseFn::NumRefAnims:
      result.LoadInt(TYPE_INT, NumRefAnims());
      return FPS_OK;
    case RefBaseFn::GetRefAnim: {
      if (!p) MaxSDK::ThrowArrayIndexError();
      result.LoadRefTarg(TYPE_REFTARG, GetRefAnim(p->params[0].i));
      return FPS_OK;
    }
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ own virtual interface

void RefBase::RememberOverrides() {
  if (Target) Collect();
}

WStr RefBase::GetNamePrefix() { return Owner ? Owner->GetNamePrefix() : WStr(); }

BOOL RefBase::HasOverrides() {
  for (RefAnim* record : RefAnims)
    if (OverrideFlagByte(record) != 0) return TRUE;
  return FALSE;
}

BOOL RefBase::IsOwnerNested() { return Owner ? Owner->IsHelperOutsideMainScene() : FALSE; }

void RefBase::PrintData(int mode) {
  ListenerPrint(WStr(L"RefAnims: "));
  WStr number;
  if (mode == 1) {
    for (int i = 0; i < RefAnims.Count(); ++i) {
      number.printf(L"%d", i);
      ListenerPrint(WStr(L"\n\nRefAnim: ") + number);
      if (RefAnims[i])
        RefAnims[i]->PrintData();
      else
        ListenerPrint(WStr(L"\nNULL\n"));
    }
  } else {
    number.printf(L"%d", RefAnims.Count());
    ListenerPrint(number);
  }
  ListenerPrint(WStr(L"\n"));
}

WStr RefBase::GetDescription() {
  WStr text;
  text.printf(L"RefAnims: %d", RefAnims.Count());
  return text;
}

void RefBase::DropUnusedRefAnims(BOOL keep) {
  if (!keep) RemoveUnusedRefAnims();
}

WStr RefBase::GetTypeName() {
  const MCHAR* name = GetString(kTypeNameString);
  return name ? WStr(name) : WStr(L"RefBase");
}

// ------------------------------------------------------------ other operations

BOOL RefBase::IsOperationWorkingOnOwner() const {
  return IsOperationWorkingOnHelper([this] { return Owner; });
}

void RefBase::AppendRefAnim(RefAnim* record) {
  RefAnims.Append(nullptr);
  if (record) ReplaceReferenceQuietly(this, RefAnims.Count(), record);
}

void RefBase::GatherRefAnimNodes(INodeTab& nodes) {
  Tab<RefAnim*> records = RefAnims;
  for (RefAnim* record : records)
    if (record) record->CollectOwnedNodes(nodes);
}

int RefBase::FindRefAnimSlot(RefAnim* record) {
  if (!record) return -1;
  for (int j = 0; j < RefAnims.Count(); ++j)
    if (RefAnims[j] == record) return j + 1;
  return -1;
}

RefBase* GetRefBaseFromAnim(Animatable* anim) {
  if (!anim) return nullptr;
  // Only a record answers the marker's id.
  return static_cast<RefBase*>(GetAnimProperty(anim, APROP_REFBASE));
}

void* CreateRefBaseObject(BOOL loading) {
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new RefBase(loading)));
}
