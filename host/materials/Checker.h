// The Checker map (0xC10, Class_ID(0x250, 0)) "Checker": squares of two
// colours, repeated `tiling` times across the map, where a map in either
// colour's slot stands in for that colour.
//
//   reference 0  its parameter block (block id 0, also parameter block 0):
//                checker_color1, checker_color2 (TYPE_RGBA, animatable),
//                checker_tiling (TYPE_FLOAT, animatable, 0.01..1000),
//                checker_map1, checker_map2 (TYPE_TEXMAP, sub-anims of the
//                block): the maps of colour 1 and 2 (may be null)
//
// The maps live in the block as the standard material keeps its map, so a
// map put in a slot is a change of a block value: undoable through the
// block, saved, opened and cloned with it, and heard by the block's
// dependents as the parameter that changed. The two maps are the map's
// texture-map slots 0 and 1. Its sub-anims: 0 the block, 1 and 2 the maps
// (which are no references of the Checker itself; the block holds them).
//
// Saving: the shared part (MtlBase::Save) is its only chunk; the block is
// its reference, which the scene file keeps.
#pragma once

#include "Mtl.h"

class IParamBlock2;

constexpr Class_ID CHECKER_TEX_CLASS_ID(0x00000250, 0);

enum CheckerParam : short {
  checker_color1 = 0,  // TYPE_RGBA
  checker_color2 = 1,  // TYPE_RGBA
  checker_tiling = 2,  // TYPE_FLOAT
  checker_map1 = 3,    // TYPE_TEXMAP
  checker_map2 = 4,    // TYPE_TEXMAP
};

class HOST_API Checker : public Texmap {
 public:
  // The number of texture-map slots (one a colour).
  static constexpr int kNumMaps = 2;

  Checker();
  ~Checker() override;
  Class_ID ClassID() override { return CHECKER_TEX_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Checker"; }

  IParamBlock2* GetParamBlock() const { return pblock_; }
  // Colour i (0 or 1) and the tiling at time t (a missing block: black, 1).
  Color GetColor(int i, TimeValue t);
  void SetColor(int i, Color c, TimeValue t);
  float GetTiling(TimeValue t);
  void SetTiling(float tiling, TimeValue t);
  Interval Validity(TimeValue t) override;

  int NumSubTexmaps() override { return kNumMaps; }
  Texmap* GetSubTexmap(int i) override;
  // i outside the slots, or a map that is or holds this one: nothing.
  void SetSubTexmap(int i, Texmap* m) override;
  MSTR GetSubTexmapSlotName(int i, bool localized = true) override;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1 + kNumMaps; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == kBlockRef ? kBlockRef : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  static constexpr int kBlockRef = 0;
  static constexpr int kFirstMapSub = 1;

  IParamBlock2* pblock_ = nullptr;
};

namespace host {
// Registers the class with the class directory (with the other material
// classes).
HOST_API void RegisterCheckerClass();
}  // namespace host
