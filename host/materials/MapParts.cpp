/*
 * Implements two small map parts, UVW coordinates and output, through a shared base that keeps one
 * parameter block as its only reference. Each subclass constructor calls MakeBlock with its own
 * block descriptor. Clone builds a fresh instance and passes it to CloneInto. Class and block
 * descriptors are function-local statics, built on first use.
 */
#include "MapParts.h"

#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Defaults for both U and V tiling and for the output amount.
constexpr double kDefaultTiling = 1.0;
constexpr double kDefaultAmount = 1.0;

host::StdClassDesc& UVGenDesc() {
  static host::StdClassDesc desc(UVGEN_CLASS_ID, STDUV_CLASS_ID, L"UVW Coordinates", L"Maps",
                                 [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new StdUVGen()); });
  return desc;
}

host::StdClassDesc& TexOutDesc() {
  static host::StdClassDesc desc(TEXOUTPUT_CLASS_ID, STDTEXOUT_CLASS_ID, L"Output", L"Maps",
                                 [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new StdTexOut()); });
  return desc;
}

// Two animatable float parameters, U_Tiling and V_Tiling, both defaulting to 1.
ParamBlockDesc2& UVGenBlockDesc() {
  // clang-format off
  static ParamBlockDesc2* desc = new ParamBlockDesc2(
      0, L"Coordinates", 0, &UVGenDesc(), P_AUTO_CONSTRUCT, 0,
      uv_u_tiling, L"U_Tiling", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, kDefaultTiling, p_end,
      uv_v_tiling, L"V_Tiling", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, kDefaultTiling, p_end,
      p_end);
  // clang-format on
  return *desc;
}

ParamBlockDesc2& TexOutBlockDesc() {
  // clang-format off
  static ParamBlockDesc2* desc = new ParamBlockDesc2(
      0, L"Output", 0, &TexOutDesc(), P_AUTO_CONSTRUCT, 0,
      texout_amount, L"Output_Amount", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, kDefaultAmount, p_end,
      p_end);
  // clang-format on
  return *desc;
}

}  // namespace

MapPart::~MapPart() { DeleteAllRefsFromMe(); }

RefTargetHandle MapPart::GetReference(int i) { return i == 0 ? pblock_ : nullptr; }

// Null clears the pointer; a non-null target that is not a block leaves it unchanged.
void MapPart::SetReference(int i, RefTargetHandle rtarg) {
  if (i != 0) return;
  auto* block = dynamic_cast<IParamBlock2*>(rtarg);
  if (block || !rtarg) pblock_ = block;
}

WStr MapPart::SubAnimName(int i, bool) { return i == 0 ? WStr(L"Parameters") : WStr(); }

IParamBlock2* MapPart::GetParamBlockByID(BlockID id) { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

// ReplaceReference routes the new block through SetReference into pblock_.
void MapPart::MakeBlock(ParamBlockDesc2& desc) { ReplaceReference(0, CreateParameterBlock2(&desc, this)); }

// The mapping is recorded before the block is cloned, and the clone replaces the block the copy's
// constructor made. The shared fields come next.
RefTargetHandle MapPart::CloneInto(MapPart* copy, RemapDir& remap) {
  remap.AddEntry(this, copy);
  copy->ReplaceReference(0, remap.CloneRef(pblock_));
  CopyMtlBase(copy, remap);
  return copy;
}

StdUVGen::StdUVGen() { MakeBlock(UVGenBlockDesc()); }

StdTexOut::StdTexOut() { MakeBlock(TexOutBlockDesc()); }

namespace host {

// This has no once-only guard of its own; RegisterMtlClasses calls it behind its guard.
void RegisterMapPartClasses() {
  RegisterHostClass(&UVGenDesc());
  RegisterHostClass(&TexOutDesc());
}

}  // namespace host
