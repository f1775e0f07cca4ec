// The host's controllers. Each holds one value for all time; the transform
// controllers build their matrix from sub-controllers.
//
// A leaf controller's value change is one undo record and one change
// message. The position/rotation/scale controller has no value of its own:
// its changes are its sub-controllers' changes, which reach its dependents
// through it; exchanging a sub-controller tells its dependents
// REFMSG_SUBANIM_STRUCTURE_CHANGED, and changing the inheritance flags (its
// own state) tells them REFMSG_CHANGE with part id 0.
#include "Control.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "INode.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Leaf controllers save their value under kValueChunk; the PRS controller saves its inheritance
// flags under kInheritChunk.
constexpr USHORT kValueChunk = 0x0100;
constexpr USHORT kInheritChunk = 0x0101;

// ------------------------------------------------------------ matrix math

Quat QuatMul(const Quat& a, const Quat& b) {
  // a then b (the rotation of a followed by that of b).
  Quat r;
  // The Hamilton product b × a written out. Two identity quaternions (w = 1) give the identity.
  r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
  r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
  r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
  r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
  return r;
}

// A zero quaternion becomes the identity instead of causing a division by zero.
Quat Normalized(Quat q) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len <= 0.0f) return Quat();
  q.x /= len;
  q.y /= len;
  q.z /= len;
  q.w /= len;
  return q;
}

// The rotation of q as a row-vector matrix (p' = p * M).
Matrix3 RotationMatrix(Quat q) {
  // Normalising first keeps the matrix orthonormal for quaternions that drifted from unit length.
  // Example: q = (0,0,sin45°,cos45°), a quarter turn about Z, gives row 0 = (0,1,0), so X maps to
  // Y. Only an exact identity quaternion is flagged MAT_IDENT.
  q = Normalized(q);
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix3 m(Point3(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)),
            Point3(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)),
            Point3(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)), Point3(0, 0, 0));
  if (q == Quat()) m.SetIdentFlags(MAT_IDENT);
  return m;
}

