// The host's own scene objects and modifiers, their descriptors and their
// parameter-block descriptions.
#include "StdObjects.h"

#include <algorithm>
#include <cmath>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "Mtl.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Each ID is read only within its own object's chunks, so the equal values do not collide.
constexpr USHORT kBoxChunk = 0x0100;
constexpr USHORT kCurveCountChunk = 0x0100;
constexpr USHORT kCurveChunk = 0x0110;
constexpr USHORT kLightChunk = 0x0100;
constexpr USHORT kCameraChunk = 0x0100;
// Counts a file may give.
constexpr int kMaxCurves = 100000;
// A light's loaded exclusion count is rejected above this limit or below zero.
constexpr int kMaxExclEntries = 1000000;

// Set by RegisterStdObjectClasses. Constructors check for null, so an object made before
// registration gets no parameter block.
host::StdClassDesc* g_boxDesc = nullptr;
host::StdClassDesc* g_bendDesc = nullptr;
host::StdClassDesc* g_bendWSDesc = nullptr;

// Reads the chunks of iload, handing each to fn (which answers the read's
// result); unknown chunks are passed over.
template <class Fn>
IOResult ForEachChunk(ILoad* iload, Fn fn) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    // fn runs while the chunk is open; the chunk is closed before any error is returned, so the
    // nesting stays balanced.
    IOResult r = fn(iload->CurChunkID());
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // IO_END marks the normal end of the chunks.
  return res == IO_END ? IO_OK : res;
}

// The references and sub-anims of a class whose one reference (and one
// sub-anim, "Parameters") is its parameter block.
template <class Base>
class WithParamBlock : public Base {
 public:
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    // Anything that is not a parameter block leaves pblock_ null.
    if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  WStr SubAnimName(int i, bool /*localized*/) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  // Matches by the block's own ID, so a null block or another ID gives null.
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

 protected:
  IParamBlock2* pblock_ = nullptr;
};

// ------------------------------------------------------------------- box

class BoxObject : public WithParamBlock<GeomObject> {
 public:
  // When loading, or when Clone passes TRUE, no block is made here: it arrives through reference 0
  // from the file or from the clone.
  explicit BoxObject(BOOL loading) {
    if (!loading && g_boxDesc) g_boxDesc->MakeAutoParamBlocks(this);
  }
  Class_ID ClassID() override { return BOXOBJ_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"Box"; }
  void InitNodeName(WStr& s) override { s = L"Box"; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  // Without a block, mapping coordinates read as off.
  BOOL HasUVW() override { return pblock_ && pblock_->GetInt(box_genuvs) ? TRUE : FALSE; }
  void SetGenUVW(BOOL sw) override {
    if (pblock_) pblock_->SetValue(box_genuvs, 0, sw ? 1 : 0);
  }


  RefTargetHandle Clone(RemapDir& remap) override {
    auto* b = new BoxObject(TRUE);
    remap.AddEntry(this, b);
    // The parameter block is cloned through remap, so the copy has its own block.
    b->ReplaceReference(0, remap.CloneRef(pblock_));
    BaseClone(this, b, remap);
    return b;
  }
};

// ------------------------------------------------------------------ bend

template <class Base>
class BendModifier : public WithParamBlock<Base> {
 public:
  // The descriptor and class ID are passed in, so one template serves both the object-space and
  // world-space classes.
  BendModifier(BOOL loading, host::StdClassDesc* desc, Class_ID cid) : desc_(desc), cid_(cid) {
    if (!loading && desc_) desc_->MakeAutoParamBlocks(this);
  }
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool /*localized*/) const override {
    s = cid_ == BENDWSM_CLASS_ID ? L"Bend (WSM)" : L"Bend";
  }


  RefTargetHandle Clone(RemapDir& remap) override {
    auto* b = new BendModifier(TRUE, desc_, cid_);
    remap.AddEntry(this, b);
    // Modifier state is copied before the references are set.
    this->CopyModifierState(b);
    b->ReplaceReference(0, remap.CloneRef(this->pblock_));
    this->BaseClone(this, b, remap);
    return b;
  }

 private:
  host::StdClassDesc* desc_;
  Class_ID cid_;
};

// ---------------------------------------------------------------- target

class TargetObject : public GeomObject {
 public:
  Class_ID ClassID() override { return TARGET_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"Target"; }
  void InitNodeName(WStr& s) override { s = L"Target"; }
  int IsRenderable() override { return FALSE; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* t = new TargetObject();
    BaseClone(this, t, remap);
    return t;
  }
};

// -------------------------------------------------------- standard light

// Switch bits of a standard light.
enum LightBit : DWORD {
  kOn = 1 << 0,
  kShadow = 1 << 1,
  kUseGlobal = 1 << 2,
  kUseAttenNear = 1 << 3,
  kAttenNearDisplay = 1 << 4,
  kUseAtten = 1 << 5,
  kAttenDisplay = 1 << 6,
  kConeDisplay = 1 << 7,
  kOvershoot = 1 << 8,
  kRectSpot = 1 << 9,
  kAffectDiffuse = 1 << 10,
  kAffectSpecular = 1 << 11,
  kAmbientOnly = 1 << 12,
  kProjector = 1 << 13,
};

