#include "EulerXYZControl.h"

#include "ChunkIO.h"
#include "CreateInstance.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "RotationValue.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kOrderChunk = 0x0100;
constexpr int kFirstOrder = RotationValue::kXYZ;
constexpr int kLastOrder = RotationValue::kZYX;

// The axes of each order, first applied first.
constexpr int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
// +1 for the orders that are a cyclic turn of x, y, z; -1 for the others.
constexpr float kParity[6] = {1, -1, 1, -1, 1, -1};

host::StdClassDesc& EulerDesc() {
  static host::StdClassDesc desc(
      CTRL_ROTATION_CLASS_ID, EULER_CONTROL_CLASS_ID, L"Euler XYZ", L"Controllers",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new EulerXYZControl(loading != FALSE)); });
  return desc;
}

Control* NewTrack() { return static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID)); }

Quat Multiply(const Quat& a, const Quat& b) {
  // a then b.
  Quat r;
  r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
  r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
  r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
  r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
  return r;
}

// The rotation of a unit quaternion as a row-vector matrix (p' = p * M).
Matrix3 RotationMatrix(const Quat& q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  return Matrix3(Point3(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)),
                 Point3(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)),
                 Point3(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)), Point3(0, 0, 0));
}

// A track's angle. The tracks are float controllers; the buffer is sized
// for a rotation all the same, which the optimiser cannot rule out when it
// guesses the track's class.
float AngleOf(Control* track, TimeValue t, Interval& valid) {
  float value[4] = {};
  if (track) track->GetValue(t, value, valid, CTRL_ABSOLUTE);
  return value[0];
}

}  // namespace

Point3 host::EulerAnglesOf(const Quat& q, int order) {
  if (order < kFirstOrder || order > kLastOrder) order = kFirstOrder;
  // Renaming the axes so that the order reads x, y, z turns the rotation
  // into an XYZ one; an odd renaming mirrors space, which turns every
  // angle round.
  const float s = kParity[order];
  const float v[3] = {q.x, q.y, q.z};
  Quat renamed;
  renamed.x = s * v[kAxes[order][0]];
  renamed.y = s * v[kAxes[order][1]];
  renamed.z = s * v[kAxes[order][2]];
  renamed.w = q.w;
  Point3 xyz = RotationValue(renamed).ToXYZEuler();
  Point3 out;
  out[kAxes[order][0]] = s * xyz.x;
  out[kAxes[order][1]] = s * xyz.y;
  out[kAxes[order][2]] = s * xyz.z;
  return out;
}

EulerXYZControl::EulerXYZControl(bool loading) {
  if (loading) return;
  for (int i = 0; i < 3; ++i) ReplaceReference(i, NewTrack());
}

void* EulerXYZControl::GetInterface(ULONG id) {
  if (id == I_EULERCTRL) return static_cast<IEulerControl*>(this);
  return Control::GetInterface(id);
}

Quat EulerXYZControl::Rotation(TimeValue t, Interval& valid) {
  Point3 angles;
  for (int i = 0; i < 3; ++i) angles[i] = AngleOf(tracks_[i], t, valid);
  return RotationValue(angles, static_cast<short>(order_)).ToQuat();
}

void EulerXYZControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  Quat q = Rotation(t, valid);
  if (method == CTRL_ABSOLUTE) {
    *static_cast<Quat*>(val) = q;
    return;
  }
  auto* m = static_cast<Matrix3*>(val);
  *m = RotationMatrix(q) * *m;
}

// Not inlined: at -O3 GCC speculatively devirtualizes the tracks' float
// SetValue calls below into this very function and then reports the Quat read
// from a float's address on that path, which never runs (tracks are float
// controllers).
__attribute__((noinline)) void EulerXYZControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  Quat q = *static_cast<Quat*>(val);
  if (method == CTRL_RELATIVE) {
    Interval valid = FOREVER;
    q = Multiply(Rotation(t, valid), q);
  }
  Point3 angles = host::EulerAnglesOf(q, order_);
  for (int i = 0; i < 3; ++i) {
    float a = angles[i];
    if (tracks_[i]) tracks_[i]->SetValue(t, &a, commit, CTRL_ABSOLUTE);
  }
}

void EulerXYZControl::Copy(Control* from) {
  if (!from || from == this || from->SuperClassID() != CTRL_ROTATION_CLASS_ID) return;
  Quat q;
  Interval valid = FOREVER;
  from->GetValue(0, &q, valid, CTRL_ABSOLUTE);
  SetValue(0, &q, 1, CTRL_ABSOLUTE);
}

void EulerXYZControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < 3) tracks_[i] = dynamic_cast<Control*>(rtarg);
}

WStr EulerXYZControl::SubAnimName(int i, bool) {
  static const MCHAR* names[] = {L"X Rotation", L"Y Rotation", L"Z Rotation"};
  return i >= 0 && i < 3 ? WStr(names[i]) : WStr();
}

BOOL EulerXYZControl::AssignController(Animatable* control, int subAnim) {
  auto* c = dynamic_cast<Control*>(control);
  if (subAnim < 0 || subAnim >= 3 || !c || c->SuperClassID() != CTRL_FLOAT_CLASS_ID) return FALSE;
  if (c == tracks_[subAnim]) return TRUE;
  ReplaceReference(subAnim, c);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return TRUE;
}

void EulerXYZControl::SetOrder(int order) {
  if (order < kFirstOrder || order > kLastOrder || order == order_) return;
  const int old = order_;
  auto apply = [this](int value) {
    order_ = value;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, order] { apply(order); });
  apply(order);
}

RefTargetHandle EulerXYZControl::Clone(RemapDir& remap) {
  auto* c = new EulerXYZControl(true);
  remap.AddEntry(this, c);
  c->order_ = order_;
  for (int i = 0; i < 3; ++i) c->ReplaceReference(i, remap.CloneRef(tracks_[i]));
  BaseClone(this, c, remap);
  return c;
}

IOResult EulerXYZControl::Save(ISave* isave) { return host::WriteValueChunk(isave, kOrderChunk, order_); }

IOResult EulerXYZControl::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kOrderChunk) {
      int order = 0;
      r = host::ReadValue(iload, order);
      // A damaged order falls back to XYZ rather than indexing past the
      // order tables.
      if (r == IO_OK) order_ = order >= kFirstOrder && order <= kLastOrder ? order : kFirstOrder;
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterEulerControlClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&EulerDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterEulerControlClass(), true);
}  // namespace