// The rotation of an orthonormal row-vector matrix.
Quat QuatFromMatrix(const Matrix3& m) {
  // Element (i, j) of the column-vector form is m[j][i].
  float m00 = m[0][0], m11 = m[1][1], m22 = m[2][2];
  // Same largest-diagonal choice as in ConstraintControl. The result is normalised, so a slightly
  // non-orthonormal input still yields a unit quaternion.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (m[1][2] - m[2][1]) / s;
    q.y = (m[2][0] - m[0][2]) / s;
    q.z = (m[0][1] - m[1][0]) / s;
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q.w = (m[1][2] - m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m[1][0] + m[0][1]) / s;
    q.z = (m[2][0] + m[0][2]) / s;
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q.w = (m[2][0] - m[0][2]) / s;
    q.x = (m[1][0] + m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m[2][1] + m[1][2]) / s;
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q.w = (m[0][1] - m[1][0]) / s;
    q.x = (m[2][0] + m[0][2]) / s;
    q.y = (m[2][1] + m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return Normalized(q);
}

// Translation-only matrix. It is flagged fully identity when the place is the origin, and
// otherwise as having identity rotation and scale.
Matrix3 TransMatrix(const Point3& p) {
  Matrix3 m;
  m.SetTrans(p);
  m.SetIdentFlags(p == Point3() ? MAT_IDENT : (ROT_IDENT | SCL_IDENT));
  return m;
}

// Scales along the axes of sv.q: rotate by the conjugate of q, scale, then rotate back by q. A
// unit scale returns the identity whatever q is, and an identity q skips both rotations.
Matrix3 ScaleMatrix(const ScaleValue& sv) {
  Matrix3 d(Point3(sv.s.x, 0, 0), Point3(0, sv.s.y, 0), Point3(0, 0, sv.s.z), Point3(0, 0, 0));
  if (sv.s == Point3(1, 1, 1)) return Matrix3();
  if (sv.q == Quat()) return d;
  Quat inv = sv.q;
  inv.x = -inv.x;
  inv.y = -inv.y;
  inv.z = -inv.z;
  return RotationMatrix(inv) * d * RotationMatrix(sv.q);
}

float Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector is returned unchanged rather than divided by zero.
Point3 Normalize(const Point3& p) {
  float l = Length(p);
  return l > 0 ? p * (1.0f / l) : p;
}

// Splits a local transform into translation, rotation and scale factors
// (shear is dropped).
void Decompose(const Matrix3& m, Point3& pos, Quat& rot, Point3& scale) {
  pos = m.GetTrans();
  Point3 r[3] = {m.GetRow(0), m.GetRow(1), m.GetRow(2)};
  // Each row is a local axis, and its length is that axis's scale.
  for (int i = 0; i < 3; ++i) scale[i] = Length(r[i]);
  // A left-handed basis (negative triple product) is treated as a mirror in X, so the rotation
  // part stays proper. Example: rows (-2,0,0), (0,1,0), (0,0,1) give scale (-2,1,1) and the
  // identity rotation.
  if (Cross(r[0], r[1]).x * r[2].x + Cross(r[0], r[1]).y * r[2].y + Cross(r[0], r[1]).z * r[2].z < 0)
    scale.x = -scale.x;
  Matrix3 pure;
  // An axis of length zero gives a zero row instead of a division by zero.
  for (int i = 0; i < 3; ++i) pure.SetRow(i, scale[i] != 0 ? r[i] * (1.0f / scale[i]) : Point3());
  pure.SetTrans(Point3());
  rot = QuatFromMatrix(pure);
}

// ------------------------------------------------------- leaf controllers

// One value of type T for all time. Ops says how values combine.
template <class T>
struct LeafOps;

// Add is how RELATIVE gets and sets combine values in the adding controllers.
template <>
struct LeafOps<float> {
  static float Add(float a, float b) { return a + b; }
};
template <>
struct LeafOps<Point3> {
  static Point3 Add(const Point3& a, const Point3& b) { return a + b; }
};
template <>
struct LeafOps<Point4> {
  static Point4 Add(const Point4& a, const Point4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
};

// Common base of the leaf controllers. It stores value_, makes changes undoable through SetStored,
// and saves and loads the value as one chunk. Subclasses give GetValue and SetValue their meaning
// and supply MakeCopy.
template <class T>
class LeafControl : public Control {
 public:
  LeafControl(SClass_ID sc, Class_ID cid, const MCHAR* name, T init) : sc_(sc), cid_(cid), name_(name), value_(init) {}

  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = name_; }

  const T& Value() const { return value_; }

  void SetStored(const T& v) {
    // A bytewise-equal value counts as no change: no undo record and no message. Because the test
    // is bytewise, 0.0 and -0.0 count as different.
    if (std::memcmp(&v, &value_, sizeof(T)) == 0) return;
    T old = value_;
    // The same apply serves the change and both undo directions, so each of them notifies
    // dependents.
    auto apply = [this](const T& x) {
      value_ = x;
      NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    };
    host::PutRestore(
        this, [apply, old] { apply(old); }, [apply, v] { apply(v); });
    apply(v);
  }

  // Copies only from a controller of the same super class, reading its value at time 0. v starts
  // as the current value, so a source that writes nothing leaves it as it was.
  void Copy(Control* from) override {
    if (!from || from == this || from->SuperClassID() != SuperClassID()) return;
    T v = value_;
    Interval valid = FOREVER;
    from->GetValue(0, &v, valid, CTRL_ABSOLUTE);
    SetStored(v);
  }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = MakeCopy();
    BaseClone(this, c, remap);
    return c;
  }

  IOResult Save(ISave* isave) override { return host::WriteValueChunk(isave, kValueChunk, value_); }
  // Reads the value chunk straight into value_, with no undo record and no message, and skips
  // other chunks.
  IOResult Load(ILoad* iload) override {
    IOResult res = IO_OK;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = iload->CurChunkID() == kValueChunk ? host::ReadValue(iload, value_) : IO_OK;
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 protected:
  virtual LeafControl* MakeCopy() = 0;
  SClass_ID sc_;
  Class_ID cid_;
  const MCHAR* name_;
  T value_;
};

// Float, point3 and point4 controllers: relative adds.
template <class T>
class AddingControl : public LeafControl<T> {
 public:
  using LeafControl<T>::LeafControl;
  // RELATIVE adds the stored value to what the caller passes in; ABSOLUTE returns it. A float
  // controller holding 2, given 3 in RELATIVE mode, yields 5.
  void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
    T* out = static_cast<T*>(val);
    *out = method == CTRL_RELATIVE ? LeafOps<T>::Add(*out, this->value_) : this->value_;
  }
  // A RELATIVE set adds the input to the stored value. Both paths go through SetStored and are
  // therefore undoable.
  void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
    const T& in = *static_cast<T*>(val);
    this->SetStored(method == CTRL_RELATIVE ? LeafOps<T>::Add(this->value_, in) : in);
  }

 protected:
  LeafControl<T>* MakeCopy() override { return new AddingControl<T>(this->sc_, this->cid_, this->name_, this->value_); }
};