// Descriptors of the five light classes and two camera classes, by type:
// each makes the parameter block of its class.
host::StdClassDesc* g_lightDescs[TDIR_LIGHT + 1] = {};
host::StdClassDesc* g_cameraDescs[TARGETED_CAMERA + 1] = {};

// The five standard lights share this class; the type decides the class
// id (0x1011 + type), so a change of type is a change of class.
// References: 0 the parameter block (colour, multiplier), 1 the projector
// map, 2 on the exclusion list's nodes.
class StdLight : public GenLight {
 public:
  // An out-of-range type is clamped, so type_ always indexes names and g_lightDescs. Exclusion
  // nodes are bound to start at reference kFirstExclRef.
  StdLight(int type, BOOL loading) : type_(std::clamp(type, OMNI_LIGHT, TDIR_LIGHT)) {
    excl_.Bind(this, kFirstExclRef);
    if (!loading && g_lightDescs[type_]) g_lightDescs[type_]->MakeAutoParamBlocks(this);
  }

  Class_ID ClassID() override { return Class_ID(0x1011 + static_cast<ULONG>(type_), 0); }
  void GetClassName(WStr& s, bool /*localized*/) const override {
    static const MCHAR* names[] = {L"Omni", L"Target Spot", L"Directional", L"Free Spot", L"Target Direct"};
    s = names[type_];
  }
  void InitNodeName(WStr& s) override { GetClassName(s, true); }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }

  ExclList* GetExclList() override { return &excl_; }
  BOOL GetUseLight() override { return Bit(kOn); }
  void SetUseLight(int onOff) override { SetBit(kOn, onOff); }

  int Type() override { return type_; }
  // An out-of-range or unchanged type is ignored; otherwise the change goes through SetState, so
  // it is undoable and notifies dependents.
  void SetType(int type) override {
    if (type < OMNI_LIGHT || type > TDIR_LIGHT || type == type_) return;
    SetState(bits_, type, decay_, PART_LIGHT_SETTINGS);
  }
  BOOL GetShadow() override { return Bit(kShadow); }
  void SetShadow(int a) override { SetBit(kShadow, a); }
  BOOL GetUseGlobal() override { return Bit(kUseGlobal); }
  // Unlike the other switches, this one notifies with PART_ALL.
  void SetUseGlobal(int a) override { SetBit(kUseGlobal, a, PART_ALL); }
  BOOL GetUseAttenNear() override { return Bit(kUseAttenNear); }
  void SetUseAttenNear(int s) override { SetBit(kUseAttenNear, s); }
  BOOL GetAttenNearDisplay() override { return Bit(kAttenNearDisplay); }
  void SetAttenNearDisplay(int s) override { SetBit(kAttenNearDisplay, s); }
  BOOL GetUseAtten() override { return Bit(kUseAtten); }
  void SetUseAtten(int s) override { SetBit(kUseAtten, s); }
  BOOL GetAttenDisplay() override { return Bit(kAttenDisplay); }
  void SetAttenDisplay(int s) override { SetBit(kAttenDisplay, s); }
  BOOL GetConeDisplay() override { return Bit(kConeDisplay); }
  // The notify argument is ignored; dependents are always told.
  void SetConeDisplay(int s, int /*notify*/) override { SetBit(kConeDisplay, s); }
  BOOL GetOvershoot() override { return Bit(kOvershoot); }
  void SetOvershoot(int a) override { SetBit(kOvershoot, a); }
  // Returns 1 for a rectangular spot and 0 otherwise.
  int GetSpotShape() override { return Bit(kRectSpot); }
  void SetSpotShape(int s) override { SetBit(kRectSpot, s); }
  BOOL GetAffectDiffuse() override { return Bit(kAffectDiffuse); }
  void SetAffectDiffuse(BOOL onOff) override { SetBit(kAffectDiffuse, onOff); }
  BOOL GetAffectSpecular() override { return Bit(kAffectSpecular); }
  void SetAffectSpecular(BOOL onOff) override { SetBit(kAffectSpecular, onOff); }
  BOOL GetAmbientOnly() override { return Bit(kAmbientOnly); }
  void SetAmbientOnly(BOOL onOff) override { SetBit(kAmbientOnly, onOff); }
  BOOL GetProjector() override { return Bit(kProjector); }
  void SetProjector(int a) override { SetBit(kProjector, a); }
  int GetDecayType() override { return decay_; }
  void SetDecayType(BOOL onOff) override {
    // The argument is clamped to the decay range; an unchanged value records nothing.
    int d = std::clamp(static_cast<int>(onOff), DECAY_NONE, DECAY_INVSQ);
    if (d != decay_) SetState(bits_, type_, d, PART_LIGHT_SETTINGS);
  }
  Texmap* GetProjMap() override { return projMap_; }
  void SetProjMap(Texmap* map) override {
    // Setting the same map records nothing and sends no notice.
    if (map == projMap_) return;
    // Undo puts the old map back first (its reference record), then this
    // notice announces it; redo the other way round.
    auto announce = [this] { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); };
    auto none = [] {};
    host::PutRestore(this, announce, none);
    ReplaceReference(kProjMapRef, map);
    host::PutRestore(this, none, announce);
    // The notice also goes out on the first change, after the reference is replaced.
    announce();
  }

  // Grows with the exclusion list: 2 fixed references plus one per excluded node.
  int NumRefs() override { return kFirstExclRef + excl_.Count(); }
  RefTargetHandle GetReference(int i) override {
    if (i == kParamsRef) return pblock_;
    if (i == kProjMapRef) return projMapRef_;
    // Other indices are offset into the exclusion list; for example, reference 5 is exclusion slot
    // 3.
    return excl_.GetSlot(i - kFirstExclRef);
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == kParamsRef) {
      pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
    } else if (i == kProjMapRef) {
      // A file may name anything here; only a map is taken.
      projMapRef_ = rtarg && rtarg->SuperClassID() == TEXMAP_CLASS_ID ? rtarg : nullptr;
      // The typed view of the map, kept in step with projMapRef_.
      projMap_ = static_cast<Texmap*>(projMapRef_);
    } else {
      excl_.SetSlot(i - kFirstExclRef, rtarg);
    }
  }
  // What the exclusion list's nodes do (moving, renaming) does not change
  // the light, so their messages stop here; the block's and the map's are
  // the light's own changes.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage, BOOL) override {
    if (hTarget && (hTarget == pblock_ || hTarget == projMapRef_)) return REF_SUCCEED;
    return REF_STOP;
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  WStr SubAnimName(int i, bool /*localized*/) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? kParamsRef : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

  // Bits and decay are copied directly, with no undo record. The block is cloned while the map and
  // the exclusion nodes are shared.
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* l = new StdLight(type_, TRUE);
    remap.AddEntry(this, l);
    l->bits_ = bits_;
    l->decay_ = decay_;
    l->ReplaceReference(kParamsRef, remap.CloneRef(pblock_));
    l->ReplaceReference(kProjMapRef, projMapRef_);  // the same map
    *l->GetExclList() = excl_;                      // the same nodes
    BaseClone(this, l, remap);
    return l;
  }

  IOResult Save(ISave* isave) override {
    // Only the exclusion count and flags go in this chunk; the nodes themselves are saved as
    // references.
    Saved s{type_, bits_, decay_, excl_.GetFlags(), excl_.Count()};
    return host::WriteValueChunk(isave, kLightChunk, s);
  }
  IOResult Load(ILoad* iload) override {
    return ForEachChunk(iload, [this, iload](USHORT id) {
      if (id != kLightChunk) return IO_OK;
      Saved s{};
      IOResult r = host::ReadValue(iload, s);
      if (r != IO_OK) return r;
      // The values are checked before any member changes, so a rejected chunk leaves the light as
      // it was.
      if (s.type < OMNI_LIGHT || s.type > TDIR_LIGHT || s.exclCount < 0 || s.exclCount > kMaxExclEntries)
        return IO_ERROR;
      type_ = s.type;
      bits_ = s.bits;
      // An out-of-range decay is clamped rather than rejected.
      decay_ = std::clamp(s.decay, DECAY_NONE, DECAY_INVSQ);
      excl_.LoadEntries(s.exclCount, s.exclFlags);
      return IO_OK;
    });
  }

 private:
  static constexpr int kParamsRef = 0;
  static constexpr int kProjMapRef = 1;
  static constexpr int kFirstExclRef = 2;
  // Written and read as raw bytes by WriteValueChunk and ReadValue.
  struct Saved {
    int type;
    DWORD bits;
    int decay;
    DWORD exclFlags;
    int exclCount;
  };
  BOOL Bit(DWORD b) const { return (bits_ & b) ? TRUE : FALSE; }
  // Records and notifies only when the bit actually changes; the part defaults to light settings.
  void SetBit(DWORD b, int on, PartID part = PART_LIGHT_SETTINGS) {
    DWORD next = on ? (bits_ | b) : (bits_ & ~b);
    if (next != bits_) SetState(next, type_, decay_, part);
  }
  // Captures bits, type and decay together, so one restore record undoes or redoes all three at
  // once, and each direction notifies with the same part.
  void SetState(DWORD bits, int type, int decay, PartID part) {
    auto apply = [this, part](DWORD b, int t, int d) {
      bits_ = b;
      type_ = t;
      decay_ = d;
      NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    };
    DWORD ob = bits_;
    int ot = type_, od = decay_;
    host::PutRestore(
        this, [apply, ob, ot, od] { apply(ob, ot, od); }, [apply, bits, type, decay] { apply(bits, type, decay); });
    apply(bits, type, decay);
  }

  int type_;
  // A new light starts on, using global settings and affecting both diffuse and specular.
  DWORD bits_ = kOn | kUseGlobal | kAffectDiffuse | kAffectSpecular;
  int decay_ = DECAY_NONE;
  IParamBlock2* pblock_ = nullptr;
  ReferenceTarget* projMapRef_ = nullptr;
  Texmap* projMap_ = nullptr;
  ExclList excl_;
};

