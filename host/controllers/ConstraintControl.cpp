/*
 * Implements the four constraint controllers with one ConstraintControl class keyed by its
 * Class_ID. A table gives each class its super class, display name and published interface id.
 * GetValue picks by class: a weighted place, an aim at that place, or the heaviest target's
 * rotation. Targets and weights live in two parallel vectors kept the same length, and target i is
 * reference i. Script calls arrive through IConstraintTargets::_dispatch_fn, which forwards to the
 * virtual target methods; every edit posts undo records through host::PutRestore.
 */
#include "ConstraintControl.h"

#include <cmath>
#include <memory>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "INode.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Chunk ids inside this controller's data. Save writes the count chunk, but Load reads only the
// weight chunks.
constexpr USHORT kCountChunk = 0x0100;
constexpr USHORT kWeightChunk = 0x0110;

// One row per class: class id, super class (position or rotation), id of its target interface,
// display name and the interface's script name.
struct ConstraintClass {
  Class_ID cid;
  SClass_ID sc;
  Interface_ID iid;
  const MCHAR* name;
  const MCHAR* interfaceName;
};

// The classes the host has, each publishing its target list under its own
// id (ConstraintInterfaceOf).
const ConstraintClass kClasses[] = {
    {POSITION_CONSTRAINT_CLASS_ID, CTRL_POSITION_CLASS_ID, IID_POSITION_CONSTRAINT, L"Position Constraint",
     L"constraints"},
    {ORIENTATION_CONSTRAINT_CLASS_ID, CTRL_ROTATION_CLASS_ID, IID_ORIENTATION_CONSTRAINT, L"Orientation Constraint",
     L"constraints"},
    {PATH_CONSTRAINT_CLASS_ID, CTRL_POSITION_CLASS_ID, IID_PATH_CONSTRAINT, L"Path Constraint", L"constraints"},
    {LOOKAT_CONSTRAINT_CLASS_ID, CTRL_ROTATION_CLASS_ID, IID_LOOKAT_CONSTRAINT, L"LookAt Constraint", L"constraints"},
};

// Aims shorter than this count as zero, and an up axis this close to parallel with the aim is
// swapped for another.
constexpr float kMinAimLength = 1e-6f;

Point3 Cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The rotation whose X axis points from place along aim, with Z kept as
// near to the world's up axis as the aim allows. No aim: no rotation.
Matrix3 AimRotation(const Point3& aim) {
  Matrix3 m;
  const float length = Length(aim);
  if (length < kMinAimLength) return m;
  Point3 x = aim * (1.0f / length);
  Point3 up(0, 0, 1);
  // When the aim is straight up or down, Cross(up, x) vanishes, so Y is used as up. Example: aim
  // (0,0,5) gives x (0,0,1), y (1,0,0), z (0,1,0).
  if (Length(Cross(up, x)) < kMinAimLength) up = Point3(0, 1, 0);
  // y is normalised because up and x are not perpendicular in general. z needs no normalising,
  // since x and y are unit length and perpendicular.
  Point3 y = Cross(up, x);
  y = y * (1.0f / Length(y));
  Point3 z = Cross(x, y);
  m.SetRow(0, x);
  m.SetRow(1, y);
  m.SetRow(2, z);
  return m;
}

struct InterfaceOfClass {
  Class_ID cid;
  Interface_ID iid;
};

const InterfaceOfClass kInterfaces[] = {
    {PATH_CONSTRAINT_CLASS_ID, IID_PATH_CONSTRAINT},
    {POSITION_CONSTRAINT_CLASS_ID, IID_POSITION_CONSTRAINT},
    {ORIENTATION_CONSTRAINT_CLASS_ID, IID_ORIENTATION_CONSTRAINT},
    {LOOKAT_CONSTRAINT_CLASS_ID, IID_LOOKAT_CONSTRAINT},
};