class PositionControl : public LeafControl<Point3> {
 public:
  PositionControl() : LeafControl(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID, L"Position XYZ", Point3()) {}
  // RELATIVE puts the translation before the caller's matrix (T × M in row-vector form), so the
  // stored place is applied ahead of that matrix.
  void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
    if (method == CTRL_RELATIVE) {
      auto* m = static_cast<Matrix3*>(val);
      *m = TransMatrix(value_) * *m;
    } else {
      *static_cast<Point3*>(val) = value_;
    }
  }
  void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
    const Point3& in = *static_cast<Point3*>(val);
    // A RELATIVE set adds the input to the stored place.
    SetStored(method == CTRL_RELATIVE ? value_ + in : in);
  }

 protected:
  LeafControl* MakeCopy() override {
    auto* c = new PositionControl();
    c->value_ = value_;
    return c;
  }
};

class RotationControl : public LeafControl<Quat> {
 public:
  RotationControl() : LeafControl(CTRL_ROTATION_CLASS_ID, ROTATION_CONTROL_CLASS_ID, L"Rotation", Quat()) {}
  // As with position, the rotation goes before the incoming matrix: R × M.
  void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
    if (method == CTRL_RELATIVE) {
      auto* m = static_cast<Matrix3*>(val);
      *m = RotationMatrix(value_) * *m;
    } else {
      *static_cast<Quat*>(val) = value_;
    }
  }
  void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
    const Quat& in = *static_cast<Quat*>(val);
    // A RELATIVE set composes the stored rotation and then the input with QuatMul, and normalises
    // so repeated relative sets do not drift in length.
    SetStored(method == CTRL_RELATIVE ? Normalized(QuatMul(value_, in)) : in);
  }

 protected:
  LeafControl* MakeCopy() override {
    auto* c = new RotationControl();
    c->value_ = value_;
    return c;
  }
};

class ScaleControl : public LeafControl<ScaleValue> {
 public:
  ScaleControl() : LeafControl(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID, L"Scale", ScaleValue()) {}
  // The scale matrix goes before the incoming matrix, as for position and rotation.
  void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
    if (method == CTRL_RELATIVE) {
      auto* m = static_cast<Matrix3*>(val);
      *m = ScaleMatrix(value_) * *m;
    } else {
      *static_cast<ScaleValue*>(val) = value_;
    }
  }
  void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
    const ScaleValue& in = *static_cast<ScaleValue*>(val);
    // RELATIVE multiplies factor by factor: stored (2,1,1) times input (3,1,1) gives (6,1,1). The
    // stored scale axis q is kept and the input's is ignored.
    if (method == CTRL_RELATIVE) {
      ScaleValue v = value_;
      for (int i = 0; i < 3; ++i) v.s[i] *= in.s[i];
      SetStored(v);
    } else {
      SetStored(in);
    }
  }

 protected:
  LeafControl* MakeCopy() override {
    auto* c = new ScaleControl();
    c->value_ = value_;
    return c;
  }
};

// ----------------------------------------------- position/rotation/scale