// ------------------------------------------------------- standard camera

enum CameraBit : DWORD { kOrtho = 1, kCone = 2, kHorizon = 4, kEnvDisplay = 8, kManualClip = 16 };

// The free and the targeted camera share this class; the type decides the
// class id. Reference 0 is the parameter block (field of view, clipping
// planes).
class StdCamera : public GenCamera {
 public:
  // Any type other than TARGETED_CAMERA becomes FREE_CAMERA, so type_ always indexes
  // g_cameraDescs.
  StdCamera(int type, BOOL loading) : type_(type == TARGETED_CAMERA ? TARGETED_CAMERA : FREE_CAMERA) {
    if (!loading && g_cameraDescs[type_]) g_cameraDescs[type_]->MakeAutoParamBlocks(this);
  }

  Class_ID ClassID() override { return type_ == TARGETED_CAMERA ? LOOKAT_CAM_CLASS_ID : SIMPLE_CAM_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override {
    s = type_ == TARGETED_CAMERA ? L"Target Camera" : L"Free Camera";
  }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  BOOL IsOrtho() override { return Bit(kOrtho); }
  void SetOrtho(BOOL b) override { SetBit(kOrtho, b, true); }
  float GetFOV(TimeValue t) override { return pblock_ ? pblock_->GetFloat(camera_fov, t) : kDefaultFOV; }

  int Type() override { return type_; }
  void SetType(int type) override {
    // Only the two camera types are accepted; an unchanged type is ignored.
    if ((type != FREE_CAMERA && type != TARGETED_CAMERA) || type == type_) return;
    SetState(bits_, type, true);
  }
  BOOL GetConeState() override { return Bit(kCone); }
  void SetConeState(int s) override { SetBit(kCone, s, true); }
  BOOL GetHorzLineState() override { return Bit(kHorizon); }
  void SetHorzLineState(int s) override { SetBit(kHorizon, s, true); }
  BOOL GetEnvDisplay() override { return Bit(kEnvDisplay); }
  // Notifies only when notify is nonzero, though the change is always recorded for undo.
  void SetEnvDisplay(BOOL b, int notify) override { SetBit(kEnvDisplay, b, notify != 0); }
  BOOL GetManualClip() override { return Bit(kManualClip); }
  void SetManualClip(int onOff) override { SetBit(kManualClip, onOff, true); }

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  WStr SubAnimName(int i, bool /*localized*/) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = new StdCamera(type_, TRUE);
    remap.AddEntry(this, c);
    c->bits_ = bits_;
    c->ReplaceReference(0, remap.CloneRef(pblock_));
    BaseClone(this, c, remap);
    return c;
  }
  IOResult Save(ISave* isave) override {
    Saved s{type_, bits_};
    return host::WriteValueChunk(isave, kCameraChunk, s);
  }
  IOResult Load(ILoad* iload) override {
    return ForEachChunk(iload, [this, iload](USHORT id) {
      if (id != kCameraChunk) return IO_OK;
      Saved s{};
      IOResult r = host::ReadValue(iload, s);
      if (r != IO_OK) return r;
      type_ = s.type == TARGETED_CAMERA ? TARGETED_CAMERA : FREE_CAMERA;
      bits_ = s.bits;
      return IO_OK;
    });
  }