// Linear search over the table; null for an unknown class id, which callers turn into defaults.
const ConstraintClass* ClassOf(const Class_ID& cid) {
  for (const ConstraintClass& c : kClasses)
    if (c.cid == cid) return &c;
  return nullptr;
}

// Allocates a fresh mixin description for one interface id; the function table is the same for
// every class, only the id differs. TargetsInterfaceDesc caches the result.
FPInterfaceDesc* MakeDesc(Interface_ID iid) {
  // clang-format off
  return new FPInterfaceDesc(iid, L"constraints", 0, nullptr, FP_MIXIN,
      ConstraintFn::GetNumTargets, L"getNumTargets", 0, TYPE_INT, 0, 0,
      ConstraintFn::GetNode, L"getNode", 0, TYPE_INODE, 0, 1,
        L"targetNumber", 0, TYPE_INDEX,
      ConstraintFn::GetWeight, L"getWeight", 0, TYPE_FLOAT, 0, 1,
        L"targetNumber", 0, TYPE_INDEX,
      ConstraintFn::SetWeight, L"setWeight", 0, TYPE_bool, 0, 2,
        L"targetNumber", 0, TYPE_INDEX,
        L"weight", 0, TYPE_FLOAT,
      ConstraintFn::AppendTarget, L"appendTarget", 0, TYPE_bool, 0, 2,
        L"target", 0, TYPE_INODE,
        L"weight", 0, TYPE_FLOAT,
      ConstraintFn::DeleteTarget, L"deleteTarget", 0, TYPE_bool, 0, 1,
        L"targetNumber", 0, TYPE_INDEX,
      p_end);
  // clang-format on
}