class PRSControl : public Control {
 public:
  // With loading set, the three slots stay empty; otherwise default position, rotation and scale
  // controllers fill them.
  explicit PRSControl(bool loading) {
    if (loading) return;
    ReplaceReference(0, new PositionControl());
    ReplaceReference(1, new RotationControl());
    ReplaceReference(2, new ScaleControl());
  }

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"Position/Rotation/Scale"; }

  // Sub-controllers apply in the order position, rotation, scale, each putting its matrix in
  // front, so starting from M the result is S × R × T × M. ABSOLUTE starts from the identity, and
  // a missing sub-controller adds nothing.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
    auto* m = static_cast<Matrix3*>(val);
    Matrix3 tm = method == CTRL_RELATIVE ? *m : Matrix3();
    if (subs_[0]) subs_[0]->GetValue(t, &tm, valid, CTRL_RELATIVE);
    if (subs_[1]) subs_[1]->GetValue(t, &tm, valid, CTRL_RELATIVE);
    if (subs_[2]) subs_[2]->GetValue(t, &tm, valid, CTRL_RELATIVE);
    *m = tm;
  }

  // A RELATIVE input is composed with the current local value as input × current. The result is
  // split into parts and each sub-controller is set ABSOLUTE, so shear is lost and each part posts
  // its own undo record.
  void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
    Matrix3 local = *static_cast<Matrix3*>(val);
    if (method == CTRL_RELATIVE) {
      Matrix3 cur;
      Interval valid = FOREVER;
      GetValue(t, &cur, valid, CTRL_ABSOLUTE);
      local = local * cur;
    }
    Point3 pos, factors;
    Quat rot;
    Decompose(local, pos, rot, factors);
    ScaleValue sv(factors);
    if (subs_[0]) subs_[0]->SetValue(t, &pos, commit, CTRL_ABSOLUTE);
    if (subs_[1]) subs_[1]->SetValue(t, &rot, commit, CTRL_ABSOLUTE);
    if (subs_[2]) subs_[2]->SetValue(t, &sv, commit, CTRL_ABSOLUTE);
  }

  // For the same class, parts are copied one by one, so each sub-controller keeps its own class.
  // Any other matrix controller's value at time 0 is split into this controller's parts.
  void Copy(Control* from) override {
    if (!from || from == this || from->SuperClassID() != SuperClassID()) return;
    if (from->ClassID() == ClassID()) {
      for (int i = 0; i < 3; ++i)
        if (subs_[i]) subs_[i]->Copy(Sub(from, i));
      return;
    }
    Matrix3 m;
    Interval valid = FOREVER;
    from->GetValue(0, &m, valid, CTRL_ABSOLUTE);
    SetValue(0, &m, 1, CTRL_ABSOLUTE);
  }

  // oldP is not used: only the world transform and the new parent decide the local value. Example:
  // tm at (10,0,0) under a parent at (4,0,0) gives a local place (6,0,0). A parent that cannot be
  // inverted returns FALSE and changes nothing.
  BOOL ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP, const Matrix3& tm) override {
    // Keep the world transform tm under the new parent: local = tm × newP⁻¹.
    Matrix3 inv;
    if (!Invert(newP, inv)) return FALSE;
    Matrix3 local = tm * inv;
    SetValue(t, &local, 1, CTRL_ABSOLUTE);
    return TRUE;
  }

  Control* GetPositionController() override { return subs_[0]; }
  Control* GetRotationController() override { return subs_[1]; }
  Control* GetScaleController() override { return subs_[2]; }
  BOOL SetPositionController(Control* c) override { return Exchange(0, c, CTRL_POSITION_CLASS_ID); }
  BOOL SetRotationController(Control* c) override { return Exchange(1, c, CTRL_ROTATION_CLASS_ID); }
  BOOL SetScaleController(Control* c) override { return Exchange(2, c, CTRL_SCALE_CLASS_ID); }

  DWORD GetInheritanceFlags() override { return inherit_; }
  // Only bits within INHERIT_ALL are kept. An unchanged value returns TRUE without an undo record,
  // and keepPos is ignored.
  BOOL SetInheritanceFlags(DWORD f, BOOL /*keepPos*/) override {
    f &= INHERIT_ALL;
    if (f == inherit_) return TRUE;
    DWORD old = inherit_;
    auto apply = [this](DWORD v) {
      inherit_ = v;
      NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    };
    host::PutRestore(
        this, [apply, old] { apply(old); }, [apply, f] { apply(f); });
    apply(f);
    return TRUE;
  }

  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? subs_[i] : nullptr; }
  // Each slot takes a controller of its own kind only (a file may name
  // anything).
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < 3) host::StoreIfKind(subs_[i], rtarg, kSubKinds[i]);
  }

  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  WStr SubAnimName(int i, bool /*localized*/) override {
    static const MCHAR* names[] = {L"Position", L"Rotation", L"Scale"};
    return i >= 0 && i < 3 ? WStr(names[i]) : WStr();
  }
  // References and sub-anims line up one to one.
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum : -1; }
  BOOL CanAssignController(int subAnim) override { return subAnim >= 0 && subAnim < 3; }
  // dynamic_cast turns a non-controller into null, which Exchange rejects.
  BOOL AssignController(Animatable* control, int subAnim) override {
    static const SClass_ID wanted[] = {CTRL_POSITION_CLASS_ID, CTRL_ROTATION_CLASS_ID, CTRL_SCALE_CLASS_ID};
    if (subAnim < 0 || subAnim >= 3) return FALSE;
    return Exchange(subAnim, dynamic_cast<Control*>(control), wanted[subAnim]);
  }

  // loading=true, so the clone starts without default sub-controllers. Its three references become
  // the remapped clones of this controller's.
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = new PRSControl(true);
    remap.AddEntry(this, c);
    c->inherit_ = inherit_;
    for (int i = 0; i < 3; ++i) c->ReplaceReference(i, remap.CloneRef(subs_[i]));
    BaseClone(this, c, remap);
    return c;
  }

  // Sub-controllers are saved as references; only the flags are this controller's own data.
  IOResult Save(ISave* isave) override { return host::WriteValueChunk(isave, kInheritChunk, inherit_); }
  IOResult Load(ILoad* iload) override {
    IOResult res = IO_OK;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = iload->CurChunkID() == kInheritChunk ? host::ReadValue(iload, inherit_) : IO_OK;
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  // Reads a part of another PRS controller through its virtual getters.
  static Control* Sub(Control* prs, int i) {
    switch (i) {
      case 0:
        return prs->GetPositionController();
      case 1:
        return prs->GetRotationController();
      default:
        return prs->GetScaleController();
    }
  }

  // Rejects null and controllers of the wrong super class. The same controller again returns TRUE
  // with no message; otherwise the slot is replaced and dependents hear of the structure change.
  BOOL Exchange(int i, Control* c, SClass_ID wanted) {
    if (!c || c->SuperClassID() != wanted) return FALSE;
    if (c == subs_[i]) return TRUE;
    ReplaceReference(i, c);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return TRUE;
  }

  // Determinants below 1e-12 in magnitude count as singular.
  static bool Invert(const Matrix3& m, Matrix3& out) { return host::InvertAffine(m, out, 1e-12f); }

  static constexpr SClass_ID kSubKinds[3] = {CTRL_POSITION_CLASS_ID, CTRL_ROTATION_CLASS_ID, CTRL_SCALE_CLASS_ID};
  Control* subs_[3] = {};
  DWORD inherit_ = 0;
};

