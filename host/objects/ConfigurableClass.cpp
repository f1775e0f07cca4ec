// Classes described by data. One template gives every host base its
// configurable form; a description picks the base by its superclass.
#include "ConfigurableClass.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "CameraObject.h"
#include "ChunkIO.h"
#include "Control.h"
#include "CustAttrib.h"
#include "FunctionRestore.h"
#include "Modifier.h"
#include "Mtl.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

using host::ConfigurableClassSpec;

// Chunk that holds a controller's raw value bytes, written by Save and read by Load.
constexpr USHORT kValueChunk = 0x0100;

// Takes every answer about its class from the spec: ids, name, reference count, sub-anims, blocks
// and interfaces. The spec pointer must stay valid for the object's whole life; the Registry keeps
// it.
template <class Base>
class Configurable : public Base {
 public:
  explicit Configurable(const ConfigurableClassSpec* spec)
      : spec_(spec), refs_(static_cast<size_t>(std::max(spec->numRefs, 0)), nullptr) {}

  SClass_ID SuperClassID() override { return spec_->superClassID; }
  Class_ID ClassID() override { return spec_->classID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = spec_->className; }
  BOOL CanCopyAnim() override { return spec_->canCopyAnim; }

  int NumRefs() override { return static_cast<int>(refs_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs_[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < NumRefs()) refs_[static_cast<size_t>(i)] = rtarg;
  }
  BOOL IsRealDependency(ReferenceTarget* rtarg) override {
    // A reference listed in weakRefs does not count as a dependency, so the object does not keep
    // that target alive.
    for (int i : spec_->weakRefs)
      if (GetReference(i) == rtarg) return FALSE;
    return TRUE;
  }

  int NumSubs() override { return static_cast<int>(spec_->subAnims.size()); }
  // Maps the sub-anim to its reference through the spec; an unknown sub gives -1, which
  // GetReference answers with null.
  Animatable* SubAnim(int i) override { return GetReference(SubNumToRefNum(i)); }
  WStr SubAnimName(int i, bool /*localized*/) override {
    return i >= 0 && i < NumSubs() ? spec_->subAnims[static_cast<size_t>(i)].name : WStr();
  }
  int SubNumToRefNum(int subNum) override {
    return subNum >= 0 && subNum < NumSubs() ? spec_->subAnims[static_cast<size_t>(subNum)].refIndex : -1;
  }

  int NumParamBlocks() override { return static_cast<int>(spec_->paramBlockRefs.size()); }
  IParamBlock2* GetParamBlock(int i) override {
    if (i < 0 || i >= NumParamBlocks()) return nullptr;
    // The spec names the reference that holds block i; if that reference is not an IParamBlock2,
    // the answer is null.
    ReferenceTarget* r = GetReference(spec_->paramBlockRefs[static_cast<size_t>(i)]);
    return dynamic_cast<IParamBlock2*>(r);
  }
  IParamBlock2* GetParamBlockByID(BlockID id) override {
    for (int i = 0; i < NumParamBlocks(); ++i)
      if (IParamBlock2* pb = GetParamBlock(i); pb && pb->ID() == id) return pb;
    return nullptr;
  }

  void* GetInterface(ULONG id) override {
    // The object itself answers every ULONG interface id that the spec lists; all other ids go to
    // the base.
    if (std::find(spec_->interfaceIds.begin(), spec_->interfaceIds.end(), id) != spec_->interfaceIds.end())
      return static_cast<Animatable*>(this);
    return Base::GetInterface(id);
  }
  FPInterface* GetInterface(Interface_ID id) override {
    // The first function-published interface in the spec with a matching id wins.
    for (const auto& [iid, fpi] : spec_->fpInterfaces)
      if (iid == id) return fpi;
    return Base::GetInterface(id);
  }

 protected:
  // For the Clone of a concrete form: the same description and the real
  // references cloned.
  template <class Self>
  RefTargetHandle CloneAs(RemapDir& remap) {
    auto* c = new Self(spec_);
    // The entry is added before the references are cloned, so references back to this object map
    // to the clone.
    remap.AddEntry(this, c);
    host::CloneRealReferences(this, c, remap);
    this->BaseClone(this, c, remap);
    return c;
  }
  const ConfigurableClassSpec* spec_;

 private:
  std::vector<ReferenceTarget*> refs_;
};

template <class Base>
class ConfigurableTarget : public Configurable<Base> {
 public:
  using Configurable<Base>::Configurable;
  // Form used for bases that are not objects: modifiers, materials, maps, custom attributes and
  // the default.
  RefTargetHandle Clone(RemapDir& remap) override { return this->template CloneAs<ConfigurableTarget<Base>>(remap); }
};

template <class Base>
class ConfigurableObject : public Configurable<Base> {
 public:
  using Configurable<Base>::Configurable;
  // The object evaluates to itself.
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  RefTargetHandle Clone(RemapDir& remap) override { return this->template CloneAs<ConfigurableObject<Base>>(remap); }
};

// A controller with one value of its superclass's type, stored as bytes.
class ConfigurableControl : public Configurable<Control> {
 public:
  using Configurable<Control>::Configurable;