// Largest-diagonal conversion of a rotation matrix to a quaternion. The branch is chosen by the
// trace or the biggest diagonal element, so the divisor s stays well away from zero. The identity
// has trace 3, so s = 4, w = 1 and x = y = z = 0.
Quat QuatOfMatrix(const Matrix3& m) {
  float trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (m[1][2] - m[2][1]) / s;
    q.y = (m[2][0] - m[0][2]) / s;
    q.z = (m[0][1] - m[1][0]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q.w = (m[1][2] - m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m[1][0] + m[0][1]) / s;
    q.z = (m[2][0] + m[0][2]) / s;
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q.w = (m[2][0] - m[0][2]) / s;
    q.x = (m[1][0] + m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m[2][1] + m[1][2]) / s;
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q.w = (m[0][1] - m[1][0]) / s;
    q.x = (m[2][0] + m[0][2]) / s;
    q.y = (m[2][1] + m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return q;
}

}  // namespace

// A null Interface_ID is returned for classes outside the table.
Interface_ID ConstraintInterfaceOf(const Class_ID& cid) {
  for (const InterfaceOfClass& c : kInterfaces)
    if (c.cid == cid) return c.iid;
  return Interface_ID();
}

// ------------------------------------------------------------ the interface

FPStatus IConstraintTargets::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // Reads a parameter by position. With no parameter block at all it throws the host's array-index
  // error instead of dereferencing null.
  auto arg = [p](int i) -> FPValue& {
    if (!p) MaxSDK::ThrowArrayIndexError();
    return p->params[i];
  };
  switch (fid) {
    case ConstraintFn::GetNumTargets:
      result.LoadInt(TYPE_INT, GetNumTargets());
      return FPS_OK;
    case ConstraintFn::GetNode:
      result.LoadNode(GetNode(arg(0).i));
      return FPS_OK;
    case ConstraintFn::GetWeight:
      result.LoadFloat(TYPE_FLOAT, GetWeight(arg(0).i));
      return FPS_OK;
    // The BOOL results of the target methods go back to scripts as booleans, 1 or 0.
    case ConstraintFn::SetWeight: {
      int index = arg(0).i;
      result.LoadInt(TYPE_bool, SetWeight(index, arg(1).f) ? 1 : 0);
      return FPS_OK;
    }
    case ConstraintFn::AppendTarget: {
      INode* node = arg(0).n;
      result.LoadInt(TYPE_bool, AppendTarget(node, arg(1).f) ? 1 : 0);
      return FPS_OK;
    }
    case ConstraintFn::DeleteTarget:
      result.LoadInt(TYPE_bool, DeleteTarget(arg(0).i) ? 1 : 0);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ the controller

ConstraintControl::ConstraintControl(Class_ID cid) : cid_(cid) {}

// Unknown class ids are reported as position controllers.
SClass_ID ConstraintControl::SuperClassID() {
  const ConstraintClass* c = ClassOf(cid_);
  return c ? c->sc : CTRL_POSITION_CLASS_ID;
}

// Decides GetValue's branch: orientation and look-at return rotations, the other classes places.
bool ConstraintControl::IsRotation() const {
  const ConstraintClass* c = ClassOf(cid_);
  return c && c->sc == CTRL_ROTATION_CLASS_ID;
}

void ConstraintControl::GetClassName(WStr& s, bool) const {
  const ConstraintClass* c = ClassOf(cid_);
  s = c ? c->name : L"Constraint";
}

Interface_ID ConstraintControl::GetID() { return ConstraintInterfaceOf(cid_); }

// Descriptions are built on first request, one per table row, and kept in a static array indexed
// like kClasses. Later calls for the same class return the same pointer.
FPInterfaceDesc* ConstraintControl::TargetsInterfaceDesc(const Class_ID& cid) {
  static FPInterfaceDesc* descs[std::size(kClasses)] = {};
  for (size_t i = 0; i < std::size(kClasses); ++i)
    if (kClasses[i].cid == cid) {
      if (!descs[i]) descs[i] = MakeDesc(kClasses[i].iid);
      return descs[i];
    }
  return nullptr;
}

// Only the interface id of this instance's own class returns the target list; any other id goes on
// to Control.
FPInterface* ConstraintControl::GetInterface(Interface_ID id) {
  if (id == GetID()) return static_cast<IConstraintTargets*>(this);
  return Control::GetInterface(id);
}

// Weighted mean of the targets' world places, skipping null targets and weights of zero or below.
// Targets at (0,0,0) weight 1 and (10,0,0) weight 3 give (7.5,0,0). With no positive weight the
// result is the origin.
Point3 ConstraintControl::WeightedPlace(TimeValue t) {
  Point3 sum;
  float total = 0;
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (!targets_[i] || weights_[i] <= 0) continue;
    Point3 p = targets_[i]->GetNodeTM(t).GetTrans();
    sum = sum + Point3(p.x * weights_[i], p.y * weights_[i], p.z * weights_[i]);
    total += weights_[i];
  }
  return total > 0 ? Point3(sum.x / total, sum.y / total, sum.z / total) : Point3();
}

// Position and path classes take the weighted place. In RELATIVE mode only the matrix's
// translation is replaced, so its rotation and scale stay.
void ConstraintControl::GetValue(TimeValue t, void* val, Interval&, GetSetMethod method) {
  if (!IsRotation()) {
    Point3 place = WeightedPlace(t);
    if (method == CTRL_RELATIVE)
      static_cast<Matrix3*>(val)->SetTrans(place);
    else
      *static_cast<Point3*>(val) = place;
    return;
  }
  if (cid_ == LOOKAT_CONSTRAINT_CLASS_ID) {
    // The look-at constraint: the node's X axis aims at the targets'
    // weighted place (from the node's place when the caller gives it).
    Point3 place = method == CTRL_RELATIVE ? static_cast<Matrix3*>(val)->GetTrans() : Point3();
    // The aim runs from the node's place to the targets' place; in ABSOLUTE mode the node counts
    // as being at the origin. A zero aim gives no rotation.
    Matrix3 aim = AimRotation(WeightedPlace(t) - place);
    // In RELATIVE mode the whole matrix becomes the aim rotation, with the place put back, so any
    // incoming rotation and scale are dropped.
    if (method == CTRL_RELATIVE) {
      auto* m = static_cast<Matrix3*>(val);
      *m = aim;
      m->SetTrans(place);
    } else {
      *static_cast<Quat*>(val) = QuatOfMatrix(aim);
    }
    return;
  }
  // The orientation constraint: the rotation of its heaviest target.
  Matrix3 aim;
  // Picks the first non-null target with the largest weight; ties keep the earlier index. Unlike
  // WeightedPlace, weights of zero or below are not skipped here.
  int heaviest = -1;
  for (size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i] && (heaviest < 0 || weights_[i] > weights_[static_cast<size_t>(heaviest)]))
      heaviest = static_cast<int>(i);
  if (heaviest >= 0) aim = targets_[static_cast<size_t>(heaviest)]->GetNodeTM(t);
  // Only the axes of the target's node matrix are kept; its place is cleared.
  aim.SetTrans(Point3());
  if (method == CTRL_RELATIVE) {
    auto* m = static_cast<Matrix3*>(val);
    Point3 place = m->GetTrans();
    *m = aim;
    m->SetTrans(place);
  } else {
    *static_cast<Quat*>(val) = QuatOfMatrix(aim);
  }
}