// ---------------------------------------------------------------- look-at

// Aims the node's -Z axis at the target node. References: 0 the target
// node, 1 position, 2 roll (float, radians), 3 scale.
class LookAtControl : public Control {
 public:
  // Reference 0, the target, starts empty; unless loading, the other three get default position,
  // float and scale controllers.
  explicit LookAtControl(bool loading) {
    if (loading) return;
    ReplaceReference(1, new PositionControl());
    ReplaceReference(2, new AddingControl<float>(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID, L"Float", 0.0f));
    ReplaceReference(3, new ScaleControl());
  }

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return LOOKAT_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"LookAt"; }

  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
    auto* m = static_cast<Matrix3*>(val);
    Matrix3 parent = method == CTRL_RELATIVE ? *m : Matrix3();
    Matrix3 placed = parent;
    if (pos_) pos_->GetValue(t, &placed, valid, CTRL_RELATIVE);
    Point3 from = placed.GetTrans();
    Matrix3 world;
    if (target_) {
      Point3 to = target_->GetNodeTM(t).GetTrans();
      // z points from the target to the node, so -Z faces the target. When the node and target
      // coincide, world Z is used.
      Point3 z = Normalize(from - to);  // the node looks down its -Z axis
      if (Length(z) == 0) z = Point3(0, 0, 1);
      Point3 up(0, 0, 1);
      // x is perpendicular to world up and z; when z is vertical this vanishes and world X is
      // used. Example: node at (0,10,0), target at the origin: z = (0,1,0), x = (-1,0,0), y =
      // (0,0,1).
      Point3 x = Cross(up, z);
      if (Length(x) < 1e-6f) x = Point3(1, 0, 0);
      x = Normalize(x);
      Point3 y = Cross(z, x);
      world = Matrix3(x, y, z, Point3());
    } else {
      // Without a target the parent's axes are kept and only its place is dropped; the place is
      // set again below.
      world = parent;
      world.SetTrans(Point3());
    }
    float roll = 0;
    if (roll_) roll_->GetValue(t, &roll, valid, CTRL_ABSOLUTE);
    // Roll is a turn about local Z placed in front of the axes, so it spins the node around its
    // aim axis; a roll of π turns X into -X.
    if (roll != 0) {
      Quat q;
      q.z = std::sin(roll / 2);
      q.w = std::cos(roll / 2);
      world = RotationMatrix(q) * world;
    }
    // The axes carry no place until the end. The place from the position sub-controller is set
    // last, so roll and scale never move it.
    if (scale_) scale_->GetValue(t, &world, valid, CTRL_RELATIVE);
    world.SetTrans(from);
    *m = world;
  }

  void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
    // Only the place can be set; the aim follows the target.
    Matrix3 m = *static_cast<Matrix3*>(val);
    Point3 p = m.GetTrans();
    // RELATIVE goes to the position controller as RELATIVE, which adds the translation; every
    // other method becomes ABSOLUTE.
    if (pos_) pos_->SetValue(t, &p, commit, method == CTRL_RELATIVE ? CTRL_RELATIVE : CTRL_ABSOLUTE);
  }

  INode* GetTarget() override { return target_; }
  // A new aim is a change of the controller: its dependents hear of it.
  RefResult SetTarget(INode* target) override {
    // The same target again succeeds without a message; a failed reference change sends none.
    if (target == target_) return REF_SUCCEED;
    RefResult res = ReplaceReference(0, target);
    if (res == REF_SUCCEED) NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return res;
  }
  Control* GetPositionController() override { return pos_; }
  Control* GetScaleController() override { return scale_; }

  int NumRefs() override { return 4; }
  RefTargetHandle GetReference(int i) override {
    switch (i) {
      case 0:
        return target_;
      case 1:
        return pos_;
      case 2:
        return roll_;
      case 3:
        return scale_;
      default:
        return nullptr;
    }
  }
  // Each slot takes its own kind only (a file may name anything): a node,
  // then position, float and scale controllers.
  void SetReference(int i, RefTargetHandle rtarg) override {
    switch (i) {
      case 0: {
        auto* node = dynamic_cast<INode*>(rtarg);
        // Null clears the target; a reference that is not a node leaves the old target in place.
        if (!rtarg || node) target_ = node;
        break;
      }
      case 1:
        host::StoreIfKind(pos_, rtarg, CTRL_POSITION_CLASS_ID);
        break;
      case 2:
        host::StoreIfKind(roll_, rtarg, CTRL_FLOAT_CLASS_ID);
        break;
      case 3:
        host::StoreIfKind(scale_, rtarg, CTRL_SCALE_CLASS_ID);
        break;
      default:
        break;
    }
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
    // The target's own edits (its name, its material) are not this
    // controller's change; its moves are.
    if (hTarget == target_ && message != REFMSG_CHANGE) return REF_STOP;
    return REF_SUCCEED;
  }

  int NumSubs() override { return 3; }
  // Sub-anims skip the target: sub i is reference i+1.
  Animatable* SubAnim(int i) override { return i >= 0 && i < 3 ? GetReference(i + 1) : nullptr; }
  WStr SubAnimName(int i, bool /*localized*/) override {
    static const MCHAR* names[] = {L"Position", L"Roll", L"Scale"};
    return i >= 0 && i < 3 ? WStr(names[i]) : WStr();
  }
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum + 1 : -1; }

  // The clone aims at the same target (the node is not copied).
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = new LookAtControl(true);
    remap.AddEntry(this, c);
    // The target is referenced directly, not through remap, while the three controllers are cloned
    // through remap.
    c->ReplaceReference(0, target_);
    for (int i = 1; i < 4; ++i) c->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    BaseClone(this, c, remap);
    return c;
  }

 private:
  INode* target_ = nullptr;
  Control* pos_ = nullptr;
  Control* roll_ = nullptr;
  Control* scale_ = nullptr;
};

}  // namespace

