/*
 * Implements a target whose slots live in a growable table that only gets longer through
 * AppendRef, except RemoveAllRefs, which empties it. Every slot change goes through
 * ReplaceReference or DeleteReference, so the reference graph stays linked. Save writes only the
 * slot count. Load rebuilds that many empty slots, and the host then fills them with the saved
 * references. A static initializer registers the class when the module loads.
 */
#include "ReferenceContainer.h"

#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kCountChunk = 0x0100;
// More slots than any tool keeps; a larger count in a file is damage.
constexpr int kMaxSlots = 1 << 20;

}  // namespace

ReferenceContainer::~ReferenceContainer() { DeleteAllRefsFromMe(); }

void ReferenceContainer::GetClassName(WStr& s, bool /*localized*/) const { s = WStr(L"ReferenceContainer"); }

// The null slot is appended first because ReplaceReference answers REF_FAIL for an index at or
// past NumRefs. For an empty table, the new index is 0.
int ReferenceContainer::AppendRef(ReferenceTarget* target) {
  refs_.Append(nullptr);
  const int index = refs_.Count() - 1;
  if (target) ReplaceReference(index, target);
  return index;
}

// Slots are released last to first, each through DeleteReference, which may delete a target left
// without real holders. The count is zeroed only afterwards, because each DeleteReference needs
// its index inside NumRefs.
void ReferenceContainer::RemoveAllRefs() {
  for (int i = refs_.Count() - 1; i >= 0; --i)
    if (refs_[i]) DeleteReference(i);
  refs_.ZeroCount();
}

RefTargetHandle ReferenceContainer::GetReference(int i) { return i >= 0 && i < refs_.Count() ? refs_[i] : nullptr; }

void ReferenceContainer::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < refs_.Count()) refs_[i] = rtarg;
}

// The mapping is recorded before the slots are cloned, so a cycle back to this container resolves
// to the clone. A null or uncloneable target yields an empty slot, which keeps the slot indices
// aligned.
RefTargetHandle ReferenceContainer::Clone(RemapDir& remap) {
  auto* clone = new ReferenceContainer();
  remap.AddEntry(this, clone);
  for (ReferenceTarget* target : refs_) clone->AppendRef(remap.CloneRef(target));
  return clone;
}

IOResult ReferenceContainer::Save(ISave* isave) {
  const int count = refs_.Count();
  ULONG written = 0;
  isave->BeginChunk(kCountChunk);
  IOResult res = isave->Write(&count, sizeof count, &written);
  isave->EndChunk();
  return res;
}

// A missing, negative, oversized or repeated count chunk is treated as damage. Unknown chunks are
// closed and skipped, and IO_END, meaning no more chunks, counts as success.
IOResult ReferenceContainer::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      int count = 0;
      ULONG read = 0;
      res = iload->Read(&count, sizeof count, &read);
      if (res == IO_OK && (count < 0 || count > kMaxSlots || refs_.Count() != 0)) res = IO_ERROR;
      if (res == IO_OK) {
        refs_.SetCount(count);
        for (int i = 0; i < count; ++i) refs_[i] = nullptr;
      }
    }
    if (iload->CloseChunk() != IO_OK && res == IO_OK) res = IO_ERROR;
    if (res != IO_OK) break;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

// The descriptor is static, so the pointer handed to RegisterHostClass stays valid.
void RegisterReferenceContainerClass() {
  static bool done = false;
  if (done) return;
  done = true;
  static StdClassDesc desc(REF_TARGET_CLASS_ID, REFERENCE_CONTAINER_CLASS_ID, L"ReferenceContainer", L"Scene",
                           [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new ReferenceContainer()); });
  RegisterHostClass(&desc);
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterReferenceContainerClass(), true);
}  // namespace
