// The record of a cloth modifier. Cloth works on the whole stack below it,
// so a user's change of its settings (or a change of the node's stack)
// makes the owning node stop tracking its object-space modifiers one by
// one: the node locks them and keeps its pipeline whole. The record never
// marks itself.
#pragma once

#include "refanim_kinds/RefAnimMod.h"

constexpr Class_ID REFANIM_CLOTH_CLASS_ID(0x3001E, 0);

class RefAnimCloth : public RefAnimMod {
 public:
  Class_ID ClassID() override { return REFANIM_CLOTH_CLASS_ID; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void ModStackChanged() override;
  WStr GetTypeName() override { return TypeNameOf(61, L"RefAnimCloth"); }
};

void* CreateRefAnimClothObject(BOOL loading);
