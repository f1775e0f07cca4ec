/*
 * Implements the shared material state (name, flags, G-buffer id, the map on show), the Standard
 * material and the Bitmap map. Setters of shared state change the value, record undo where
 * possible and tell dependents. Save writes these values as subchunks of MTLBASE_CHUNK. Load reads
 * them back, and the map on show is resolved after loading through a backpatch and a post-load
 * callback. Each concrete class keeps its values in a parameter block reference and saves only the
 * shared chunk. RegisterMtlClasses registers every material class once.
 */
#include "Mtl.h"

#include "FunctionRestore.h"
#include "HostChunks.h"
#include "Checker.h"
#include "Hold.h"
#include "MapParts.h"
#include "MtlLib.h"
#include "MultiMtl.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Subchunk ids inside MTLBASE_CHUNK; Save writes them and Load matches them.
constexpr USHORT kChunkMtlName = 0x4001;
constexpr USHORT kChunkMtlFlags = 0x4002;
constexpr USHORT kChunkGBufID = 0x4003;
constexpr USHORT kChunkActiveMap = 0x4004;

class MtlNameRestore : public RestoreObj {
 public:
  MtlNameRestore(MtlBase* m, const MSTR& before, const MSTR& after)
      : mtl_(m), handle_(m->GetHandle()), before_(before), after_(after) {}
  void Restore(int) override {
    if (Mtl()) mtl_->SetName(before_);
  }
  void Redo() override {
    if (Mtl()) mtl_->SetName(after_);
  }
  MSTR Description() override { return MSTR(L"Material Name"); }

 private:
  // True only while the handle still resolves to the same object, so undo or redo after the
  // material is gone does nothing.
  bool Mtl() { return Animatable::GetAnimByHandle(handle_) == mtl_; }
  MtlBase* mtl_;
  AnimHandle handle_;
  MSTR before_;
  MSTR after_;
};

host::StdClassDesc& StdMatDesc() {
  static host::StdClassDesc desc(MATERIAL_CLASS_ID, STDMAT_CLASS_ID, L"Standard", L"Materials",
                                 [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new StdMat()); });
  return desc;
}

host::StdClassDesc& BitmapTexDesc() {
  static host::StdClassDesc desc(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID, L"Bitmap", L"Maps",
                                 [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new BitmapTex()); });
  return desc;
}

// The Bitmap map's parameters (block 0, in the map's slot 1).
ParamBlockDesc2& BitmapTexBlockDesc() {
  // A single TYPE_BITMAP parameter with no flags, so it is not animatable.
  static ParamBlockDesc2* desc = new ParamBlockDesc2(0, L"BitmapParameters", 0, &BitmapTexDesc(), P_AUTO_CONSTRUCT, 0,
                                                     bitmap_tex_bitmap, L"bitmap", TYPE_BITMAP, 0, 0, p_end, p_end);
  return *desc;
}

// The standard material's parameters (block 0, in the material's slot 0).
ParamBlockDesc2& StdMatBlockDesc() {
  // Glossiness and opacity are both limited to 0..100; opacity defaults to 100.
  static ParamBlockDesc2* desc = new ParamBlockDesc2(
      0, L"StandardParameters", 0, &StdMatDesc(), P_AUTO_CONSTRUCT, 0,
      std_mat_ambient, L"ambient", TYPE_RGBA, P_ANIMATABLE, 0, p_default, Point3(0.588f, 0.588f, 0.588f), p_end,
      std_mat_diffuse, L"diffuse", TYPE_RGBA, P_ANIMATABLE, 0, p_default, Point3(0.588f, 0.588f, 0.588f), p_end,
      std_mat_specular, L"specular", TYPE_RGBA, P_ANIMATABLE, 0, p_default, Point3(0.9f, 0.9f, 0.9f), p_end,
      std_mat_glossiness, L"glossiness", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 10.0, p_range, 0.0, 100.0, p_end,
      std_mat_opacity, L"opacity", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 100.0, p_range, 0.0, 100.0, p_end,
      std_mat_diffuse_map, L"diffuseMap", TYPE_TEXMAP, P_SUBANIM, 0, p_end,
      p_end);
  return *desc;
}

}  // namespace

