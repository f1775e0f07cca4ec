// Materials and texture maps. MtlBase is what both share: a name (renaming
// tells the dependents REFMSG_NODE_NAMECHANGE and is undoable), texture-map
// slots and the validity query a renderer asks at a time. Mtl (superclass
// 0xC00) adds sub-materials and the basic colours; Texmap (0xC10) is a map.
//
// The host's own classes:
//   StdMat    (0xC00, Class_ID(2, 0))      "Standard": its values live in a
//             parameter block (reference 0, also its one sub-anim); the
//             diffuse map is a texmap parameter of that block.
//   MultiMtl  (0xC00, Class_ID(0x200, 0))  "Multi/Sub-Object": numbered
//             slots kept in a parameter block (MultiMtl.h).
//   BitmapTex (0xC10, Class_ID(0x240, 0))  "Bitmap": an image file, held
//             as a bitmap parameter of its block (the bitmap carries the
//             file's name), with coordinates and an output below it as a
//             real map has (MapParts.h).
//   Checker   (0xC10, Class_ID(0x250, 0))  "Checker": two colours, tiling
//             and a map slot for each colour (Checker.h).
//
// Saving: MtlBase::Save writes the shared part as one chunk (MTLBASE_CHUNK);
// a class writes it first and its own chunks after. A class's Load opens
// the chunks itself and hands the MTLBASE_CHUNK to MtlBase::Load.
#pragma once

#include <vector>

#include "ReferenceTarget.h"
#include "SceneIO.h"

class Texmap;
class Mtl;
class IParamBlock2;
class StdUVGen;
class StdTexOut;

constexpr USHORT MTLBASE_CHUNK = 0x4000;

constexpr Class_ID STDMAT_CLASS_ID(0x00000002, 0);
constexpr Class_ID MULTI_MTL_CLASS_ID(0x00000200, 0);
constexpr Class_ID BITMAP_TEX_CLASS_ID(0x00000240, 0);

class HOST_API MtlBase : public ReferenceTarget {
 public:
  MSTR& GetName() { return name_; }
  // Renames; REFMSG_NODE_NAMECHANGE to the dependents; undoable.
  virtual void SetName(const MSTR& name);

  // Brings the material up to date for time t and narrows valid to how
  // long that stays right. Has no side effect a caller could see.
  virtual void Update(TimeValue t, Interval& valid) {}
  // How long the material stays as it is at time t.
  virtual Interval Validity(TimeValue t) { return FOREVER; }
  virtual void Reset() {}

  // Texture-map slots.
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int i) { return nullptr; }
  virtual void SetSubTexmap(int i, Texmap* m) {}
  virtual MSTR GetSubTexmapSlotName(int i, bool localized = true) { return MSTR(); }

  // The material-editor and display flags. SetMtlFlag is undoable and tells
  // the dependents REFMSG_CHANGE; the word itself may be read and written
  // directly (its 3-bit fields at 0x1C00 and 0xE000 have no setter), which
  // neither records undo nor tells anyone.
  ULONG mtlFlags = 0;
  BOOL TestMtlFlag(ULONG mask) const { return (mtlFlags & mask) ? TRUE : FALSE; }
  void SetMtlFlag(ULONG mask, BOOL val = TRUE);
  void ClearMtlFlag(ULONG mask) { SetMtlFlag(mask, FALSE); }
  // The effects channel (G-buffer id); the setter is undoable and tells the
  // dependents REFMSG_CHANGE.
  ULONG GetGBufID() const { return gbufID_; }
  void SetGBufID(ULONG id);

  // The shared part as chunk MTLBASE_CHUNK / its contents (the caller has
  // opened MTLBASE_CHUNK).
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 protected:
  // For Clone: the name, flags, effects channel and the host's per-target
  // data.
  void CopyMtlBase(MtlBase* to, RemapDir& remap);
  // For Load of a class whose whole saved state is the shared chunk: reads
  // MTLBASE_CHUNK wherever it stands and skips any other chunk.
  IOResult LoadSharedChunkOnly(ILoad* iload);

  // The map a material shows in the viewport (Mtl::GetActiveTexmap); kept
  // here so the shared chunk saves it.
  AnimHandle activeTexmap_ = 0;

 private:
  // Turns the map a loaded file named into the handle, once every object
  // of the file exists.
  class ActiveMapLoad : public PostLoadCallback {
   public:
    explicit ActiveMapLoad(MtlBase* owner) : owner_(owner) {}
    void proc(ILoad* iload) override;
    void* loaded = nullptr;

   private:
    MtlBase* owner_;
  };

  MSTR name_;
  ULONG gbufID_ = 0;
  ActiveMapLoad activeMapLoad_{this};
};

