// The cloth modifiers: two classes whose simulation settings the user
// changes in their own panels. The stand-in keeps no settings; a user's
// edit tells the dependents REFMSG_CHANGE with part id 2, and on the
// second class also with the part id of its object properties.
#pragma once

#include "Modifier.h"

constexpr Class_ID CLOTH_MOD_CLASS_ID(0x67C1CD47, 0x7782F878);
constexpr Class_ID GARMENT_MOD_CLASS_ID(0x0EE23DE9, 0xFA432946);
constexpr PartID CLOTH_PART_SETTINGS = 2;
constexpr PartID CLOTH_PART_OBJECT_PROPS = 0x23FF;

class HOST_API ClothModifier : public Modifier {
 public:
  explicit ClothModifier(Class_ID cid) : cid_(cid) {}
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool) const override { s = cid_ == CLOTH_MOD_CLASS_ID ? L"Cloth" : L"Garment Maker"; }
  RefTargetHandle Clone(RemapDir& remap) override;
  // The user changed a setting; part is one of the two part ids.
  void UserEdit(PartID part) { NotifyDependents(FOREVER, part, REFMSG_CHANGE); }

 private:
  Class_ID cid_;
};

namespace host {
void RegisterClothModifierClasses();
}  // namespace host
