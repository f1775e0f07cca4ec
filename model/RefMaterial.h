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
  RefMaterial(Mtl* material, ReferenceServices* owner);

  Class_ID ClassID() override { return REFMATERIAL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return Target; }
  WStr SubAnimName(int i, bool localized = true) override { return WStr(L"Material"); }
  int SubNumToRefNum(int subNum) override { return 0; }
  // Only the material may move to another holder, and only while an
  // operation moves it: outside one, a transfer is the user's swap
  // (replaceInstances) of the file's material for another, which the
  // nodes record; the record stays with the file's material.
  BOOL CanTransferReference(int i) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  BOOL HoldsForUse(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  Animatable* GetSubAnimRoot() override { return this; }
  BOOL HasOverrides() override;
  WStr GetTypeName() override;
  WStr GetDescription() override;
  void PrintData(int mode) override;
  void Collect() override;
  // Moves the record to a freshly merged material: the scene material
  // library entries holding the old material get the new one (through the
  // library's references), then the user's name is put back.
  void Update(ReferenceTarget* newTarget) override;
  // Renames the material to prefix + "_" + its name (the user's name when
  // it has one); nothing without a material or for an unprefixed name.
  void ApplyNamePrefix(WStr prefix) override;
  void ApplyOverrideName();
  WStr GetOverrideName() const { return OverrideName; }

  Mtl* GetMaterial() { return dynamic_cast<Mtl*>(Target); }
  WStr GetName() const { return Name; }
  // The file now names the material as given (it was written from the
  // scene): the record is found by that name from now on.
  void FollowFileName(const WStr& name) { Name = name; }
  std::uint16_t GetFlags() const { return Flags; }

 protected:
  // Lets go of the material and raises message with the record's
  // description (or the material's name) and the exception's text.
  // The user renamed the material.
  void RecordRename();
  [[noreturn]] void ThrowError(Mtl* material, const WStr& message, const MAXException* exception);

  WStr Name;
  std::uint16_t Flags = 0;
  WStr OverrideName;
};

RefMaterial* GetRefMaterialFromMtl(Animatable* material);
void* CreateRefMaterialObject(BOOL loading);