// REF_STOP keeps every message other than REFMSG_CHANGE from travelling on to this controller's
// dependents.
RefResult ConstraintControl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  // A target's own edits (its name, its material) are not this controller's
  // change; its moves are.
  return message == REFMSG_CHANGE ? REF_SUCCEED : REF_STOP;
}

RefTargetHandle ConstraintControl::GetReference(int i) { return Valid(i) ? targets_[static_cast<size_t>(i)] : nullptr; }

// A reference that is not a node is stored as null by the dynamic_cast. Slots outside the list are
// ignored, so a slot must exist before ReplaceReference can fill it.
void ConstraintControl::SetReference(int i, RefTargetHandle rtarg) {
  if (Valid(i)) targets_[static_cast<size_t>(i)] = dynamic_cast<INode*>(rtarg);
}

INode* ConstraintControl::GetNode(int index) { return Valid(index) ? targets_[static_cast<size_t>(index)] : nullptr; }

float ConstraintControl::GetWeight(int index) { return Valid(index) ? weights_[static_cast<size_t>(index)] : 0.0f; }

// Structure message first, then change, for every append and delete.
void ConstraintControl::NotifyStructure() {
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// An equal weight returns TRUE without an undo record. apply checks the index again because an
// undo or redo may run after the list has shrunk.
BOOL ConstraintControl::SetWeight(int index, float weight) {
  if (!Valid(index)) return FALSE;
  const float old = weights_[static_cast<size_t>(index)];
  if (old == weight) return TRUE;
  auto apply = [this, index](float w) {
    if (!Valid(index)) return;
    weights_[static_cast<size_t>(index)] = w;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  // Both closures capture their weights by value, so the record stays valid after later edits.
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, weight] { apply(weight); });
  apply(weight);
  return TRUE;
}

// Rejects null, a node already in the list, and a list at kMaxTargets. The weight is stored as
// given, even zero or negative.
BOOL ConstraintControl::AppendTarget(INode* node, float weight) {
  if (!node || static_cast<int>(targets_.size()) >= kMaxTargets) return FALSE;
  for (INode* t : targets_)
    if (t == node) return FALSE;
  const size_t index = targets_.size();
  // Put before the reference change: undo empties the slot first (while it
  // still exists), then drops it; redo makes the slot first.
  host::PutRestore(
      this,
      [this] {
        targets_.pop_back();
        weights_.pop_back();
        NotifyStructure();
      },
      [this, weight] {
        targets_.push_back(nullptr);
        weights_.push_back(weight);
        NotifyStructure();
      });
  // The null slot is made first so that ReplaceReference, through SetReference, finds the index in
  // range.
  targets_.push_back(nullptr);
  weights_.push_back(weight);
  ReplaceReference(static_cast<int>(index), node);
  NotifyStructure();
  return TRUE;
}