class HOST_API Mtl : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }

  virtual int NumSubMtls() { return 0; }
  virtual Mtl* GetSubMtl(int i) { return nullptr; }
  virtual void SetSubMtl(int i, Mtl* m) {}
  virtual MSTR GetSubMtlSlotName(int i, bool localized = true) { return MSTR(); }

  virtual Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) { return Color(); }
  virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) { return Color(); }
  virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) { return Color(); }
  virtual void SetAmbient(Color c, TimeValue t) {}
  virtual void SetDiffuse(Color c, TimeValue t) {}
  virtual void SetSpecular(Color c, TimeValue t) {}

  // The map shown in the viewport for the material (null for none; a map
  // freed since reads as none). Saved with the material, not cloned. Set
  // through Interface::ActivateTexture / DeActivateTexture, which tell the
  // dependents REFMSG_CHANGE with part kActiveTexmapPart.
  Texmap* GetActiveTexmap();
  void SetActiveTexmap(Texmap* map);
};

// The part id of the change message a material sends when its active map
// changed.
constexpr PartID kActiveTexmapPart = 64;

class HOST_API Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
};

// The standard material. Parameter ids of its block (block id 0):
enum StdMatParam : short {
  std_mat_ambient = 0,   // TYPE_RGBA
  std_mat_diffuse = 1,   // TYPE_RGBA
  std_mat_specular = 2,  // TYPE_RGBA
  std_mat_glossiness = 3,  // TYPE_FLOAT, 0..100
  std_mat_opacity = 4,     // TYPE_FLOAT, 0..100
  std_mat_diffuse_map = 5,  // TYPE_TEXMAP
};

class HOST_API StdMat : public Mtl {
 public:
  StdMat();
  ~StdMat() override;
  Class_ID ClassID() override { return STDMAT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Standard"; }

  IParamBlock2* GetParamBlock() const { return pblock_; }

  Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) override;
  Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
  Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) override;
  void SetAmbient(Color c, TimeValue t) override;
  void SetDiffuse(Color c, TimeValue t) override;
  void SetSpecular(Color c, TimeValue t) override;
  float GetOpacity(TimeValue t);
  void SetOpacity(float v, TimeValue t);
  Interval Validity(TimeValue t) override;

  int NumSubTexmaps() override { return 1; }
  Texmap* GetSubTexmap(int i) override;
  void SetSubTexmap(int i, Texmap* m) override;
  MSTR GetSubTexmapSlotName(int i, bool localized = true) override;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  IParamBlock2* pblock_ = nullptr;
};

// The Bitmap map's block parameter (block id 0).
enum BitmapTexParam : short {
  bitmap_tex_bitmap = 0,  // TYPE_BITMAP: the image, by its file name
};

// References and sub-anims: 0 its coordinates (StdUVGen), 1 its block
// (also parameter block 0), 2 its output (StdTexOut). Saving: the shared
// part is its only chunk; the three parts are references.
class HOST_API BitmapTex : public Texmap {
 public:
  BitmapTex();
  ~BitmapTex() override;
  Class_ID ClassID() override { return BITMAP_TEX_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Bitmap"; }

  // The image's file name ("" for none).
  const MCHAR* GetMapName();
  // A new bitmap of that file in the block ("" takes the bitmap away);
  // undoable, and the dependents hear REFMSG_CHANGE through the block.
  void SetMapName(const MCHAR* name);
  IParamBlock2* GetParamBlock() const { return pblock_; }

  int NumRefs() override { return kNumRefs; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return kNumRefs; }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < kNumRefs ? subNum : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  static constexpr int kCoordsRef = 0;
  static constexpr int kBlockRef = 1;
  static constexpr int kOutputRef = 2;
  static constexpr int kNumRefs = 3;

  StdUVGen* coords_ = nullptr;
  IParamBlock2* pblock_ = nullptr;
  StdTexOut* output_ = nullptr;
};

// A new standard material named name (not in any library).
HOST_API StdMat* NewDefaultStdMat(const MSTR& name = MSTR());

namespace host {
// Registers the material and map classes with the class directory (the
// host does it once when it loads).
HOST_API void RegisterMtlClasses();
}  // namespace host
