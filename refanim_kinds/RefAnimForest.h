// The record of a Forest scatter object: a record that watches the
// object's references, for which only a change of what the object
// scatters (part id 2) is the user's change of the whole object.
#pragma once

#include "refanim_kinds/RefAnimWithRefs.h"

constexpr Class_ID REFANIM_FOREST_CLASS_ID(0x3003A, 0);

class RefAnimForest : public RefAnimWithRefs {
 public:
  Class_ID ClassID() override { return REFANIM_FOREST_CLASS_ID; }
  RefTargetHandle Clone(RemapDir& remap) override;
  BOOL IsIgnoredChange(PartID partID) override;
  WStr GetTypeName() override;
};

// The registry's creator of the class.
void* CreateRefAnimForestObject(BOOL loading);
