#include "model/RefMaterial.h"

#include "core/ErrorReport.h"
#include "core/StringLoader.h"

namespace {

constexpr int kTypeNameString = 26;
constexpr int kMaxRefAnims = 1 << 20;

constexpr USHORT kStampChunk = 0x0000;
constexpr USHORT kNameChunk = 0x0009;
constexpr USHORT kFlagsChunk = 0x000A;
constexpr USHORT kOverrideNameChunk = 0x000B;
constexpr USHORT kRefAnimCountChunk = 0x0022;

}  // namespace

RefMaterial::RefMaterial(BOOL loading) : RefBase(loading) {}

RefMaterial::RefMaterial(Mtl* material, VantorelHelper* owner) : RefBase(FALSE) {
  Owner = owner;
  const MCHAR* failure = nullptr;
  WStr text;
  try {
    ReplaceReference(0, material);
    if (material) Name = WStr(material->GetName());
    CreateRefAnims();
  } catch (const MAXException& e) {
    failure = L"Error Creating RefMaterial";
    text = e.GetMessage();
  } catch (...) {
    failure = L"Unknown Error Creating RefMaterial";
  }
  if (failure) {
    WStr message = WStr(failure) + L"\n" + DescribeTarget(material);
    if (!text.isNull()) message += WStr(L"\n\n") + text;
    throw MAXException(message, 0);
  }
}

void RefMaterial::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kTypeNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"RefMaterial");
}

WStr RefMaterial::GetTypeName() {
  const MCHAR* name = GetString(kTypeNameString);
  return name ? WStr(name) : WStr(L"RefMaterial");
}

BOOL RefMaterial::HasOverrides() { return RefBase::HasOverrides() || Flags != 0 ? TRUE : FALSE; }

RefTargetHandle RefMaterial::Clone(RemapDir& remap) {
  auto* clone = new RefMaterial(FALSE);
  BaseClone(this, clone, remap);
  clone->Name = Name;
  clone->Flags = Flags;
  clone->OverrideName = OverrideName;
  return clone;
}

IOResult RefMaterial::Save(ISave* isave) {
  IOResult first = IO_OK;
  auto keep = [&first](IOResult r) {
    if (first == IO_OK && r != IO_OK) first = r;
  };
  ULONG written = 0;
  float stamp = REFBASE_FILE_STAMP;
  isave->BeginChunk(kStampChunk);
  keep(isave->Write(&stamp, sizeof stamp, &written));
  isave->EndChunk();
  isave->BeginChunk(kNameChunk);
  keep(isave->WriteWString(Name.data()));
  isave->EndChunk();
  isave->BeginChunk(kFlagsChunk);
  keep(isave->Write(&Flags, sizeof Flags, &written));
  isave->EndChunk();
  if (Flags & REFMTL_OVR_NAME) {
    isave->BeginChunk(kOverrideNameChunk);
    keep(isave->WriteWString(OverrideName.data()));
    isave->EndChunk();
  }
  int count = RefAnims.Count();
  isave->BeginChunk(kRefAnimCountChunk);
  keep(isave->Write(&count, sizeof count, &written));
  isave->EndChunk();
  return first;
}

IOResult RefMaterial::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (iload->CurChunkID()) {
      case kStampChunk: {
        float stamp = 0.0f;
        res = iload->Read(&stamp, sizeof stamp, &read);
        break;
      }
      case kNameChunk:
        res = iload->ReadWStringChunk(Name);
        break;
      case kFlagsChunk:
        res = iload->Read(&Flags, sizeof Flags, &read);
        break;
      case kOverrideNameChunk:
        res = iload->ReadWStringChunk(OverrideName);
        break;
      case kRefAnimCountChunk: {
        int count = 0;
        res = iload->Read(&count, sizeof count, &read);
        if (res == IO_OK && (count < 0 || count > kMaxRefAnims)) res = IO_ERROR;
        if (res == IO_OK) {
          RefAnims.SetCount(count);
          for (int j = 0; j < count; ++j) RefAnims[j] = nullptr;
        }
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK && closed != IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  RefAnims.ZeroCount();
  return res;
}

RefMaterial* GetRefMaterialFromMtl(Animatable* material) {
  RefBase* record = GetRefBaseFromAnim(material);
  if (!record || record->ClassID() != REFMATERIAL_CLASS_ID) return nullptr;
  return static_cast<RefMaterial*>(record);
}

void* CreateRefMaterialObject(BOOL loading) {
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new RefMaterial(loading)));
}