 private:
  // Returned by GetFOV without a block; it equals the fov default in the camera parameter
  // description.
  static constexpr float kDefaultFOV = 0.785398f;
  struct Saved {
    int type;
    DWORD bits;
  };
  BOOL Bit(DWORD b) const { return (bits_ & b) ? TRUE : FALSE; }
  void SetBit(DWORD b, int on, bool notify) {
    DWORD next = on ? (bits_ | b) : (bits_ & ~b);
    if (next != bits_) SetState(next, type_, notify);
  }
  // Even with notify false, the change gets a restore record.
  void SetState(DWORD bits, int type, bool notify) {
    auto apply = [this, notify](DWORD b, int t) {
      bits_ = b;
      type_ = t;
      if (notify) NotifyDependents(FOREVER, PART_LIGHT_SETTINGS, REFMSG_CHANGE);
    };
    DWORD ob = bits_;
    int ot = type_;
    host::PutRestore(
        this, [apply, ob, ot] { apply(ob, ot); }, [apply, bits, type] { apply(bits, type); });
    apply(bits, type);
  }

  int type_;
  DWORD bits_ = kCone;
  IParamBlock2* pblock_ = nullptr;
};

// ------------------------------------------------------------ curve math

float Distance(const Point3& a, const Point3& b) {
  // Straight-line distance; curve lengths below treat each piece as a straight segment.
  Point3 d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Example: 4 knots give 3 pieces when open and 4 when closed; fewer than 2 knots give none.
int Pieces(const ShapeCurve& c) {
  int n = static_cast<int>(c.knots.size());
  if (n < 2) return 0;
  return c.closed ? n : n - 1;
}

// Wraps around, so the last piece of a closed curve ends at knot 0.
Point3 PieceEnd(const ShapeCurve& c, int piece) {
  return c.knots[static_cast<size_t>((piece + 1) % static_cast<int>(c.knots.size()))];
}

// The piece and local parameter of a curve parameter.
void Locate(const ShapeCurve& c, float param, int ptype, int& piece, float& local) {
  // Callers check that the curve has pieces; with none, piece would come out as -1.
  int pieces = Pieces(c);
  param = std::clamp(param, 0.0f, 1.0f);
  // Normalized parameters go by arc length. For example, piece lengths 2 and 6 give a total of 8;
  // param 0.5 wants 4, which passes piece 0 with 2 left, giving piece 1 and local 2/6.
  if (ptype == PARAM_NORMALIZED) {
    float total = 0;
    for (int i = 0; i < pieces; ++i) total += Distance(c.knots[static_cast<size_t>(i)], PieceEnd(c, i));
    float want = param * total;
    for (int i = 0; i < pieces; ++i) {
      float len = Distance(c.knots[static_cast<size_t>(i)], PieceEnd(c, i));
      if (want <= len || i == pieces - 1) {
        piece = i;
        // A zero-length piece gives local 0; the last piece takes any rounding overshoot, capped
        // at 1.
        local = len > 0 ? std::min(want / len, 1.0f) : 0.0f;
        return;
      }
      want -= len;
    }
  }
  // Otherwise each piece gets an equal share of the parameter. For example, 3 pieces at param 0.5
  // give x 1.5, piece 1 and local 0.5; param 1 gives piece 2 and local 1.
  float x = param * static_cast<float>(pieces);
  piece = std::min(static_cast<int>(x), pieces - 1);
  local = x - static_cast<float>(piece);
}

}  // namespace

