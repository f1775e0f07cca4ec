// The record of a referenced material: the material's name in the
// referenced file, the user's name for it and its flag word. The record
// shows the material as its one sub-anim, so record paths start above the
// material. Its rename tracking and update build on this class.
#pragma once

#include <cstdint>

#include "Mtl.h"
#include "model/RefBase.h"

constexpr Class_ID REFMATERIAL_CLASS_ID(0x8663dfa6, 0x3f273885);

constexpr std::uint16_t REFMTL_LOC_DEP = 0x1;
constexpr std::uint16_t REFMTL_OVR_NAME = 0x2;
constexpr std::uint16_t REFMTL_NAME_UNPREFIXED = 0x4;

class RefMaterial : public RefBase {
 public:
  explicit RefMaterial(BOOL loading = FALSE);
  // A record of material owned by owner: references the material, stores
  // its name and records the RefAnim tree. A failure is raised as "Error
  // Creating RefMaterial".
  RefMaterial(Mtl* material, VantorelHelper* owner);

  Class_ID ClassID() override { return REFMATERIAL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return Target; }
  WStr SubAnimName(int i, bool localized = true) override { return WStr(L"Material"); }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  Animatable* GetSubAnimRoot() override { return this; }
  BOOL HasOverrides() override;
  WStr GetTypeName() override;

  Mtl* GetMaterial() { return dynamic_cast<Mtl*>(Target); }
  WStr GetName() const { return Name; }
  std::uint16_t GetFlags() const { return Flags; }

 protected:
  WStr Name;
  std::uint16_t Flags = 0;
  WStr OverrideName;
};

RefMaterial* GetRefMaterialFromMtl(Animatable* material);
void* CreateRefMaterialObject(BOOL loading);