namespace host {

// Registers one class descriptor per controller; the static vector owns the descriptors. The PRS
// and look-at creators pass the loading flag on, so loaded instances start with empty slots.
void RegisterControlClasses() {
  static std::vector<std::unique_ptr<StdClassDesc>> descs;
  auto add = [](SClass_ID sc, Class_ID cid, const MCHAR* name, std::function<void*(BOOL)> make) {
    descs.push_back(std::make_unique<StdClassDesc>(sc, cid, name, L"Controllers", std::move(make)));
    RegisterHostClass(descs.back().get());
  };
  add(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID, L"Float", [](BOOL) -> void* {
    return new AddingControl<float>(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID, L"Float", 0.0f);
  });
  add(CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID, L"Point3 XYZ", [](BOOL) -> void* {
    return new AddingControl<Point3>(CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID, L"Point3 XYZ", Point3());
  });
  add(CTRL_POINT4_CLASS_ID, POINT4_CONTROL_CLASS_ID, L"Point4 XYZW", [](BOOL) -> void* {
    return new AddingControl<Point4>(CTRL_POINT4_CLASS_ID, POINT4_CONTROL_CLASS_ID, L"Point4 XYZW", Point4());
  });
  add(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID, L"Position XYZ",
      [](BOOL) -> void* { return new PositionControl(); });
  add(CTRL_ROTATION_CLASS_ID, ROTATION_CONTROL_CLASS_ID, L"Rotation",
      [](BOOL) -> void* { return new RotationControl(); });
  add(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID, L"Scale", [](BOOL) -> void* { return new ScaleControl(); });
  add(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID, L"Position/Rotation/Scale",
      [](BOOL loading) -> void* { return new PRSControl(loading != FALSE); });
  add(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID, L"LookAt",
      [](BOOL loading) -> void* { return new LookAtControl(loading != FALSE); });
}

}  // namespace host

// Inverts the 3×3 part by cofactors divided by the determinant, then sets the translation to -t
// times that inverse, so the result undoes m in row-vector form. Returns false, leaving out
// untouched, when the determinant's magnitude is below minDet. Example: a pure translation (4,0,0)
// inverts to (-4,0,0).
bool host::InvertAffine(const Matrix3& m, Matrix3& out, float minDet) {
  float a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (std::fabs(det) < minDet) return false;
  float inv[3][3];
  inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
  inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
  inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
  inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
  inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
  inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
  inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
  inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
  inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  Point3 t = m.GetTrans();
  Point3 rows[4];
  for (int i = 0; i < 3; ++i) rows[i] = Point3(inv[i][0], inv[i][1], inv[i][2]);
  for (int j = 0; j < 3; ++j) rows[3][j] = -(t.x * inv[0][j] + t.y * inv[1][j] + t.z * inv[2][j]);
  out = Matrix3(rows[0], rows[1], rows[2], rows[3]);
  return true;
}

// Returns the identity when m cannot be inverted, with the determinant's magnitude below 1e-30.
Matrix3 Inverse(const Matrix3& m) {
  Matrix3 r;
  return host::InvertAffine(m, r, 1e-30f) ? r : Matrix3();
}