BOOL ConstraintControl::DeleteTarget(int index) {
  if (!Valid(index)) return FALSE;
  const int count = GetNumTargets();
  // Only the weights are copied for undo; the targets come back through the undo of the
  // ReplaceReference calls themselves.
  const std::vector<float> oldWeights = weights_;
  // The targets above move down one slot; the last slot is emptied.
  for (int j = index; j < count - 1; ++j) ReplaceReference(j, targets_[static_cast<size_t>(j + 1)]);
  ReplaceReference(count - 1, nullptr);
  std::vector<float> newWeights = oldWeights;
  newWeights.erase(newWeights.begin() + index);
  // Put after the reference changes: undo makes the last slot again before
  // the slots get their nodes back; redo drops it after they moved.
  host::PutRestore(
      this,
      [this, oldWeights] {
        weights_ = oldWeights;
        targets_.push_back(nullptr);
        NotifyStructure();
      },
      [this, newWeights] {
        weights_ = newWeights;
        targets_.pop_back();
        NotifyStructure();
      });
  weights_ = newWeights;
  targets_.pop_back();
  NotifyStructure();
  return TRUE;
}

RefTargetHandle ConstraintControl::Clone(RemapDir& remap) {
  auto* c = new ConstraintControl(cid_);
  remap.AddEntry(this, c);
  // The clone follows the same nodes (nodes are not copied).
  c->targets_.assign(targets_.size(), nullptr);
  c->weights_ = weights_;
  // Slots are sized first so that each reference ReferenceFollowingCopy sets lands in range.
  for (int i = 0; i < NumRefs(); ++i) host::ReferenceFollowingCopy(c, i, targets_[static_cast<size_t>(i)], remap);
  BaseClone(this, c, remap);
  return c;
}

// Writes the count, then one chunk per weight in list order; the nodes are saved as references.
// The first failed write ends the loop and is returned.
IOResult ConstraintControl::Save(ISave* isave) {
  int count = GetNumTargets();
  IOResult res = host::WriteValueChunk(isave, kCountChunk, count);
  for (float w : weights_) {
    if (res != IO_OK) break;
    res = host::WriteValueChunk(isave, kWeightChunk, w);
  }
  return res;
}

// Each weight chunk adds one null target slot, so the list length equals the number of weight
// chunks; the slots stay null until their references are set. The count chunk and unknown chunks
// are skipped. IO_END is the normal end of the data.
IOResult ConstraintControl::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kWeightChunk) {
      // Targets are appended as their chunks arrive; the count chunk only
      // tells what the writer had.
      if (static_cast<int>(weights_.size()) >= kMaxTargets) {
        r = IO_ERROR;
      } else {
        float w = 0;
        r = host::ReadValue(iload, w);
        if (r == IO_OK) {
          weights_.push_back(w);
          targets_.push_back(nullptr);
        }
      }
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

// The static vector keeps the descriptors alive and turns a second call into a no-op. Each creator
// lambda captures its own class id.
void RegisterConstraintClasses() {
  static std::vector<std::unique_ptr<StdClassDesc>> descs;
  if (!descs.empty()) return;
  for (const ConstraintClass& c : kClasses) {
    Class_ID cid = c.cid;
    descs.push_back(std::make_unique<StdClassDesc>(c.sc, cid, c.name, L"Controllers", [cid](BOOL) -> void* {
      return static_cast<Animatable*>(new ConstraintControl(cid));
    }));
    RegisterHostClass(descs.back().get());
  }
}

}  // namespace host

namespace {
// Registration runs during static initialisation of this file.
const bool g_registered = (host::RegisterConstraintClasses(), true);
}  // namespace