// --- MtlBase ------------------------------------------------------------------------

namespace {
// Counts renames: SetName bumps it on a real change, and Load bumps it for each name chunk it
// reads.
unsigned long g_mtlRenames = 0;
}  // namespace

unsigned long host::MtlRenameCount() { return g_mtlRenames; }

void MtlBase::SetName(const MSTR& name) {
  MSTR old = name_;
  name_ = name;
  // The name is assigned before the test; an equal name returns without counting, recording or
  // notifying.
  if (old == name) return;
  ++g_mtlRenames;
  // A restore record is kept only while the hold is active.
  if (theHold.Holding()) theHold.Put(new MtlNameRestore(this, old, name));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

void MtlBase::SetMtlFlag(ULONG mask, BOOL val) {
  // For example, with flags 0101, mask 0010 and val true, next is 0111. With val false, next is
  // 0101, equal to the current flags, so the method returns.
  const ULONG next = val ? (mtlFlags | mask) : (mtlFlags & ~mask);
  if (next == mtlFlags) return;
  const ULONG old = mtlFlags;
  // apply serves the change itself and both undo closures, so dependents hear of every change,
  // undo and redo.
  auto apply = [this](ULONG word) {
    mtlFlags = word;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  // Old and new words are captured by value, so undo and redo do not depend on the state at the
  // time they run.
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, next] { apply(next); });
  apply(next);
}

void MtlBase::SetGBufID(ULONG id) {
  if (id == gbufID_) return;
  const ULONG old = gbufID_;
  auto apply = [this](ULONG v) {
    gbufID_ = v;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, id] { apply(id); });
  apply(id);
}

IOResult MtlBase::Save(ISave* isave) {
  isave->BeginChunk(MTLBASE_CHUNK);
  host::WriteStringChunk(isave, kChunkMtlName, name_);
  host::WriteValueChunk(isave, kChunkMtlFlags, mtlFlags);
  host::WriteValueChunk(isave, kChunkGBufID, gbufID_);
  // The chunk is written only when the handle resolves to a Texmap and the save has a reference id
  // of 0 or more for it; otherwise the file has no active-map chunk.
  Animatable* shown = activeTexmap_ ? Animatable::GetAnimByHandle(activeTexmap_) : nullptr;
  if (auto* map = dynamic_cast<Texmap*>(shown)) {
    const int id = isave->GetRefID(static_cast<ReferenceTarget*>(map));
    if (id >= 0) host::WriteValueChunk(isave, kChunkActiveMap, id);
  }
  isave->EndChunk();
  return IO_OK;
}