// -------------------------------------------------------------------- dummy

void DummyObject::SetBox(const Box3& b) {
  // A byte-identical box records nothing and sends no notice.
  if (std::memcmp(&b, &box_, sizeof b) == 0) return;
  // One restore record restores the old box or reapplies the new one, notifying each time.
  Box3 old = box_;
  auto apply = [this](const Box3& x) {
    box_ = x;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, b] { apply(b); });
  apply(b);
}

RefTargetHandle DummyObject::Clone(RemapDir& remap) {
  auto* d = new DummyObject();
  d->box_ = box_;
  BaseClone(this, d, remap);
  return d;
}

IOResult DummyObject::Save(ISave* isave) { return host::WriteValueChunk(isave, kBoxChunk, box_); }

// Chunks other than the box chunk are passed over.
IOResult DummyObject::Load(ILoad* iload) {
  return ForEachChunk(iload,
                      [this, iload](USHORT id) { return id == kBoxChunk ? host::ReadValue(iload, box_) : IO_OK; });
}

// ------------------------------------------------------------------ spline

const ShapeCurve* SplineShape::Curve(int i) const {
  // Null for any index outside the curve list.
  return i >= 0 && i < static_cast<int>(curves_.size()) ? &curves_[static_cast<size_t>(i)] : nullptr;
}

// The whole list is copied, so the addition goes through ReplaceCurves as a single undoable
// change; returns the new curve's index.
int SplineShape::AddCurve(const std::vector<Point3>& knots, bool closed) {
  std::vector<ShapeCurve> next = curves_;
  next.push_back(ShapeCurve{knots, closed});
  ReplaceCurves(std::move(next));
  return static_cast<int>(curves_.size()) - 1;
}

void SplineShape::SetCurves(const std::vector<ShapeCurve>& curves) { ReplaceCurves(curves); }

// Snapshots the whole old and new lists into one restore record.
void SplineShape::ReplaceCurves(std::vector<ShapeCurve> curves) {
  auto apply = [this](const std::vector<ShapeCurve>& c) {
    curves_ = c;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  std::vector<ShapeCurve> old = curves_;
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, curves] { apply(curves); });
  apply(curves);
}

BOOL SplineShape::CurveClosed(TimeValue, int curve) {
  const ShapeCurve* c = Curve(curve);
  return c && c->closed ? TRUE : FALSE;
}

int SplineShape::NumberOfPieces(TimeValue, int curve) {
  const ShapeCurve* c = Curve(curve);
  return c ? Pieces(*c) : 0;
}

int SplineShape::NumberOfVertices(TimeValue, int curve) {
  // A negative curve index asks for the knot total over all curves.
  if (curve >= 0) {
    const ShapeCurve* c = Curve(curve);
    return c ? static_cast<int>(c->knots.size()) : 0;
  }
  int n = 0;
  for (const ShapeCurve& c : curves_) n += static_cast<int>(c.knots.size());
  return n;
}

