// The parts a map is built of, as a real map holds them below itself:
//
//   StdUVGen   (0xC20, Class_ID(0x100, 0))  "UVW Coordinates": how the map
//              lies on a surface; its block (reference 0, block id 0) has
//              uv_u_tiling and uv_v_tiling (TYPE_FLOAT, animatable,
//              default 1).
//   StdTexOut  (0xC40, Class_ID(0x1200, 0)) "Output": what the map's
//              colour is scaled by; its block (reference 0, block id 0)
//              has texout_amount (TYPE_FLOAT, animatable, default 1).
//
// Each has its block as its one reference, sub-anim and parameter block;
// values change through the block (undoable; the block's dependents hear
// which parameter). Saving: the shared part (MtlBase::Save) is the only
// chunk; the block is the reference, which the scene file keeps.
#pragma once

#include "Mtl.h"

class ParamBlockDesc2;

constexpr Class_ID STDUV_CLASS_ID(0x00000100, 0);
constexpr Class_ID STDTEXOUT_CLASS_ID(0x00001200, 0);

enum UVGenParam : short { uv_u_tiling = 0, uv_v_tiling = 1 };
enum TexOutParam : short { texout_amount = 0 };

// What both parts share: one parameter block, their only reference.
class HOST_API MapPart : public MtlBase {
 public:
  ~MapPart() override;
  IParamBlock2* GetParamBlock() const { return pblock_; }

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  // Only a parameter block fits the slot; anything else leaves it.
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  IOResult Save(ISave* isave) override { return MtlBase::Save(isave); }
  IOResult Load(ILoad* iload) override { return LoadSharedChunkOnly(iload); }

 protected:
  // For the constructors: a new block of the class's description.
  void MakeBlock(ParamBlockDesc2& desc);
  // For Clone: the block and the shared part into copy.
  RefTargetHandle CloneInto(MapPart* copy, RemapDir& remap);

 private:
  IParamBlock2* pblock_ = nullptr;
};

class HOST_API StdUVGen : public MapPart {
 public:
  StdUVGen();
  SClass_ID SuperClassID() override { return UVGEN_CLASS_ID; }
  Class_ID ClassID() override { return STDUV_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"UVW Coordinates"; }
  RefTargetHandle Clone(RemapDir& remap) override { return CloneInto(new StdUVGen(), remap); }
};

class HOST_API StdTexOut : public MapPart {
 public:
  StdTexOut();
  SClass_ID SuperClassID() override { return TEXOUTPUT_CLASS_ID; }
  Class_ID ClassID() override { return STDTEXOUT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Output"; }
  RefTargetHandle Clone(RemapDir& remap) override { return CloneInto(new StdTexOut(), remap); }
};

namespace host {
// Registers both classes with the class directory (with the other
// material classes).
void RegisterMapPartClasses();
}  // namespace host