  void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
    // A relative get, or a controller with no value, leaves val untouched.
    if (method == CTRL_RELATIVE || ValueSize() == 0) return;
    std::memcpy(val, value_, ValueSize());
  }
  void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
    size_t n = ValueSize();
    // Setting the same bytes does nothing, so no undo record and no notification are made.
    if (method == CTRL_RELATIVE || n == 0 || std::memcmp(val, value_, n) == 0) return;
    Bytes old, next;
    // Both copies start as the whole buffer, so undo and redo restore every byte; only the first n
    // bytes of next take the new value.
    std::memcpy(old.b, value_, sizeof value_);
    std::memcpy(next.b, value_, sizeof value_);
    std::memcpy(next.b, val, n);
    auto apply = [this](const Bytes& v) {
      std::memcpy(value_, v.b, sizeof value_);
      NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    };
    // The undo and redo actions both go through apply, so each step also notifies dependents; the
    // change itself happens in the call below.
    host::PutRestore(
        this, [apply, old] { apply(old); }, [apply, next] { apply(next); });
    apply(next);
  }
  BOOL IsReplaceable() override { return spec_->isReplaceable; }
  // Takes over from's value, as the host's own controllers do, when from
  // animates the same kind of value (the same superclass); undoable.
  void Copy(Control* from) override {
    size_t n = ValueSize();
    // Does nothing for a null source, for this controller itself, for a controller with no value,
    // or for a source of another superclass.
    if (!from || from == this || n == 0 || from->SuperClassID() != SuperClassID()) return;
    Bytes v;
    // v starts as this controller's own value, so if the source writes nothing, SetValue sees
    // equal bytes and changes nothing.
    std::memcpy(v.b, value_, sizeof value_);
    Interval valid = FOREVER;
    from->GetValue(0, v.b, valid, CTRL_ABSOLUTE);
    SetValue(0, v.b, 1, CTRL_ABSOLUTE);
  }
  IOResult Save(ISave* isave) override {
    size_t n = ValueSize();
    // A controller with no value writes no chunk, so a later load keeps its initial value.
    if (n == 0) return IO_OK;
    isave->BeginChunk(kValueChunk);
    ULONG written = 0;
    IOResult res = isave->Write(value_, static_cast<ULONG>(n), &written);
    isave->EndChunk();
    return res;
  }
  IOResult Load(ILoad* iload) override {
    IOResult res = IO_OK;
    // Reads chunks until OpenChunk stops; the IO_END that marks the last chunk becomes IO_OK.
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      size_t n = ValueSize();
      // Other chunk ids are skipped. Reading into tmp means a failed read leaves the value
      // unchanged.
      if (iload->CurChunkID() == kValueChunk && n > 0) {
        unsigned char tmp[sizeof(Matrix3)];
        ULONG read = 0;
        r = iload->Read(tmp, static_cast<ULONG>(n), &read);
        if (r == IO_OK) std::memcpy(value_, tmp, n);
      }
      iload->CloseChunk();
      // A read error ends the load, but only after the chunk has been closed.
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = static_cast<ConfigurableControl*>(CloneAs<ConfigurableControl>(remap));
    // CloneAs does not run InitValue, so the whole buffer is copied here.
    std::memcpy(c->value_, value_, sizeof value_);
    return c;
  }

 private:
  // Large and aligned enough for every value type above.
  struct Bytes {
    alignas(Matrix3) alignas(Quat) unsigned char b[sizeof(Matrix3)];
  };
  // Size comes from the superclass: float 4 bytes, Point3 and position 12, and so on; any other
  // controller superclass holds no value.
  size_t ValueSize() {
    switch (SuperClassID()) {
      case CTRL_FLOAT_CLASS_ID:
        return sizeof(float);
      case CTRL_POINT3_CLASS_ID:
      case CTRL_POSITION_CLASS_ID:
        return sizeof(Point3);
      case CTRL_MATRIX3_CLASS_ID:
        return sizeof(Matrix3);
      case CTRL_ROTATION_CLASS_ID:
        return sizeof(Quat);
      case CTRL_SCALE_CLASS_ID:
        return sizeof(ScaleValue);
      case CTRL_POINT4_CLASS_ID:
        return sizeof(Point4);
      default:
        return 0;
    }
  }
  // Starts as the value type's neutral value.
  unsigned char value_[sizeof(Matrix3)] = {};

 public:
  void InitValue() {
    // Only matrix, rotation and scale copy a default-constructed value into the buffer; the other
    // types keep zero bytes.
    switch (SuperClassID()) {
      case CTRL_MATRIX3_CLASS_ID: {
        Matrix3 m;
        std::memcpy(value_, &m, sizeof m);
        break;
      }
      case CTRL_ROTATION_CLASS_ID: {
        Quat q;
        std::memcpy(value_, &q, sizeof q);
        break;
      }
      case CTRL_SCALE_CLASS_ID: {
        ScaleValue s;
        std::memcpy(value_, &s, sizeof s);
        break;
      }
      default:
        break;
    }
  }
};

