// The Multi/Sub-Object material (0xC00, Class_ID(0x200, 0)): numbered
// slots, each with a sub-material, an on/off state, a name and a material
// id. The slots live in the material's parameter block (its reference 0
// and parameter block 0) as four tables of one entry per slot:
//   multi_mtls  (0) the sub-materials (the block references them)
//   multi_ons   (1) the on/off states
//   multi_names (2) the slot names
//   multi_ids   (3) the material ids
// Every edit goes through the block, so it is undoable and the block's
// dependents hear which parameter and slot changed. A new count of
// multi_mtls, from the material or set on the block directly, resizes the
// other three tables to match. After SetNumSubMtls the material binds
// every slot's sub-material again, so that each slot is announced.
// Sub-anim i is the sub-material of slot i.
#pragma once

#include "Mtl.h"

class IParamBlock2;

enum MultiMtlParam : short {
  multi_mtls = 0,
  multi_ons = 1,
  multi_names = 2,
  multi_ids = 3,
};

class HOST_API MultiMtl : public Mtl {
 public:
  MultiMtl();
  ~MultiMtl() override;
  Class_ID ClassID() override { return MULTI_MTL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Multi/Sub-Object"; }

  // The number of slots (negative: 0). Slots that go drop their
  // sub-materials; new slots get a new standard material each, on, with
  // their index as material id.
  void SetNumSubMtls(int n);
  int NumSubMtls() override;
  Mtl* GetSubMtl(int i) override;
  void SetSubMtl(int i, Mtl* m) override;  // i outside the slots: nothing
  MSTR GetSubMtlSlotName(int i, bool localized = true) override;

  // Slot i's state, name and id; i outside the slots: nothing / empty / 0.
  BOOL IsSlotOn(int i);
  void SetSlotOn(int i, BOOL on);
  WStr GetSlotName(int i);
  void SetSlotName(int i, const WStr& name);
  int GetSlotID(int i);
  void SetSlotID(int i, int id);

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  int NumSubs() override { return NumSubMtls(); }
  Animatable* SubAnim(int i) override { return GetSubMtl(i); }
  WStr SubAnimName(int i, bool localized = true) override { return GetSubMtlSlotName(i, localized); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  // Makes the tables 1 to 3 as long as table 0.
  void MatchTableCounts();

  IParamBlock2* pblock_ = nullptr;
  bool matching_ = false;
};

namespace host {
// Registers the class with the class directory (with the other material
// classes).
HOST_API void RegisterMultiMtlClass();
}  // namespace host
