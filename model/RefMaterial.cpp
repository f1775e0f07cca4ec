#include "model/RefMaterial.h"

#include "core/ErrorReport.h"
#include "core/StringLoader.h"

namespace {

constexpr int kTypeNameString = 26;

// The material record's own chunks, between the stamp and the entry count.
constexpr USHORT kNameChunk = 0x0009;
constexpr USHORT kFlagsChunk = 0x000A;
constexpr USHORT kOverrideNameChunk = 0x000B;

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
  FirstIOError err;
  SaveStampChunk(isave, err);
  WriteStringChunk(isave, kNameChunk, Name, err);
  WriteValueChunk(isave, kFlagsChunk, Flags, err);
  if (Flags & REFMTL_OVR_NAME) WriteStringChunk(isave, kOverrideNameChunk, OverrideName, err);
  SaveRefAnimCountChunk(isave, err);
  return err.Result();
}

IOResult RefMaterial::Load(ILoad* iload) {
  return LoadRecordChunks(iload, [&](USHORT id) -> IOResult {
    ULONG read = 0;
    switch (id) {
      case kNameChunk:
        return iload->ReadWStringChunk(Name);
      case kFlagsChunk:
        return iload->Read(&Flags, sizeof Flags, &read);
      case kOverrideNameChunk:
        return iload->ReadWStringChunk(OverrideName);
      default:
        return IO_OK;
    }
  });
}

RefMaterial* GetRefMaterialFromMtl(Animatable* material) {
  RefBase* record = GetRefBaseFromAnim(material);
  if (!record || record->ClassID() != REFMATERIAL_CLASS_ID) return nullptr;
  return static_cast<RefMaterial*>(record);
}

void* CreateRefMaterialObject(BOOL loading) {
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new RefMaterial(loading)));
}