ReferenceTarget* MakeInstance(const ConfigurableClassSpec* spec) {
  SClass_ID sc = spec->superClassID;
  // Every superclass in the 0x9000 range becomes a value controller: for example 0x9003 & 0xFF00
  // gives 0x9000.
  if ((sc & 0xFF00) == 0x9000) {
    auto* c = new ConfigurableControl(spec);
    c->InitValue();
    return c;
  }
  // Object superclasses get the Eval form, with system and space-warp objects built as geometry;
  // any superclass not listed becomes a plain ReferenceTarget.
  switch (sc) {
    case GEOMOBJECT_CLASS_ID:
    case SYSTEM_CLASS_ID:
    case WSM_OBJECT_CLASS_ID:
      return new ConfigurableObject<GeomObject>(spec);
    case SHAPE_CLASS_ID:
      return new ConfigurableObject<ShapeObject>(spec);
    case HELPER_CLASS_ID:
      return new ConfigurableObject<HelperObject>(spec);
    case LIGHT_CLASS_ID:
      return new ConfigurableObject<LightObject>(spec);
    case CAMERA_CLASS_ID:
      return new ConfigurableObject<CameraObject>(spec);
    case OSM_CLASS_ID:
      return new ConfigurableTarget<Modifier>(spec);
    case WSM_CLASS_ID:
      return new ConfigurableTarget<WSModifier>(spec);
    case MATERIAL_CLASS_ID:
      return new ConfigurableTarget<Mtl>(spec);
    case TEXMAP_CLASS_ID:
      return new ConfigurableTarget<Texmap>(spec);
    case CUST_ATTRIB_CLASS_ID:
      return new ConfigurableTarget<CustAttrib>(spec);
    default:
      return new ConfigurableTarget<ReferenceTarget>(spec);
  }
}

struct Registry {
  // Specs and descriptors live as long as the process (the directory and
  // objects point at them).
  std::map<std::pair<SClass_ID, Class_ID>,
           std::pair<std::unique_ptr<ConfigurableClassSpec>, std::unique_ptr<host::StdClassDesc>>>
      classes;
};

Registry& R() {
  // Never freed, so specs and descriptors stay valid until the process ends.
  static auto* r = new Registry();
  return *r;
}

}  // namespace

namespace host {

ClassDesc* DefineConfigurableClass(const ConfigurableClassSpec& spec) {
  auto key = std::make_pair(spec.superClassID, spec.classID);
  auto it = R().classes.find(key);
  // A second definition with the same key returns the existing descriptor, and the new spec is
  // ignored.
  if (it != R().classes.end()) return it->second.second.get();
  // The spec is copied, so the caller's spec need not outlive this call; the descriptor's factory
  // captures the copy.
  auto owned = std::make_unique<ConfigurableClassSpec>(spec);
  const ConfigurableClassSpec* p = owned.get();
  auto desc = std::make_unique<StdClassDesc>(
      spec.superClassID, spec.classID, spec.className.data(), L"", [p](BOOL) -> void* { return MakeInstance(p); },
      false);
  RegisterHostClass(desc.get());
  ClassDesc* d = desc.get();
  R().classes.emplace(key, std::make_pair(std::move(owned), std::move(desc)));
  return d;
}

const ConfigurableClassSpec* FindConfigurableClass(SClass_ID sc, const Class_ID& cid) {
  auto it = R().classes.find(std::make_pair(sc, cid));
  // Answers null when no class with that key has been defined.
  return it == R().classes.end() ? nullptr : it->second.first.get();
}

ReferenceTarget* CreateConfigurable(const ConfigurableClassSpec& spec) {
  DefineConfigurableClass(spec);
  // Builds from the stored spec; if the key was defined earlier, the instance follows that earlier
  // spec, not the one passed in.
  return MakeInstance(FindConfigurableClass(spec.superClassID, spec.classID));
}

}  // namespace host
