/*
 * Defines a geometry object class with four parameter blocks in slots 0 to 3, a rail node in slot
 * 4 and a style string kept outside the references. The blocks and the rail change through
 * ReplaceReference. The style changes through SetStyle, which puts an undo record and tells the
 * dependents REFMSG_CHANGE. Only the style is written by Save and read back by Load. The class
 * registers itself once, at static initialisation.
 */
#include "RailCloneObject.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kStyleChunk = 0x0100;

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(GEOMOBJECT_CLASS_ID, RAILCLONE_OBJECT_CLASS_ID, L"RailClone Pro", L"Itoo Software",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new RailCloneObject); });
  return desc;
}

// The four descriptions are built together on the first call, and i must be 0 to
// kRailCloneNumBlocks-1 because it indexes the array without a check.
ParamBlockDesc2& BlockDesc(int i) {
  // clang-format off
  static ParamBlockDesc2* general = new ParamBlockDesc2(
      0, L"General", 0, &Desc(), P_AUTO_CONSTRUCT, 0,
      kRailCloneBlockParam, L"segments", TYPE_INT, 0, 0, p_default, 1, p_end,
      p_end);
  static ParamBlockDesc2* display = new ParamBlockDesc2(
      1, L"Display", 0, &Desc(), P_AUTO_CONSTRUCT, 1,
      kRailCloneBlockParam, L"proxy", TYPE_BOOL, 0, 0, p_default, FALSE, p_end,
      p_end);
  static ParamBlockDesc2* rendering = new ParamBlockDesc2(
      2, L"Rendering", 0, &Desc(), P_AUTO_CONSTRUCT, 2,
      kRailCloneBlockParam, L"renderMode", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  static ParamBlockDesc2* style = new ParamBlockDesc2(
      3, L"Style", 0, &Desc(), P_AUTO_CONSTRUCT, 3,
      kRailCloneBlockParam, L"styleState", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  ParamBlockDesc2* all[kRailCloneNumBlocks] = {general, display, rendering, style};
  return *all[i];
}

}  // namespace

// Block i goes into slot i, which matches how GetReference and SubAnim index blocks_.
RailCloneObject::RailCloneObject() {
  for (int i = 0; i < kRailCloneNumBlocks; ++i) ReplaceReference(i, CreateParameterBlock2(&BlockDesc(i), this));
}

RailCloneObject::~RailCloneObject() { DeleteAllRefsFromMe(); }

// Setting the same style puts no undo record and sends no message. Otherwise undo applies the old
// string and redo the new one, and each notifies the dependents just as the first apply does.
void RailCloneObject::SetStyle(const WStr& style) {
  if (style == style_) return;
  WStr old = style_;
  auto apply = [this](const WStr& s) {
    style_ = s;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, style] { apply(style); });
  apply(style);
}

// A change of rail reaches the dependents as REFMSG_CHANGE, as a new style does; setting the same
// node does nothing.
void RailCloneObject::SetRailNode(INode* node) {
  if (node == rail_) return;
  ReplaceReference(kRailCloneRailSlot, node);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

RefTargetHandle RailCloneObject::GetReference(int i) {
  if (i >= 0 && i < kRailCloneNumBlocks) return blocks_[i];
  return i == kRailCloneRailSlot ? rail_ : nullptr;
}

// A target of the wrong type in a block slot or the rail slot is stored as null.
void RailCloneObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < kRailCloneNumBlocks) blocks_[i] = dynamic_cast<IParamBlock2*>(rtarg);
  if (i == kRailCloneRailSlot) rail_ = dynamic_cast<INode*>(rtarg);
}

Animatable* RailCloneObject::SubAnim(int i) { return i >= 0 && i < kRailCloneNumBlocks ? blocks_[i] : nullptr; }

WStr RailCloneObject::SubAnimName(int i, bool) {
  static const MCHAR* const kNames[kRailCloneNumBlocks] = {L"General", L"Display", L"Rendering", L"Style"};
  return i >= 0 && i < kRailCloneNumBlocks ? WStr(kNames[i]) : WStr();
}

IParamBlock2* RailCloneObject::GetParamBlock(int i) {
  return i >= 0 && i < kRailCloneNumBlocks ? blocks_[i] : nullptr;
}

RefTargetHandle RailCloneObject::Clone(RemapDir& remap) {
  auto* copy = new RailCloneObject;
  remap.AddEntry(this, copy);
  // The copy's constructor already made its own blocks; ReplaceReference swaps in this object's
  // blocks as the remap clones them.
  for (int i = 0; i < kRailCloneNumBlocks; ++i) copy->ReplaceReference(i, remap.CloneRef(blocks_[i]));
  // The rail node is shared, unless it is copied along.
  host::ReferenceFollowingCopy(copy, kRailCloneRailSlot, rail_, remap);
  copy->style_ = style_;
  BaseClone(this, copy, remap);
  return copy;
}

// Only the style is written here.
IOResult RailCloneObject::Save(ISave* isave) { return host::WriteStringChunk(isave, kStyleChunk, style_); }

// A read or close failure of any chunk is returned as IO_ERROR, not as the chunk's own result, and
// chunks with other ids are closed and skipped.
IOResult RailCloneObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kStyleChunk) r = iload->ReadWStringChunk(style_);
    if (r == IO_OK) r = iload->CloseChunk();
    if (r != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

namespace host {

// The guard lets the explicit call and the static initialiser below both run, while the class is
// registered once.
void RegisterRailCloneObjectClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&Desc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterRailCloneObjectClass(), true);
}  // namespace
