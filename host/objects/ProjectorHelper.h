// The projector helper (superclass 0x50, Class_ID (0x5A1C0D11, 0x3E27F0A4)):
// a helper that projects a map onto what lies in front of it. Its values
// are one parameter block (reference 0, its one sub-anim "Parameters"):
//
//   map         TYPE_TEXMAP, P_OWNERS_REF: the projected map. The helper
//               keeps it in its own reference slot 1, so the map can be
//               changed through the helper's slot as well as through the
//               block; a change through the slot is not announced by the
//               block.
//   label       TYPE_STRING: the caption shown beside the helper.
//   tiling      TYPE_POINT2: the map's repeats in U and V.
//   clipPlane   TYPE_POINT4: the plane (a, b, c, d) beyond which nothing
//               is projected.
//   projection  TYPE_MATRIX3: the projection's frame relative to the helper.
//   channels    TYPE_INT_TAB (one item, the user may add and remove items):
//               the map channels the projection writes.
//
// Scripts make one with projector (keywords: node properties and the
// parameters by name) and read and set the parameters by name.
#pragma once

#include "Object.h"
#include "ParamBlock2.h"

constexpr Class_ID PROJECTOR_HELPER_CLASS_ID(0x5A1C0D11, 0x3E27F0A4);

enum ProjectorParams : ParamID {
  projector_map = 0,
  projector_label,
  projector_tiling,
  projector_clip_plane,
  projector_projection,
  projector_channels,
};

// The helper's reference slots.
constexpr int PROJECTOR_BLOCK_REF = 0;
constexpr int PROJECTOR_MAP_REF = 1;

class HOST_API ProjectorHelper : public HelperObject {
 public:
  // A new helper gets its block; a loaded one gets it from the file.
  explicit ProjectorHelper(BOOL loading);

  Class_ID ClassID() override { return PROJECTOR_HELPER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Projector"; }
  void InitNodeName(WStr& s) override { s = L"Projector"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? PROJECTOR_BLOCK_REF : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }
  RefTargetHandle Clone(RemapDir& remap) override;

 private:
  IParamBlock2* pblock_ = nullptr;
  ReferenceTarget* map_ = nullptr;
};

namespace host {
// Registers the class with the host (once; also done when libhost loads).
HOST_API void RegisterProjectorHelperClass();
}  // namespace host