IOResult MtlBase::Load(ILoad* iload) {
  IOResult res;
  // Reads until OpenChunk stops; only IO_END counts as success.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kChunkMtlName) {
      ++g_mtlRenames;
      if (iload->ReadWStringChunk(name_) != IO_OK) return IO_ERROR;
    }
    // Each id test is a separate if; a chunk that matches none is skipped by CloseChunk.
    if (iload->CurChunkID() == kChunkMtlFlags && host::ReadValue(iload, mtlFlags) != IO_OK) return IO_ERROR;
    if (iload->CurChunkID() == kChunkGBufID && host::ReadValue(iload, gbufID_) != IO_OK) return IO_ERROR;
    if (iload->CurChunkID() == kChunkActiveMap) {
      int id = -1;
      if (host::ReadValue(iload, id) != IO_OK) return IO_ERROR;
      // The handle is cleared until load ends. The backpatch writes the object of that reference
      // id into loaded, and the callback turns it into a handle.
      activeTexmap_ = 0;
      activeMapLoad_.loaded = nullptr;
      if (iload->RecordBackpatch(id, &activeMapLoad_.loaded) != IO_OK) return IO_ERROR;
      iload->RegisterPostLoadCallback(&activeMapLoad_);
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

void MtlBase::ActiveMapLoad::proc(ILoad*) {
  // The file may name any object there: only a map is taken.
  auto* target = static_cast<ReferenceTarget*>(loaded);
  loaded = nullptr;
  auto* map = dynamic_cast<Texmap*>(target);
  owner_->activeTexmap_ = map ? map->GetHandle() : 0;
}

// Only MTLBASE_CHUNK is read; every other top-level chunk is skipped.
IOResult MtlBase::LoadSharedChunkOnly(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == MTLBASE_CHUNK && MtlBase::Load(iload) != IO_OK) return IO_ERROR;
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

// Copies name, flags and G-buffer id; activeTexmap_ is not copied.
void MtlBase::CopyMtlBase(MtlBase* to, RemapDir& remap) {
  to->name_ = name_;
  to->mtlFlags = mtlFlags;
  to->gbufID_ = gbufID_;
  BaseClone(this, to, remap);
}

// --- StdMat ---------------------------------------------------------------------------

StdMat::StdMat() {
  ReplaceReference(0, CreateParameterBlock2(&StdMatBlockDesc(), this));
}

StdMat::~StdMat() { DeleteAllRefsFromMe(); }

namespace {
// A missing block gives the default Color().
Color ReadColor(IParamBlock2* pb, ParamID id, TimeValue t) { return pb ? pb->GetColor(id, t) : Color(); }
}  // namespace

// These getters read at time 0 and ignore their arguments.
Color StdMat::GetAmbient(int, BOOL) { return ReadColor(pblock_, std_mat_ambient, 0); }
Color StdMat::GetDiffuse(int, BOOL) { return ReadColor(pblock_, std_mat_diffuse, 0); }
Color StdMat::GetSpecular(int, BOOL) { return ReadColor(pblock_, std_mat_specular, 0); }
void StdMat::SetAmbient(Color c, TimeValue t) {
  if (pblock_) pblock_->SetValue(std_mat_ambient, t, c);
}
void StdMat::SetDiffuse(Color c, TimeValue t) {
  if (pblock_) pblock_->SetValue(std_mat_diffuse, t, c);
}
void StdMat::SetSpecular(Color c, TimeValue t) {
  if (pblock_) pblock_->SetValue(std_mat_specular, t, c);
}
// With no block, opacity reads as 100.
float StdMat::GetOpacity(TimeValue t) { return pblock_ ? pblock_->GetFloat(std_mat_opacity, t) : 100.0f; }
void StdMat::SetOpacity(float v, TimeValue t) {
  if (pblock_) pblock_->SetValue(std_mat_opacity, t, v);
}

// Only diffuse and opacity narrow the interval.
Interval StdMat::Validity(TimeValue t) {
  Interval valid = FOREVER;
  if (!pblock_) return valid;
  float f;
  Color c;
  pblock_->GetValue(std_mat_diffuse, t, c, valid);
  pblock_->GetValue(std_mat_opacity, t, f, valid);
  return valid;
}

Texmap* StdMat::GetSubTexmap(int i) {
  return i == 0 && pblock_ ? dynamic_cast<Texmap*>(pblock_->GetReferenceTarget(std_mat_diffuse_map)) : nullptr;
}

void StdMat::SetSubTexmap(int i, Texmap* m) {
  if (i == 0 && pblock_) pblock_->SetValue(std_mat_diffuse_map, 0, static_cast<ReferenceTarget*>(m));
}

MSTR StdMat::GetSubTexmapSlotName(int i, bool) { return i == 0 ? MSTR(L"Diffuse Color") : MSTR(); }

RefTargetHandle StdMat::GetReference(int i) { return i == 0 ? pblock_ : nullptr; }

void StdMat::SetReference(int i, RefTargetHandle rtarg) {
  // Stores the cast result, so a target that is not a block leaves pblock_ null.
  if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
}

Animatable* StdMat::SubAnim(int i) { return i == 0 ? pblock_ : nullptr; }

WStr StdMat::SubAnimName(int i, bool) { return i == 0 ? WStr(L"Shader Basic Parameters") : WStr(); }

IParamBlock2* StdMat::GetParamBlockByID(BlockID id) { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

// The mapping is recorded first, then the cloned block replaces the constructor's block.
RefTargetHandle StdMat::Clone(RemapDir& remap) {
  auto* m = new StdMat();
  remap.AddEntry(this, m);
  m->ReplaceReference(0, remap.CloneRef(pblock_));
  CopyMtlBase(m, remap);
  return m;
}

IOResult StdMat::Save(ISave* isave) { return MtlBase::Save(isave); }

IOResult StdMat::Load(ILoad* iload) { return LoadSharedChunkOnly(iload); }

// With the hold suspended, the name set here leaves no undo record; when name.isNull() holds, the
// default name stays.
StdMat* NewDefaultStdMat(const MSTR& name) {
  auto* m = new StdMat();
  if (!name.isNull()) {
    theHold.Suspend();
    m->SetName(name);
    theHold.Resume();
  }
  return m;
}

// --- BitmapTex ------------------------------------------------------------------------

BitmapTex::BitmapTex() {
  // Three references: coordinates, the block and output, each made fresh.
  ReplaceReference(kCoordsRef, new StdUVGen());
  ReplaceReference(kBlockRef, CreateParameterBlock2(&BitmapTexBlockDesc(), this));
  ReplaceReference(kOutputRef, new StdTexOut());
}

BitmapTex::~BitmapTex() { DeleteAllRefsFromMe(); }

const MCHAR* BitmapTex::GetMapName() {
  PBBitmap* bm = pblock_ ? pblock_->GetBitmap(bitmap_tex_bitmap) : nullptr;
  // With no block or no bitmap, the result is an empty string.
  return bm ? bm->bi.Name() : L"";
}

void BitmapTex::SetMapName(const MCHAR* name) {
  const WStr now(name ? name : L"");
  // A name equal to the current one changes nothing; a null name counts as empty.
  if (!pblock_ || now == WStr(GetMapName())) return;
  // An empty name clears the bitmap parameter.
  if (now.isNull()) {
    pblock_->SetValue(bitmap_tex_bitmap, 0, static_cast<PBBitmap*>(nullptr));
    return;
  }
  BitmapInfo info(now.data());
  pblock_->SetValue(bitmap_tex_bitmap, 0, new PBBitmap(info));
}

RefTargetHandle BitmapTex::GetReference(int i) {
  switch (i) {
    case kCoordsRef:
      return coords_;
    case kBlockRef:
      return pblock_;
    case kOutputRef:
      return output_;
    default:
      return nullptr;
  }
}

// A slot takes only its own kind; anything else leaves it as it was.
void BitmapTex::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kCoordsRef) {
    auto* coords = dynamic_cast<StdUVGen*>(rtarg);
    if (coords || !rtarg) coords_ = coords;
  } else if (i == kBlockRef) {
    auto* block = dynamic_cast<IParamBlock2*>(rtarg);
    if (block || !rtarg) pblock_ = block;
  } else if (i == kOutputRef) {
    auto* output = dynamic_cast<StdTexOut*>(rtarg);
    if (output || !rtarg) output_ = output;
  }
}

