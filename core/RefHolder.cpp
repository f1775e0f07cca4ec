#include "core/RefHolder.h"

#include "core/InterfaceDescriptors.h"
#include "core/StringLoader.h"

namespace {
constexpr USHORT kCountChunk = 0x0000;
constexpr int kClassNameString = 27;
}  // namespace

RefHolder::RefHolder(int count) { SetNumRefs(count); }

// The host unlinks the references when it deletes the object; only the
// table itself is left to free, which its own destructor does.
RefHolder::~RefHolder() = default;

BOOL RefHolder::SetNumRefs(int count) {
  if (count < 0 || count > kMaxRefs) return FALSE;
  // Slots that leave the table give up their references while the host can
  // still reach them through SetReference.
  for (int i = refs_.Count() - 1; i >= count; --i)
    if (refs_[i]) DeleteReference(i);
  int old = refs_.Count();
  refs_.SetCount(count);
  for (int i = old; i < count; ++i) refs_[i] = nullptr;
  return TRUE;
}

FPInterface* RefHolder::GetInterface(Interface_ID id) {
  if (id == REFHOLDER_INTERFACE_ID) return static_cast<RefHolderInterface*>(this);
  return GeomObject::GetInterface(id);
}

void RefHolder::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kClassNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"RefHolder");
}

RefTargetHandle RefHolder::GetReference(int i) {
  if (i < 0 || i >= refs_.Count()) return nullptr;
  return refs_[i];
}

void RefHolder::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0 || i >= refs_.Count()) return;
  refs_[i] = rtarg;
}

IOResult RefHolder::Save(ISave* isave) {
  int count = refs_.Count();
  ULONG written = 0;
  isave->BeginChunk(kCountChunk);
  isave->Write(&count, sizeof count, &written);
  isave->EndChunk();
  return IO_OK;
}

IOResult RefHolder::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      int count = 0;
      ULONG read = 0;
      res = iload->Read(&count, sizeof count, &read);
      // A count no holder can have means a damaged file.
      if (res == IO_OK && !SetNumRefs(count)) res = IO_ERROR;
    }
    iload->CloseChunk();
    if (res != IO_OK) break;
  }
  return res == IO_END ? IO_OK : res;
}

RefTargetHandle RefHolder::Clone(RemapDir& remap) {
  auto* clone = new RefHolder(refs_.Count());
  for (int i = 0; i < refs_.Count(); ++i) clone->ReplaceReference(i, remap.CloneRef(refs_[i]));
  return clone;
}

void* CreateRefHolderObject(BOOL /*loading*/) { return static_cast<Animatable*>(new RefHolder); }