Point3 SplineShape::InterpPiece3D(TimeValue t, int curve, int piece, float param, int) {
  const ShapeCurve* c = Curve(curve);
  if (!c || piece < 0 || piece >= Pieces(*c)) {
    // A single-knot curve has no pieces but still answers with its knot.
    if (c && c->knots.size() == 1) return c->knots[0];
    return ShapeObject::InterpPiece3D(t, curve, piece, param);
  }
  Point3 a = c->knots[static_cast<size_t>(piece)];
  Point3 b = PieceEnd(*c, piece);
  // Linear between the piece's two knots, with param clamped to 0..1.
  return a + (b - a) * std::clamp(param, 0.0f, 1.0f);
}

Point3 SplineShape::TangentPiece3D(TimeValue t, int curve, int piece, float param, int) {
  const ShapeCurve* c = Curve(curve);
  if (!c || piece < 0 || piece >= Pieces(*c)) return ShapeObject::TangentPiece3D(t, curve, piece, param);
  Point3 d = PieceEnd(*c, piece) - c->knots[static_cast<size_t>(piece)];
  float len = Distance(Point3(), d);
  // A unit direction vector; a zero-length piece falls back to the base class.
  return len > 0 ? d * (1.0f / len) : ShapeObject::TangentPiece3D(t, curve, piece, param);
}

Point3 SplineShape::InterpCurve3D(TimeValue t, int curve, float param, int ptype) {
  const ShapeCurve* c = Curve(curve);
  // Passing piece -1 sends InterpPiece3D to its fallback, so a one-knot curve still returns its
  // knot.
  if (!c || Pieces(*c) == 0) return InterpPiece3D(t, curve, -1, param);
  int piece = 0;
  float local = 0;
  Locate(*c, param, ptype, piece, local);
  return InterpPiece3D(t, curve, piece, local);
}

Point3 SplineShape::TangentCurve3D(TimeValue t, int curve, float param, int ptype) {
  const ShapeCurve* c = Curve(curve);
  if (!c || Pieces(*c) == 0) return ShapeObject::TangentCurve3D(t, curve, param, ptype);
  int piece = 0;
  float local = 0;
  Locate(*c, param, ptype, piece, local);
  return TangentPiece3D(t, curve, piece, local);
}

float SplineShape::LengthOfCurve(TimeValue, int curve) {
  const ShapeCurve* c = Curve(curve);
  if (!c) return 0.0f;
  float total = 0;
  // Sums straight pieces, including the closing piece of a closed curve.
  for (int i = 0; i < Pieces(*c); ++i) total += Distance(c->knots[static_cast<size_t>(i)], PieceEnd(*c, i));
  return total;
}

int SplineShape::MakeBezier(TimeValue, BezierShape& shape) {
  // The curve list is copied as is; the result is always 1.
  shape.splines = curves_;
  return 1;
}

int SplineShape::MakePolyShape(TimeValue, PolyShape& shape, int, BOOL) {
  shape.lines = curves_;
  return 1;
}