WStr BitmapTex::SubAnimName(int i, bool) {
  switch (i) {
    case kCoordsRef:
      return WStr(L"Coordinates");
    case kBlockRef:
      return WStr(L"Parameters");
    case kOutputRef:
      return WStr(L"Output");
    default:
      return WStr();
  }
}

IParamBlock2* BitmapTex::GetParamBlockByID(BlockID id) {
  return pblock_ && pblock_->ID() == id ? pblock_ : nullptr;
}

RefTargetHandle BitmapTex::Clone(RemapDir& remap) {
  auto* m = new BitmapTex();
  remap.AddEntry(this, m);
  // Clones each reference in index order through remap, replacing the parts the constructor made.
  for (int i = 0; i < kNumRefs; ++i) m->ReplaceReference(i, remap.CloneRef(GetReference(i)));
  CopyMtlBase(m, remap);
  return m;
}

IOResult BitmapTex::Save(ISave* isave) { return MtlBase::Save(isave); }

IOResult BitmapTex::Load(ILoad* iload) { return LoadSharedChunkOnly(iload); }

namespace host {

// Registers the Standard material, multi-material, Bitmap, map parts and Checker once.
void RegisterMtlClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&StdMatDesc());
  RegisterMultiMtlClass();
  RegisterHostClass(&BitmapTexDesc());
  RegisterMapPartClasses();
  RegisterCheckerClass();
}

}  // namespace host
