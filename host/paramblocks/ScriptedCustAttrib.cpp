/*
 * Implements a custom attribute whose parameters live in one old-style parameter block, held in
 * reference slot 0 and shown as its only sub-anim. The constructor builds that block from a list
 * of specs with their names and defaults. Clone copies the name and clones the block through the
 * remap. Save and Load keep only the name, in its own chunk. The class registers itself once when
 * the library loads.
 */
#include "ScriptedCustAttrib.h"

#include "ChunkIO.h"
#include "Hold.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kNameChunk = 0x0100;
constexpr const MCHAR* kBlockName = L"Parameters";

host::StdClassDesc& ScriptedAttribDesc() {
  static host::StdClassDesc desc(CUST_ATTRIB_CLASS_ID, SCRIPTED_CUSTATTRIB_CLASS_ID, L"Scripted Attribute", L"",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new ScriptedCustAttrib()); });
  return desc;
}

}  // namespace

ScriptedCustAttrib::ScriptedCustAttrib(const WStr& name, const std::vector<AttributeParamSpec>& params) : name_(name) {
  std::vector<ParamBlockDescID> ids;
  for (size_t k = 0; k < params.size(); ++k)
    ids.push_back(ParamBlockDescID{params[k].type, nullptr, TRUE, static_cast<DWORD>(k)});
  IParamBlock* block = CreateParameterBlock(ids.data(), static_cast<int>(ids.size()));
  {
    // The defaults belong to the new block, not to any undoable step.
    host::HoldSuspendScope suspend;
    for (size_t k = 0; k < params.size(); ++k) {
      const int i = static_cast<int>(k);
      block->SetParamName(i, params[k].name);
      // An int parameter's default is truncated from defaultValue, so 2.7 becomes 2; other types
      // take the value as given.
      if (params[k].type == TYPE_INT)
        block->SetValue(i, 0, static_cast<int>(params[k].defaultValue));
      else
        block->SetValue(i, 0, params[k].defaultValue);
    }
    // The reference is also set inside the suspended scope, so taking the block into slot 0 is
    // left out of undo.
    ReplaceReference(0, block);
  }
}

ScriptedCustAttrib::~ScriptedCustAttrib() { DeleteAllRefsFromMe(); }

RefTargetHandle ScriptedCustAttrib::GetReference(int i) { return i == 0 ? block_ : nullptr; }

void ScriptedCustAttrib::SetReference(int i, RefTargetHandle rtarg) {
  if (i != 0) return;
  if (!rtarg) {
    block_ = nullptr;
    return;
  }
  // A non-null target that is not an IParamBlock is ignored, and block_ keeps its previous value.
  if (auto* block = dynamic_cast<IParamBlock*>(rtarg)) block_ = block;
}

Animatable* ScriptedCustAttrib::SubAnim(int i) { return i == 0 ? block_ : nullptr; }

WStr ScriptedCustAttrib::SubAnimName(int i, bool) { return i == 0 ? WStr(kBlockName) : WStr(); }

RefTargetHandle ScriptedCustAttrib::Clone(RemapDir& remap) {
  auto* copy = new ScriptedCustAttrib();
  copy->name_ = name_;
  // The copy is registered before the block is cloned, so the remap already knows it during
  // CloneRef.
  remap.AddEntry(this, copy);
  if (block_) copy->ReplaceReference(0, remap.CloneRef(block_));
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ScriptedCustAttrib::Save(ISave* isave) { return host::WriteStringChunk(isave, kNameChunk, name_); }

IOResult ScriptedCustAttrib::Load(ILoad* iload) {
  IOResult res = IO_OK;
  // Reads until OpenChunk stops: unknown chunks are skipped, a failed name read returns at once,
  // and IO_END, the normal end, becomes IO_OK.
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult read = iload->CurChunkID() == kNameChunk ? iload->ReadWStringChunk(name_) : IO_OK;
    iload->CloseChunk();
    if (read != IO_OK) return read;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterScriptedCustAttribClass() {
  // done makes repeated calls, including the one at library load, register the class only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&ScriptedAttribDesc());
}

}  // namespace host

namespace {
// At library load, so that scene files find the class from the start.
const bool g_scriptedAttribRegistered = (host::RegisterScriptedCustAttribClass(), true);
}  // namespace