// Closed curves nest by their extent in the xy plane: a curve lies inside
// the smallest other closed curve whose extent holds its own.
ShapeHierarchy& SplineShape::OrganizeCurves(TimeValue, ShapeHierarchy* hier) {
  // Fills the caller's hierarchy when one is given, otherwise the shape's own organized_.
  ShapeHierarchy& h = hier ? *hier : organized_;
  int n = static_cast<int>(curves_.size());
  h.New(n);
  struct Extent {
    float x0, y0, x1, y1;
    float Area() const { return (x1 - x0) * (y1 - y0); }
    bool Holds(const Extent& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
  };
  std::vector<Extent> ext(static_cast<size_t>(n));
  std::vector<int> closed;
  for (int i = 0; i < n; ++i) {
    const ShapeCurve& c = curves_[static_cast<size_t>(i)];
    // Open and empty curves get no extent and no entry in the hierarchy.
    if (!c.closed || c.knots.empty()) continue;
    Extent e{c.knots[0].x, c.knots[0].y, c.knots[0].x, c.knots[0].y};
    for (const Point3& p : c.knots) {
      e.x0 = std::min(e.x0, p.x);
      e.y0 = std::min(e.y0, p.y);
      e.x1 = std::max(e.x1, p.x);
      e.y1 = std::max(e.y1, p.y);
    }
    ext[static_cast<size_t>(i)] = e;
    closed.push_back(i);
  }
  // Larger curves first, so a parent is always in the tree before its children.
  std::stable_sort(closed.begin(), closed.end(), [&ext](int a, int b) {
    return ext[static_cast<size_t>(a)].Area() > ext[static_cast<size_t>(b)].Area();
  });
  for (size_t k = 0; k < closed.size(); ++k) {
    int i = closed[k];
    int parent = -1;
    // Only curves sorted earlier, with equal or larger area, are candidates, and the smallest one
    // that holds this curve wins. For example, if A (10x10) holds B (4x4), which holds C (2x2),
    // C's candidates are A and B and its parent is B. Holds is inclusive, so of two equal extents
    // the first becomes the parent.
    for (size_t j = 0; j < k; ++j) {
      int cand = closed[j];
      if (ext[static_cast<size_t>(cand)].Holds(ext[static_cast<size_t>(i)]) &&
          (parent < 0 || ext[static_cast<size_t>(cand)].Area() <= ext[static_cast<size_t>(parent)].Area()))
        parent = cand;
    }
    // A parent of -1 makes the curve a top-level entry.
    h.hierarchy.AddEntry(i, parent);
  }
  return h;
}

RefTargetHandle SplineShape::Clone(RemapDir& remap) {
  auto* s = new SplineShape();
  // Shape switches and curves are copied directly, with no undo record.
  CopyShapeSwitches(s);
  s->curves_ = curves_;
  BaseClone(this, s, remap);
  return s;
}

// Writes the count chunk, then one chunk per curve: the closed flag as an int, followed by its
// knots as raw Point3 values.
IOResult SplineShape::Save(ISave* isave) {
  IOResult res = ShapeObject::Save(isave);
  if (res == IO_OK) res = host::WriteValueChunk(isave, kCurveCountChunk, static_cast<int>(curves_.size()));
  for (const ShapeCurve& c : curves_) {
    if (res != IO_OK) break;
    isave->BeginChunk(kCurveChunk);
    int closed = c.closed ? 1 : 0;
    ULONG n = 0;
    res = isave->Write(&closed, sizeof closed, &n);
    for (const Point3& p : c.knots)
      if (res == IO_OK) res = isave->Write(&p, sizeof p, &n);
    isave->EndChunk();
  }
  return res;
}

// The count chunk only reserves space; curves come solely from the curve chunks, each appended as
// it is read.
IOResult SplineShape::Load(ILoad* iload) {
  curves_.clear();
  return ForEachChunk(iload, [this, iload](USHORT id) {
    IOResult r = IO_OK;
    // Chunks of the shape base class are taken first and keep their own result.
    if (LoadShapeChunk(iload, r)) return r;
    if (id == kCurveCountChunk) {
      int n = 0;
      r = host::ReadValue(iload, n);
      if (r == IO_OK && (n < 0 || n > kMaxCurves)) return IO_ERROR;
      if (r == IO_OK) curves_.reserve(static_cast<size_t>(n));
      return r;
    }
    if (id != kCurveChunk) return IO_OK;
    ULONG len = iload->CurChunkLength();
    // A curve chunk must hold the int flag plus a whole number of knots, for example sizeof(int) +
    // 3 × sizeof(Point3) for 3 knots; a chunk past kMaxCurves curves is rejected.
    if (len < sizeof(int) || (len - sizeof(int)) % sizeof(Point3) != 0 ||
        static_cast<int>(curves_.size()) >= kMaxCurves)
      return IO_ERROR;
    ShapeCurve c;
    int closed = 0;
    r = host::ReadValue(iload, closed);
    c.closed = closed != 0;
    size_t count = (len - sizeof(int)) / sizeof(Point3);
    c.knots.resize(count);
    for (size_t k = 0; k < count && r == IO_OK; ++k) r = host::ReadValue(iload, c.knots[k]);
    // A curve is appended only when all its knots were read.
    if (r == IO_OK) curves_.push_back(std::move(c));
    return r;
  });
}

// ------------------------------------------------------------ registration

namespace host {

// The descriptors are static, so their addresses stay valid after registration; the global
// pointers are set before any object of these classes can be created through them.
void RegisterStdObjectClasses() {
  static StdClassDesc box(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID, L"Box", L"Standard Primitives",
                          [](BOOL loading) -> void* { return new BoxObject(loading); });
  // clang-format off
  static ParamBlockDesc2 boxParams(0, L"BoxParameters", 0, &box, P_AUTO_CONSTRUCT, 0,
      box_length, L"length", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 25.0, p_range, 0.0, 1.0e6, p_end,
      box_width, L"width", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 25.0, p_range, 0.0, 1.0e6, p_end,
      box_height, L"height", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 25.0, p_range, -1.0e6, 1.0e6,
          p_end,
      box_lsegs, L"lengthsegs", TYPE_INT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 1, p_range, 1, 200, p_end,
      box_wsegs, L"widthsegs", TYPE_INT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 1, p_range, 1, 200, p_end,
      box_hsegs, L"heightsegs", TYPE_INT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 1, p_range, 1, 200, p_end,
      box_genuvs, L"mapcoords", TYPE_BOOL, P_RESET_DEFAULT, 0, p_default, TRUE, p_end,
      p_end);
  // clang-format on
  g_boxDesc = &box;

  // The lambda reads g_bendDesc at creation time, so setting it after the descriptor is built is
  // in time.
  static StdClassDesc bend(OSM_CLASS_ID, BENDOSM_CLASS_ID, L"Bend", L"Modifiers", [](BOOL loading) -> void* {
    return new BendModifier<Modifier>(loading, g_bendDesc, BENDOSM_CLASS_ID);
  });
  static StdClassDesc bendWS(WSM_CLASS_ID, BENDWSM_CLASS_ID, L"Bend (WSM)", L"Modifiers", [](BOOL loading) -> void* {
    return new BendModifier<WSModifier>(loading, g_bendWSDesc, BENDWSM_CLASS_ID);
  });
  g_bendDesc = &bend;
  g_bendWSDesc = &bendWS;
  // Each class gets its own parameter description with the same parameters.
  for (StdClassDesc* d : {&bend, &bendWS}) {
    // One description per class: same parameters.
    // clang-format off
    auto* params = new ParamBlockDesc2(0, L"BendParameters", 0, d, P_AUTO_CONSTRUCT, 0,
        bend_angle, L"angle", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 0.0, p_end,
        bend_dir, L"direction", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 0.0, p_end,
        bend_axis, L"axis", TYPE_INT, P_RESET_DEFAULT, 0, p_default, 2, p_range, 0, 2, p_end,
        p_end);
    // clang-format on
    (void)params;  // lives as long as the host
  }

  static StdClassDesc dummy(HELPER_CLASS_ID, DUMMY_CLASS_ID, L"Dummy", L"Standard",
                            [](BOOL) -> void* { return new DummyObject(); });
  static StdClassDesc spline(SHAPE_CLASS_ID, SPLINESHAPE_CLASS_ID, L"Editable Spline", L"Shapes",
                             [](BOOL) -> void* { return new SplineShape(); });
  static StdClassDesc target(
      GEOMOBJECT_CLASS_ID, TARGET_CLASS_ID, L"Target", L"", [](BOOL) -> void* { return new TargetObject(); }, false);

  static StdClassDesc omni(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID, L"Omni", L"Standard",
                           [](BOOL loading) -> void* { return new StdLight(OMNI_LIGHT, loading); });
  static StdClassDesc spot(LIGHT_CLASS_ID, SPOT_LIGHT_CLASS_ID, L"Target Spot", L"Standard",
                           [](BOOL loading) -> void* { return new StdLight(TSPOT_LIGHT, loading); });
  static StdClassDesc dir(LIGHT_CLASS_ID, DIR_LIGHT_CLASS_ID, L"Directional", L"Standard",
                          [](BOOL loading) -> void* { return new StdLight(DIR_LIGHT, loading); });
  static StdClassDesc fspot(LIGHT_CLASS_ID, FSPOT_LIGHT_CLASS_ID, L"Free Spot", L"Standard",
                            [](BOOL loading) -> void* { return new StdLight(FSPOT_LIGHT, loading); });
  static StdClassDesc tdir(LIGHT_CLASS_ID, TDIR_LIGHT_CLASS_ID, L"Target Direct", L"Standard",
                           [](BOOL loading) -> void* { return new StdLight(TDIR_LIGHT, loading); });
  static StdClassDesc targetCam(CAMERA_CLASS_ID, LOOKAT_CAM_CLASS_ID, L"Target Camera", L"Standard",
                                [](BOOL loading) -> void* { return new StdCamera(TARGETED_CAMERA, loading); });
  static StdClassDesc freeCam(CAMERA_CLASS_ID, SIMPLE_CAM_CLASS_ID, L"Free Camera", L"Standard",
                              [](BOOL loading) -> void* { return new StdCamera(FREE_CAMERA, loading); });
  // Indexed by type value, so the order must follow the light type constants.
  StdClassDesc* lights[] = {&omni, &spot, &dir, &fspot, &tdir};
  for (int type = OMNI_LIGHT; type <= TDIR_LIGHT; ++type) {
    g_lightDescs[type] = lights[type];
    // One description per class: same parameters.
    // clang-format off
    auto* params = new ParamBlockDesc2(0, L"LightParameters", 0, lights[type], P_AUTO_CONSTRUCT, 0,
        light_color, L"rgb", TYPE_RGBA, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, Point3(1, 1, 1), p_end,
        light_multiplier, L"multiplier", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 1.0, p_end,
        p_end);
    // clang-format on
    (void)params;  // lives as long as the host
  }
  g_cameraDescs[FREE_CAMERA] = &freeCam;
  g_cameraDescs[TARGETED_CAMERA] = &targetCam;
  // Both camera classes get the same fov and clipping parameters, each in its own description.
  for (StdClassDesc* d : {&freeCam, &targetCam}) {
    // clang-format off
    auto* params = new ParamBlockDesc2(0, L"CameraParameters", 0, d, P_AUTO_CONSTRUCT, 0,
        camera_fov, L"fov", TYPE_ANGLE, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 0.785398, p_range, 0.001, 3.1,
            p_end,
        camera_nearclip, L"nearclip", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 1.0, p_end,
        camera_farclip, L"farclip", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 1000.0, p_end,
        p_end);
    // clang-format on
    (void)params;
  }

  // Every descriptor made above is handed to the host here.
  for (ClassDesc* d : std::initializer_list<ClassDesc*>{&box, &bend, &bendWS, &dummy, &spline, &target, &omni, &spot,
                                                        &dir, &fspot, &tdir, &targetCam, &freeCam})
    RegisterHostClass(d);
}

}  // namespace host
