/*
 * Implements scene nodes: a process-wide handle registry, hierarchy links, look-at pairing,
 * transforms built from a TM controller plus an object offset, a property block with undo, typed
 * reference slots and sub-anims, cloning, saving and loading, and XRef scene entries on root
 * nodes. Property setters copy props_, change one unit and hand the copy to EditProps, which
 * compares, stores, records while theHold is holding and announces the group. Undo records find
 * their nodes again through the handle map, because a node can be deleted while records still name
 * it. The Raw methods change state without records or broadcasts, and the public methods wrap them
 * with both.
 */
#include "INode.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Control.h"
#include "DerivedObject.h"
#include "HostChunks.h"
#include "Hold.h"
#include "Interface.h"
#include "Layer.h"
#include "Mtl.h"
#include "NotifyCodes.h"
#include "Object.h"
#include "NamedSelSets.h"
#include "RefGraph.h"
#include "RemapDir.h"
#include "SceneNameIndex.h"

namespace {

// Node handles: unique for the process, never reused.
ULONG& NextNodeHandle() {
  // Handles start at 1, so handle 0, which Held stores for a null node, never maps to a node.
  static ULONG next = 1;
  return next;
}
std::unordered_map<ULONG, INode*>& NodeHandles() {
  // The map is allocated and never destroyed, so destructors of nodes that run late, during static
  // teardown, can still erase from it.
  static auto* map = new std::unordered_map<ULONG, INode*>();
  return *map;
}

TimeValue Now() { return GetCOREInterface()->GetTime(); }

// The rotation of q as a row-vector matrix.
Matrix3 RotationMatrix(const Quat& q) {
  // Standard unit-quaternion to rotation conversion, in rows. Example: q = (0,0,0,1) makes every
  // product except w·w zero, which gives the identity rows.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return Matrix3(Point3(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)),
                 Point3(2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)),
                 Point3(2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)), Point3(0, 0, 0));
}

// An exact compare: a quaternion that is nearly the identity still counts as a rotation.
bool IsIdentityQuat(const Quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }

// A rotation by its numbers and its order: the bytes after the order are
// padding, which no copy or constructor sets.
bool SameRotation(const RotationValue& a, const RotationValue& b) {
  return a.NativeType() == b.NativeType() && std::memcmp(a.Values(), b.Values(), 4 * sizeof(float)) == 0;
}

bool PropsEqual(const INode::Props& a, const INode::Props& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // Most fields are compared bytewise with memcmp, so 0.0f and -0.0f differ, and a NaN equals an
  // identical NaN. A setter that writes the same bits is therefore the only edit that counts as no
  // change.
  return a.wireColor == b.wireColor && a.hidden == b.hidden && a.frozen == b.frozen && same(a.display, b.display) &&
         same(a.displayValue, b.displayValue) && a.showLinks == b.showLinks && a.displayByLayer == b.displayByLayer &&
         a.renderByLayer == b.renderByLayer && a.motionByLayer == b.motionByLayer && a.giByLayer == b.giByLayer &&
         same(a.render, b.render) && same(a.renderInt, b.renderInt) && same(a.visibility, b.visibility) &&
         same(a.imageBlurMultiplier, b.imageBlurMultiplier) && same(a.gi, b.gi) &&
         a.giSubdivisions == b.giSubdivisions && same(a.giFloat, b.giFloat) && a.userProps == b.userProps &&
         a.boneOn == b.boneOn && same(a.boneSwitch, b.boneSwitch) && a.boneScaleType == b.boneScaleType &&
         a.boneAxis == b.boneAxis && a.tmLocks == b.tmLocks && a.groupFlags == b.groupFlags &&
         same(a.objOffsetPos, b.objOffsetPos) && same(a.objOffsetRot, b.objOffsetRot) &&
         same(a.objOffsetScale, b.objOffsetScale) && same(a.skinPos, b.skinPos) &&
         SameRotation(a.skinRot, b.skinRot) && same(a.skinScale, b.skinScale);
}

void BroadcastNodeTab(int code, INode* node) {
  INodeTab tab;
  tab.Append(node);
  BroadcastNotification(code, &tab);
}

// The value of a property unit as left by an edit from `from` to `to`:
// cur keeps its own value unless the edit changed the unit. A unit is what
// one setter changes: a field, one switch of an array, one bit of a mask.
template <class T>
bool SameUnit(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameUnit(const RotationValue& a, const RotationValue& b) { return SameRotation(a, b); }
bool SameUnit(const MSTR& a, const MSTR& b) { return a == b; }

template <class T>
void TakeUnit(T& cur, const T& from, const T& to) {
  // Example: cur.hidden = TRUE, and an edit went from FALSE to FALSE: cur keeps TRUE. Had the edit
  // gone from FALSE to TRUE, cur would become TRUE because of the edit itself.
  if (!SameUnit(from, to)) cur = to;
}
template <class T, size_t N>
void TakeUnit(T (&cur)[N], const T (&from)[N], const T (&to)[N]) {
  // Each element is its own unit, so one display switch an edit changed does not carry the edit's
  // value for the other switches.
  for (size_t i = 0; i < N; ++i) TakeUnit(cur[i], from[i], to[i]);
}
void TakeBits(DWORD& cur, DWORD from, DWORD to) {
  // Example: from 0011, to 0101 gives changed 0110; with cur 1001, (1001 & 1001) | (0101 & 0110) =
  // 1101. Only the two bits the edit flipped follow `to`.
  const DWORD changed = from ^ to;
  cur = (cur & ~changed) | (to & changed);
}

// cur with the units an edit from `from` to `to` changed set to their
// values in `to`; every other unit keeps what cur holds.
void TakeChangedUnits(INode::Props& cur, const INode::Props& from, const INode::Props& to) {
  // The units are independent of each other, so the order of the calls does not matter. A field
  // added to Props needs a line here, as well as one in PropsEqual and in the file record.
  TakeUnit(cur.wireColor, from.wireColor, to.wireColor);
  TakeUnit(cur.hidden, from.hidden, to.hidden);
  TakeUnit(cur.frozen, from.frozen, to.frozen);
  TakeUnit(cur.display, from.display, to.display);
  TakeUnit(cur.displayValue, from.displayValue, to.displayValue);
  TakeUnit(cur.showLinks, from.showLinks, to.showLinks);
  TakeUnit(cur.displayByLayer, from.displayByLayer, to.displayByLayer);
  TakeUnit(cur.renderByLayer, from.renderByLayer, to.renderByLayer);
  TakeUnit(cur.motionByLayer, from.motionByLayer, to.motionByLayer);
  TakeUnit(cur.giByLayer, from.giByLayer, to.giByLayer);
  TakeUnit(cur.render, from.render, to.render);
  TakeUnit(cur.renderInt, from.renderInt, to.renderInt);
  TakeUnit(cur.visibility, from.visibility, to.visibility);
  TakeUnit(cur.imageBlurMultiplier, from.imageBlurMultiplier, to.imageBlurMultiplier);
  TakeUnit(cur.gi, from.gi, to.gi);
  TakeUnit(cur.giSubdivisions, from.giSubdivisions, to.giSubdivisions);
  TakeUnit(cur.giFloat, from.giFloat, to.giFloat);
  TakeUnit(cur.userProps, from.userProps, to.userProps);
  TakeUnit(cur.boneOn, from.boneOn, to.boneOn);
  TakeUnit(cur.boneSwitch, from.boneSwitch, to.boneSwitch);
  TakeUnit(cur.boneScaleType, from.boneScaleType, to.boneScaleType);
  TakeUnit(cur.boneAxis, from.boneAxis, to.boneAxis);
  TakeBits(cur.tmLocks, from.tmLocks, to.tmLocks);
  TakeBits(cur.groupFlags, from.groupFlags, to.groupFlags);
  TakeUnit(cur.objOffsetPos, from.objOffsetPos, to.objOffsetPos);
  TakeUnit(cur.objOffsetRot, from.objOffsetRot, to.objOffsetRot);
  TakeUnit(cur.objOffsetScale, from.objOffsetScale, to.objOffsetScale);
  TakeUnit(cur.skinPos, from.skinPos, to.skinPos);
  TakeUnit(cur.skinRot, from.skinRot, to.skinRot);
  TakeUnit(cur.skinScale, from.skinScale, to.skinScale);
}

// Undo of a property edit: the block before and after, from which undo and
// redo tell the property (or switch, or bit) the edit changed. They put
// back, or forward, only that one, as a setter's own record does: another
// property changed since without a record (a callback, a script with undo
// off) is not the edit's to take back.
class NodePropsRestore : public RestoreObj {
 public:
  NodePropsRestore(INode* node, const INode::Props& before, const INode::Props& after, INode::PropGroup group)
      : node_(node), handle_(node->GetHandle()), before_(before), after_(after), group_(group) {}
  // Undo passes after_ as from and before_ as to, so only the units that differ between the two go
  // back to their before_ values.
  void Restore(int) override {
    if (INode* n = Node()) n->RestoreProps(after_, before_, group_);
  }
  void Redo() override {
    if (INode* n = Node()) n->RestoreProps(before_, after_, group_);
  }
  // The size of the record itself; the user-property string's buffer is not counted.
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Node Properties"); }

 private:
  // The pointer is used only while the handle map still maps this handle to it, so a record that
  // outlives its node does nothing and never touches freed memory.
  INode* Node() { return host::FindNodeByHandle(handle_) == node_ ? node_ : nullptr; }
  INode* node_;
  ULONG handle_;
  INode::Props before_;
  INode::Props after_;
  INode::PropGroup group_;
};

class NodeNameRestore : public RestoreObj {
 public:
  NodeNameRestore(INode* node, const WStr& before, const WStr& after)
      : node_(node), handle_(node->GetHandle()), before_(before), after_(after) {}
  void Restore(int) override {
    if (INode* n = Node()) n->SetName(before_);
  }
  void Redo() override {
    if (INode* n = Node()) n->SetName(after_);
  }
  MSTR Description() override { return MSTR(L"Node Name"); }

 private:
  INode* Node() { return host::FindNodeByHandle(handle_) == node_ ? node_ : nullptr; }
  INode* node_;
  ULONG handle_;
  WStr before_;
  WStr after_;
};

// Undo of a look-at pairing: the node goes back to its former target, and
// a node the new target was paired with before gets it back; redo pairs
// the node with the new target again.
class NodeTargetRestore : public RestoreObj {
 public:
  // afterFormerLookat is the node that was paired with the new target before this change, or null.
  NodeTargetRestore(INode* node, INode* before, INode* after, INode* afterFormerLookat)
      : node_(node), before_(before), after_(after), afterFormerLookat_(afterFormerLookat) {}
  // Example: A paired with X; A.SetTarget(Y) while B was paired with Y. The raw pairing cleared
  // B's target. Undo pairs A with X again, which unpairs Y, and then pairs B with Y again.
  void Restore(int) override {
    INode* node = node_.Get();
    if (!node) return;
    node->SetTargetRaw(before_.Get());
    INode* after = after_.Get();
    if (INode* former = afterFormerLookat_.Get(); former && after) former->SetTargetRaw(after);
  }
  // Redo needs no second step: SetTargetRaw clears the former partner's target by itself.
  void Redo() override {
    if (INode* node = node_.Get()) node->SetTargetRaw(after_.Get());
  }
  MSTR Description() override { return MSTR(L"Node Target"); }

 private:
  // A node the record names, found again by its handle (null: gone, or
  // deleted and only kept in memory: nothing is paired with such a node).
  class Held {
   public:
    // A null node is stored with handle 0, which no node ever gets.
    explicit Held(INode* node) : node_(node), handle_(node ? node->GetHandle() : 0) {}
    INode* Get() const {
      // The node counts only while its handle still maps to it and the reference graph still
      // counts it as alive, which excludes a deleted node kept in memory by a record.
      return node_ && host::FindNodeByHandle(handle_) == node_ && host::RefGraph::IsAlive(node_) ? node_ : nullptr;
    }

   private:
    INode* node_;
    ULONG handle_;
  };
  Held node_;
  Held before_;
  Held after_;
  Held afterFormerLookat_;
};

// Undo of a link change: the child goes back to its former parent and
// place; redo links it to the new parent again. A node deleted since (a
// user's callback during the undo deletes it, the record keeps it in
// memory) stays out of the scene, and a child whose parent of then is
// deleted, or is below it now, stays where it is.
class NodeLinkRestore : public RestoreObj {
 public:
  NodeLinkRestore(INode* child, INode* oldParent, int oldIndex, INode* newParent)
      : child_(child), childHandle_(child->GetHandle()), oldParent_(oldParent),
        oldHandle_(oldParent ? oldParent->GetHandle() : 0), oldIndex_(oldIndex), newParent_(newParent),
        newHandle_(newParent ? newParent->GetHandle() : 0) {}
  // Undo puts the child back at its old place among its old parent's children; a null old parent
  // leaves it unlinked.
  void Restore(int) override { Move(oldParent_, oldHandle_, oldIndex_); }
  // Redo appends the child (-1) under the new parent, rather than restoring an index.
  void Redo() override { Move(newParent_, newHandle_, -1); }
  MSTR Description() override { return MSTR(L"Link"); }

 private:
  void Move(INode* parent, ULONG handle, int at) {
    // The child must still be mapped by its handle and still be alive; otherwise the record leaves
    // it alone.
    if (host::FindNodeByHandle(childHandle_) != child_ || !host::RefGraph::IsAlive(child_)) return;
    if (parent && (host::FindNodeByHandle(handle) != parent || !host::RefGraph::IsAlive(parent))) return;
    // A change outside the history may have put the parent below the
    // child since: the link would close a loop, which a link never does.
    for (INode* p = parent; p; p = p->GetParentNode())
      if (p == child_) return;
    // Both steps are raw, so the move puts no new record while an undo or a redo is running.
    child_->UnlinkFromParentRaw();
    if (parent) parent->LinkChildRaw(child_, at);
    host::QueueNodeEvent(host::NodeEventKind::LinkChanged, child_);
    // The pin keeps the child in memory while the broadcast's handlers run, even if one of them
    // deletes it.
    host::PinScope pin(child_);
    BroadcastNotification(NOTIFY_NODE_LINKED, child_);
  }
  INode* child_;
  ULONG childHandle_;
  INode* oldParent_;
  ULONG oldHandle_;
  int oldIndex_;
  INode* newParent_;
  ULONG newHandle_;
};

// Chunks of a node.
constexpr USHORT kChunkName = 0x0100;
constexpr USHORT kChunkProps = 0x0110;
constexpr USHORT kChunkUserProps = 0x0111;
constexpr USHORT kChunkTarget = 0x0130;

// The fixed-size part of Props as written to a file.
struct PropsRecord {
  // Written and read as raw bytes. Reordering, resizing or retyping any field changes how existing
  // files are read.
  DWORD wireColor;
  BYTE hidden, frozen, showLinks, displayByLayer, renderByLayer, motionByLayer, giByLayer, boneOn;
  BYTE display[NODE_NUM_DISP_SWITCHES];
  BYTE render[NODE_NUM_RENDER_SWITCHES];
  BYTE gi[NODE_NUM_GI_SWITCHES];
  BYTE boneSwitch[NODE_NUM_BONE_SWITCHES];
  int displayValue[NODE_NUM_DISP_VALUES];
  int renderInt[NODE_NUM_RENDER_INTS];
  float visibility, imageBlurMultiplier;
  short giSubdivisions;
  float giFloat[5];
  int boneScaleType, boneAxis;
  DWORD tmLocks, groupFlags;
  // The object offset: position (3 values), rotation quaternion (4), scale factors (3) and scale
  // axis quaternion (4), in that order.
  float objOffset[3 + 4 + 3 + 4];
  float skinPos[3];
  float skinRot[4];
  short skinRotType;
  // Scale factors (3), then scale axis quaternion (4).
  float skinScale[3 + 4];
};

void ToRecord(const INode::Props& p, PropsRecord& r) {
  // Zeroing first means the padding between fields is written as zeros, so saving the same props
  // twice gives the same bytes.
  std::memset(&r, 0, sizeof r);
  r.wireColor = p.wireColor;
  r.hidden = p.hidden ? 1 : 0;
  r.frozen = p.frozen ? 1 : 0;
  r.showLinks = p.showLinks ? 1 : 0;
  r.displayByLayer = p.displayByLayer ? 1 : 0;
  r.renderByLayer = p.renderByLayer ? 1 : 0;
  r.motionByLayer = p.motionByLayer ? 1 : 0;
  r.giByLayer = p.giByLayer ? 1 : 0;
  r.boneOn = p.boneOn ? 1 : 0;
  for (int i = 0; i < NODE_NUM_DISP_SWITCHES; ++i) r.display[i] = p.display[i] ? 1 : 0;
  for (int i = 0; i < NODE_NUM_RENDER_SWITCHES; ++i) r.render[i] = p.render[i] ? 1 : 0;
  for (int i = 0; i < NODE_NUM_GI_SWITCHES; ++i) r.gi[i] = p.gi[i] ? 1 : 0;
  for (int i = 0; i < NODE_NUM_BONE_SWITCHES; ++i) r.boneSwitch[i] = p.boneSwitch[i] ? 1 : 0;
  for (int i = 0; i < NODE_NUM_DISP_VALUES; ++i) r.displayValue[i] = p.displayValue[i];
  for (int i = 0; i < NODE_NUM_RENDER_INTS; ++i) r.renderInt[i] = p.renderInt[i];
  r.visibility = p.visibility;
  r.imageBlurMultiplier = p.imageBlurMultiplier;
  r.giSubdivisions = p.giSubdivisions;
  for (int i = 0; i < 5; ++i) r.giFloat[i] = p.giFloat[i];
  r.boneScaleType = p.boneScaleType;
  r.boneAxis = p.boneAxis;
  r.tmLocks = p.tmLocks;
  r.groupFlags = p.groupFlags;
  const Point3& op = p.objOffsetPos;
  const Quat& oq = p.objOffsetRot;
  const ScaleValue& os = p.objOffsetScale;
  // Fourteen floats, laid out in the same order as objOffset[3 + 4 + 3 + 4] and read back by
  // FromRecord.
  float off[14] = {op.x, op.y, op.z, oq.x, oq.y, oq.z, oq.w, os.s.x, os.s.y, os.s.z, os.q.x, os.q.y, os.q.z, os.q.w};
  std::memcpy(r.objOffset, off, sizeof off);
  r.skinPos[0] = p.skinPos.x;
  r.skinPos[1] = p.skinPos.y;
  r.skinPos[2] = p.skinPos.z;
  // All four values are written whatever the rotation's type; the type goes alongside so that
  // FromRecord can tell Euler from quaternion.
  for (int i = 0; i < 4; ++i) r.skinRot[i] = p.skinRot.Values()[i];
  r.skinRotType = p.skinRot.NativeType();
  const ScaleValue& ss = p.skinScale;
  float sk[7] = {ss.s.x, ss.s.y, ss.s.z, ss.q.x, ss.q.y, ss.q.z, ss.q.w};
  std::memcpy(r.skinScale, sk, sizeof sk);
}

void FromRecord(const PropsRecord& r, INode::Props& p) {
  p.wireColor = r.wireColor;
  p.hidden = r.hidden != 0;
  p.frozen = r.frozen != 0;
  p.showLinks = r.showLinks != 0;
  p.displayByLayer = r.displayByLayer != 0;
  p.renderByLayer = r.renderByLayer != 0;
  p.motionByLayer = r.motionByLayer != 0;
  p.giByLayer = r.giByLayer != 0;
  p.boneOn = r.boneOn != 0;
  for (int i = 0; i < NODE_NUM_DISP_SWITCHES; ++i) p.display[i] = r.display[i] != 0;
  for (int i = 0; i < NODE_NUM_RENDER_SWITCHES; ++i) p.render[i] = r.render[i] != 0;
  for (int i = 0; i < NODE_NUM_GI_SWITCHES; ++i) p.gi[i] = r.gi[i] != 0;
  for (int i = 0; i < NODE_NUM_BONE_SWITCHES; ++i) p.boneSwitch[i] = r.boneSwitch[i] != 0;
  // The same 8-bit mask SetDisplayValue applies, so a loaded value is one that a setter could have
  // stored.
  for (int i = 0; i < NODE_NUM_DISP_VALUES; ++i) p.displayValue[i] = r.displayValue[i] & 0xFF;
  for (int i = 0; i < NODE_NUM_RENDER_INTS; ++i) p.renderInt[i] = r.renderInt[i];
  p.visibility = r.visibility;
  p.imageBlurMultiplier = r.imageBlurMultiplier;
  p.giSubdivisions = r.giSubdivisions;
  for (int i = 0; i < 5; ++i) p.giFloat[i] = r.giFloat[i];
  // The bone scale type and axis are masked to 8 bits, as SetBoneScaleType and SetBoneAxis mask
  // them.
  p.boneScaleType = r.boneScaleType & 0xFF;
  p.boneAxis = r.boneAxis & 0xFF;
  // Nine bits, the ones SetTransformLock can set: bit 3·type + axis for type and axis 0..2 reaches
  // at most bit 8.
  p.tmLocks = r.tmLocks & 0x1FF;
  // Four bits, the four flags 1, 2, 4 and 8 that the group setters use.
  p.groupFlags = r.groupFlags & 0xF;
  const float* o = r.objOffset;
  p.objOffsetPos = Point3(o[0], o[1], o[2]);
  p.objOffsetRot = Quat{o[3], o[4], o[5], o[6]};
  p.objOffsetScale = ScaleValue(Point3(o[7], o[8], o[9]), Quat{o[10], o[11], o[12], o[13]});
  p.skinPos = Point3(r.skinPos[0], r.skinPos[1], r.skinPos[2]);
  // A type within the Euler range rebuilds an Euler rotation from the first three values. Any
  // other type, including an out-of-range one from a damaged file, is read as a quaternion from
  // all four.
  if (r.skinRotType >= RotationValue::kXYZ && r.skinRotType <= RotationValue::kZYX)
    p.skinRot = RotationValue(Point3(r.skinRot[0], r.skinRot[1], r.skinRot[2]), r.skinRotType);
  else
    p.skinRot = RotationValue(Quat{r.skinRot[0], r.skinRot[1], r.skinRot[2], r.skinRot[3]});
  const float* s = r.skinScale;
  p.skinScale = ScaleValue(Point3(s[0], s[1], s[2]), Quat{s[3], s[4], s[5], s[6]});
}

// The interface descriptions of the node interfaces (mixins without
// published functions).
FPInterfaceDesc* MixinDesc(Interface_ID id, const MCHAR* name) {
  // Each caller keeps its result in a function-local static, so each description is built once.
  return new FPInterfaceDesc(id, name, 0, nullptr, FP_MIXIN, p_end);
}

}  // namespace

// The node interfaces: small objects bound to their node.
class INodeInterfaces {
 public:
  // One set of interface objects per node, all pointing back at it. GetInterface hands out their
  // addresses, so they live exactly as long as the node.
  explicit INodeInterfaces(INode* n) : display(n), layer(n), gi(n), skin(n), pairTarget(n) {}

  struct Display : INodeDisplayProperties {
    explicit Display(INode* n) : node(n) {}
    FPInterfaceDesc* GetDesc() override {
      static FPInterfaceDesc* d = MixinDesc(NODEDISPLAYPROPERTIES_INTERFACE, L"INodeDisplayProperties");
      return d;
    }
    BOOL GetShowLinks() override { return node->props_.showLinks; }
    // Display properties go through EditProps, so they are recorded and announced like the node's
    // own setters.
    void SetShowLinks(BOOL on) override {
      INode::Props p = node->props_;
      p.showLinks = on ? TRUE : FALSE;
      node->EditProps(p, INode::kPropDisplay);
    }
    INode* node;
  };
  struct LayerProps : INodeLayerProperties {
    explicit LayerProps(INode* n) : node(n) {}
    FPInterfaceDesc* GetDesc() override {
      static FPInterfaceDesc* d = MixinDesc(NODELAYERPROPERTIES_INTERFACE, L"INodeLayerProperties");
      return d;
    }
    // Takes a member pointer, so all four by-layer setters share one path and one announcement
    // group, kPropByLayer.
    void Set(BOOL INode::Props::*field, BOOL on) {
      INode::Props p = node->props_;
      p.*field = on ? TRUE : FALSE;
      node->EditProps(p, INode::kPropByLayer);
    }
    BOOL GetDisplayByLayer() override { return node->props_.displayByLayer; }
    void SetDisplayByLayer(BOOL on) override { Set(&INode::Props::displayByLayer, on); }
    BOOL GetRenderByLayer() override { return node->props_.renderByLayer; }
    void SetRenderByLayer(BOOL on) override { Set(&INode::Props::renderByLayer, on); }
    BOOL GetMotionByLayer() override { return node->props_.motionByLayer; }
    void SetMotionByLayer(BOOL on) override { Set(&INode::Props::motionByLayer, on); }
    BOOL GetGIByLayer() override { return node->props_.giByLayer; }
    void SetGIByLayer(BOOL on) override { Set(&INode::Props::giByLayer, on); }
    INode* node;
  };
  struct GI : INodeGIProperties {
    explicit GI(INode* n) : node(n) {}
    FPInterfaceDesc* GetDesc() override {
      static FPInterfaceDesc* d = MixinDesc(NODEGIPROPERTIES_INTERFACE, L"INodeGIProperties");
      return d;
    }
    // A switch outside the range reads FALSE, and setting one does nothing.
    BOOL GetGISwitch(NodeGISwitch which) override {
      return which >= 0 && which < NODE_NUM_GI_SWITCHES ? node->props_.gi[which] : FALSE;
    }
    void SetGISwitch(NodeGISwitch which, BOOL on) override {
      if (which < 0 || which >= NODE_NUM_GI_SWITCHES) return;
      INode::Props p = node->props_;
      p.gi[which] = on ? TRUE : FALSE;
      node->EditProps(p, INode::kPropGI);
    }
    short GetGIMeshSubdivisions() override { return node->props_.giSubdivisions; }
    void SetGIMeshSubdivisions(short v) override {
      INode::Props p = node->props_;
      p.giSubdivisions = v;
      node->EditProps(p, INode::kPropGI);
    }
    // Five floats; an index outside 0..4 reads 0 and is ignored when written.
    float GetGIFloat(int i) override { return i >= 0 && i < 5 ? node->props_.giFloat[i] : 0.0f; }
    void SetGIFloat(int i, float v) override {
      if (i < 0 || i >= 5) return;
      INode::Props p = node->props_;
      p.giFloat[i] = v;
      node->EditProps(p, INode::kPropGI);
    }
    INode* node;
  };
  struct Skin : INodeSkinPose {
    explicit Skin(INode* n) : node(n) {}
    FPInterfaceDesc* GetDesc() override {
      static FPInterfaceDesc* d = MixinDesc(SKINPOSE_INTERFACE, L"INodeSkinPose");
      return d;
    }
    Point3 SkinPos() override { return node->props_.skinPos; }
    RotationValue SkinRotValue() override { return node->props_.skinRot; }
    ScaleValue SkinScaleValue() override { return node->props_.skinScale; }
    void SetSkinPos(const Point3& v) override {
      INode::Props p = node->props_;
      p.skinPos = v;
      node->EditProps(p, INode::kPropSkin);
    }
    void SetSkinRotValue(const RotationValue& v) override {
      INode::Props p = node->props_;
      p.skinRot = v;
      node->EditProps(p, INode::kPropSkin);
    }
    void SetSkinScaleValue(const ScaleValue& v) override {
      INode::Props p = node->props_;
      p.skinScale = v;
      node->EditProps(p, INode::kPropSkin);
    }
    INode* node;
  };

  // After a file is loaded: pairs the node with the target it was saved
  // with (the loader patches target once every object exists).
  // The file names the target by object id: the backpatch fills in
  // whatever object that is (as a ReferenceTarget), so only another
  // ordinary node is taken.
  struct PairTarget : PostLoadCallback {
    explicit PairTarget(INode* n) : node(n) {}
    void proc(ILoad*) override {
      // target is a void* that the loader fills with a ReferenceTarget pointer, so it is read back
      // as one before the cast to a node.
      auto* t = dynamic_cast<INode*>(static_cast<ReferenceTarget*>(target));
      // The node itself and root nodes are refused; the pairing is raw, so no record and no
      // broadcast.
      if (t && t != node && !t->IsRootNode()) node->SetTargetRaw(t);
      // Cleared, so running the callback again pairs nothing.
      target = nullptr;
    }
    INode* node;
    void* target = nullptr;
  };

  Display display;
  LayerProps layer;
  GI gi;
  Skin skin;
  PairTarget pairTarget;
};

// ---------------------------------------------------------------------------

INode::INode() : interfaces_(std::make_unique<INodeInterfaces>(this)) {
  // Handles only grow, so a handle names at most one node over the whole process.
  nodeHandle_ = NextNodeHandle()++;
  NodeHandles()[nodeHandle_] = this;
}

INode::~INode() {
  // The node's references go first, then its parent link. Each child is orphaned, and taken out of
  // the name index when it was in the scene, without being deleted.
  DeleteAllRefsFromMe();
  UnlinkFromParentRaw();
  for (INode* c : children_.All()) {
    children_.Remove(c);
    c->parent_ = nullptr;
    if (c->inMainScene_) c->SetInMainScene(false);
  }
  // Both sides of any look-at pairing are cleared, so no other node keeps pointing at this one.
  SetTargetRaw(nullptr);
  if (lookat_) lookat_->SetTargetRaw(nullptr);
  for (XRefEntry& x : xrefs_)
    if (x.root) x.root->DeleteMe();
  xrefs_.clear();
  if (INamedSelectionSetManager* nss = INamedSelectionSetManager::GetInstance()) nss->ForgetNode(this);
  // The handle is erased last, so from then on every undo record that names this node finds
  // nothing.
  NodeHandles().erase(nodeHandle_);
}

void INode::GetClassName(WStr& s, bool) const { s = isRoot_ ? L"RootNode" : L"Node"; }

void INode::SetName(const MCHAR* name) {
  WStr old = name_;
  // A null name is stored as an empty string.
  WStr now(name ? name : L"");
  SetNameRaw(now);
  // The record is put after the change and before any message, so it exists even if a handler
  // throws.
  if (theHold.Holding()) theHold.Put(new NodeNameRestore(this, old, now));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  // change points into the locals old and now, which outlive the broadcast.
  NodeNameChange change{old.data(), now.data(), this};
  host::QueueNodeEvent(host::NodeEventKind::NameChanged, this);
  // A handler may delete the node: the others still get it in memory.
  host::PinScope pin(this);
  BroadcastNotification(NOTIFY_NODE_NAME_SET, &change);
}

// --- hierarchy -------------------------------------------------------------

INode* INode::GetChildNode(int i) const { return children_.At(i); }

int INode::ChildIndex(const INode* child) const { return children_.IndexOf(child); }

void INode::SetNameRaw(const WStr& name) {
  // A node that is not in the index only stores the name. An indexed node is removed and added
  // again around the change, so the index sees the new name.
  if (nameSlot_ < 0) {
    name_ = name;
    return;
  }
  host::SceneNameIndex& index = host::SceneNameIndex::Get();
  index.Remove(this);
  name_ = name;
  index.Add(this);
}

void INode::MakeMainSceneRoot() {
  isRoot_ = true;
  if (!inMainScene_) SetInMainScene(true);
}

void INode::SetInMainScene(bool in) {
  host::SceneNameIndex& index = host::SceneNameIndex::Get();
  // An explicit stack rather than recursion, so a deep hierarchy cannot exhaust the call stack.
  // Every node of the subtree gets the flag and an index change.
  std::vector<INode*> stack{this};
  while (!stack.empty()) {
    INode* n = stack.back();
    stack.pop_back();
    n->inMainScene_ = in;
    if (in)
      index.Add(n);
    else
      index.Remove(n);
    for (int i = 0; i < n->NumberOfChildren(); ++i) stack.push_back(n->GetChildNode(i));
  }
}

void INode::LinkChildRaw(INode* child, int at) {
  // Relinking to the current parent is a no-op, so the child keeps its index.
  if (!child || child->parent_ == this) return;
  // A move between two parents of the main scene leaves the name index
  // alone; only entering or leaving the scene touches the moved subtree.
  const bool wasIn = child->inMainScene_;
  if (child->parent_) child->parent_->children_.Remove(child);
  child->parent_ = this;
  children_.Insert(child, at);
  // Example: a node moving from an XRef tree (not in the scene) to a scene node enters the scene,
  // and so does its whole subtree. A move between two scene parents touches only the order.
  if (wasIn != inMainScene_) child->SetInMainScene(inMainScene_);
  if (wasIn || inMainScene_) host::SceneNameIndex::Get().OrderChanged();
}

void INode::UnlinkFromParentRaw() {
  if (!parent_) return;
  parent_->children_.Remove(this);
  parent_ = nullptr;
  // A node that was in the scene leaves it together with its subtree, and the subtree is taken out
  // of the name index.
  if (inMainScene_) SetInMainScene(false);
}

void INode::AttachChild(INode* child, int keepPos) {
  // Null, this node, a root and, in the loop, any ancestor of this node are refused, so a link
  // never makes a loop.
  if (!child || child == this || child->isRoot_) return;
  for (INode* p = this; p; p = p->parent_)
    if (p == child) return;  // child is this node or above it
  if (child->parent_ == this) return;
  TimeValue t = Now();
  Matrix3 world;
  // The world transform is read before the relink, because it depends on the old parent.
  if (keepPos) world = child->GetNodeTM(t);
  INode* oldParent = child->parent_;
  int oldIndex = oldParent ? oldParent->ChildIndex(child) : -1;
  LinkChildRaw(child);
  // The link record is put before SetNodeTM. Undo runs in reverse, so any records of the transform
  // change are undone before the link.
  if (theHold.Holding()) theHold.Put(new NodeLinkRestore(child, oldParent, oldIndex, this));
  if (keepPos) child->SetNodeTM(t, world);
  host::QueueNodeEvent(host::NodeEventKind::LinkChanged, child);
  host::PinScope pin(child);
  BroadcastNotification(NOTIFY_NODE_LINKED, child);
}

// t is not used; AttachChild reads the current time itself. A node without a root, the root itself
// and a direct child of the root are left as they are.
void INode::Detach(TimeValue t, int keepPos) {
  INode* root = GetRootOfScene();
  if (!root || root == this || parent_ == root) return;
  root->AttachChild(this, keepPos);
}

// Climbs parents until a node flagged as root. Null for a node whose chain ends without one.
INode* INode::GetRootOfScene() {
  INode* n = this;
  while (n && !n->isRoot_) n = n->parent_;
  return n;
}

BOOL INode::IsInScene() {
  INode* root = GetRootOfScene();
  return root && host::IsSceneRoot(root) ? TRUE : FALSE;
}

void INode::SetTarget(INode* target) {
  // Pairing with itself, or with the current target, does nothing and records nothing.
  if (target == this || target_ == target) return;
  INode* before = target_;
  // Taken before SetTargetRaw, because SetTargetRaw clears that node's target.
  INode* formerLookat = target && target->lookat_ != this ? target->lookat_ : nullptr;
  SetTargetRaw(target);
  if (theHold.Holding()) theHold.Put(new NodeTargetRestore(this, before, target, formerLookat));
}

// Keeps the pairing one-to-one. Example: B targets Y, and A.SetTargetRaw(Y) runs: B's target
// becomes null, Y's lookat becomes A, and A's old target, if it was paired with A, loses its
// lookat.
void INode::SetTargetRaw(INode* target) {
  if (target_ == target) return;
  if (target_ && target_->lookat_ == this) target_->lookat_ = nullptr;
  target_ = target;
  if (target_) {
    if (target_->lookat_ && target_->lookat_ != this) target_->lookat_->target_ = nullptr;
    target_->lookat_ = this;
  }
}

// --- transforms --------------------------------------------------------------

Control* INode::GetTMController() { return controls_[NODE_REF_TM]; }

Matrix3 INode::GetParentTM(TimeValue t) {
  // A child of a root (or a node with no parent) sits in world space: its parent transform is the
  // identity.
  if (!parent_ || parent_->isRoot_) return Matrix3();
  return parent_->GetNodeTM(t);
}

// Recurses up the parents. The controller applies the local transform on top of the parent matrix
// (CTRL_RELATIVE), and its validity is intersected into *valid when given.
Matrix3 INode::GetNodeTM(TimeValue t, Interval* valid) {
  Matrix3 m = GetParentTM(t);
  if (Control* c = GetTMController()) {
    Interval v = FOREVER;
    c->GetValue(t, &m, v, CTRL_RELATIVE);
    if (valid) *valid &= v;
  }
  return m;
}

void INode::SetNodeTM(TimeValue t, Matrix3& tm) {
  Control* c = GetTMController();
  if (!c) return;
  // Row-vector convention: world = local · parentTM, so local = world · inverse(parentTM). The
  // controller takes that as its absolute value.
  Matrix3 local = tm * Inverse(GetParentTM(t));
  c->SetValue(t, &local, 1, CTRL_ABSOLUTE);
}

// The offset is built scale, then rotation, then translation, and set in front of the node
// transform. Unit scale and identity rotations are skipped.
Matrix3 INode::GetObjectTM(TimeValue t, Interval* valid) {
  const Props& p = props_;
  Matrix3 offset;
  if (p.objOffsetScale.s != Point3(1, 1, 1)) {
    Matrix3 s;
    s.SetRow(0, Point3(p.objOffsetScale.s.x, 0, 0));
    s.SetRow(1, Point3(0, p.objOffsetScale.s.y, 0));
    s.SetRow(2, Point3(0, 0, p.objOffsetScale.s.z));
    s.SetRow(3, Point3(0, 0, 0));
    if (!IsIdentityQuat(p.objOffsetScale.q)) {
      Matrix3 r = RotationMatrix(p.objOffsetScale.q);
      // Rotating into the scale axis, scaling, and rotating back scales along the axes of q rather
      // than along the node's own axes.
      s = Inverse(r) * s * r;
    }
    offset = s;
  }
  if (!IsIdentityQuat(p.objOffsetRot)) offset = offset * RotationMatrix(p.objOffsetRot);
  offset.SetTrans(offset.GetTrans() + p.objOffsetPos);
  return offset * GetNodeTM(t, valid);
}

void INode::SetObjOffsetPos(Point3 v) {
  Props p = props_;
  p.objOffsetPos = v;
  EditProps(p, kPropOffset);
}

void INode::SetObjOffsetRot(Quat q) {
  Props p = props_;
  p.objOffsetRot = q;
  EditProps(p, kPropOffset);
}

void INode::SetObjOffsetScale(ScaleValue sv) {
  Props p = props_;
  p.objOffsetScale = sv;
  EditProps(p, kPropOffset);
}

// --- controllers of slots ------------------------------------------------------

Control* INode::SlotControl(int slot) { return slot >= 0 && slot < NODE_NUM_REFS ? controls_[slot] : nullptr; }

BOOL INode::SetSlotControl(int slot, Control* c, SClass_ID wanted) {
  // A controller of the wrong superclass is refused with FALSE. Null is accepted and clears the
  // slot.
  if (c && c->SuperClassID() != wanted) return FALSE;
  // Assigning the slot's current controller answers TRUE without any announcement.
  if (refs_[slot] == c) return TRUE;
  ReplaceReference(slot, c);
  AnnounceSlot(slot);
  return TRUE;
}

BOOL INode::SetTMController(Control* ctrl) { return SetSlotControl(NODE_REF_TM, ctrl, CTRL_MATRIX3_CLASS_ID); }
Control* INode::GetVisController() { return SlotControl(NODE_REF_VISIBILITY); }
void INode::SetVisController(Control* c) { SetSlotControl(NODE_REF_VISIBILITY, c, CTRL_FLOAT_CLASS_ID); }
Control* INode::GetImageBlurMultController() { return SlotControl(NODE_REF_IMAGE_BLUR); }
void INode::SetImageBlurMultController(Control* c) { SetSlotControl(NODE_REF_IMAGE_BLUR, c, CTRL_FLOAT_CLASS_ID); }
Control* INode::GetMotBlurOnOffController() { return SlotControl(NODE_REF_MOTION_BLUR); }
void INode::SetMotBlurOnOffController(Control* c) { SetSlotControl(NODE_REF_MOTION_BLUR, c, CTRL_FLOAT_CLASS_ID); }

float INode::ReadFloatTrack(int slot, float stored, TimeValue t) {
  Control* c = SlotControl(slot);
  // Without a controller, the stored value from props is the answer.
  if (!c) return stored;
  float v = 0.0f;
  Interval valid = FOREVER;
  c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
  return v;
}

void INode::WriteFloatTrack(int slot, float v, TimeValue t) {
  // With a controller, the value goes to the controller at t, without a props record; only the
  // render group is announced.
  if (Control* c = SlotControl(slot)) {
    c->SetValue(t, &v, 1, CTRL_ABSOLUTE);
    AnnounceProps(kPropRender);
    return;
  }
  Props p = props_;
  if (slot == NODE_REF_VISIBILITY)
    p.visibility = v;
  else if (slot == NODE_REF_IMAGE_BLUR)
    p.imageBlurMultiplier = v;
  else
    p.render[NODE_RND_MOTION_BLUR_ON] = v > 0.5f ? TRUE : FALSE;
  EditProps(p, kPropRender);
}

// --- object pipeline -------------------------------------------------------------

Object* INode::GetObjOrWSMRef() { return object_; }

IDerivedObject* INode::GetWSMDerivedObject() {
  Object* obj = GetObjOrWSMRef();
  // Only a derived object of the WSM class counts. An ordinary modifier stack's derived object
  // answers null here.
  if (!obj || obj->SuperClassID() != GEN_DERIVOB_CLASS_ID || obj->ClassID() != WSM_DERIVOB_CLASS_ID) return nullptr;
  return dynamic_cast<IDerivedObject*>(obj);
}

Object* INode::GetObjectRef() {
  // Looks through a WSM derived object to the object it wraps, so modifier space-warp bindings
  // stay hidden from callers.
  if (IDerivedObject* ws = GetWSMDerivedObject()) return ws->GetObjRef();
  return GetObjOrWSMRef();
}

void INode::SetObjectRef(Object* obj) {
  // When a WSM derived object is present, the new object goes inside it, so the WSM binding stays.
  if (IDerivedObject* ws = GetWSMDerivedObject()) {
    if (ws->GetObjRef() == obj) return;
    ws->ReferenceObject(obj);
  } else {
    if (refs_[NODE_REF_OBJECT] == obj) return;
    ReplaceReference(NODE_REF_OBJECT, obj);
  }
  NotifyDependents(FOREVER, PART_ALL, REFMSG_OBREF_CHANGE);
  host::QueueNodeEvent(host::NodeEventKind::ModelStructured, this);
}

// The same placement as SetObjectRef, but without the same-object check, messages or queued
// events.
void INode::SetObjectRefRaw(Object* obj) {
  if (IDerivedObject* ws = GetWSMDerivedObject())
    ws->ReferenceObject(obj);
  else
    ReplaceReference(NODE_REF_OBJECT, obj);
}

IDerivedObject* INode::CreateWSMDerivedObject() {
  if (IDerivedObject* ws = GetWSMDerivedObject()) return ws;
  // Wraps whatever the node references now, which may be a modifier stack, and puts the wrapper in
  // the object slot.
  IDerivedObject* ws = CreateWSDerivedObject(GetObjOrWSMRef());
  ReplaceReference(NODE_REF_OBJECT, ws);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_OBREF_CHANGE);
  host::QueueNodeEvent(host::NodeEventKind::ModelStructured, this);
  return ws;
}

// --- material and layer ---------------------------------------------------------

Mtl* INode::GetMtl() { return mtl_; }

void INode::SetMtl(Mtl* mtl) {
  // The same material does nothing and announces nothing.
  if (refs_[NODE_REF_MATERIAL] == mtl) return;
  ReplaceReference(NODE_REF_MATERIAL, mtl);
  AnnounceSlot(NODE_REF_MATERIAL);
}

void INode::AnnounceSlot(int slot) {
  switch (slot) {
    case NODE_REF_MATERIAL:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_MATERIAL_CHANGED);
      host::QueueNodeEvent(host::NodeEventKind::MaterialStructured, this);
      break;
    case NODE_REF_TM:
    case NODE_REF_VISIBILITY:
    case NODE_REF_IMAGE_BLUR:
    case NODE_REF_MOTION_BLUR:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
      NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
      // Of the controller slots, only the transform slot queues a structure event.
      if (slot == NODE_REF_TM) host::QueueNodeEvent(host::NodeEventKind::ControllerStructured, this);
      break;
    default:
      break;
  }
}

ILayer* INode::GetLayer() { return layer_; }

void INode::SetLayerRaw(ILayer* layer) {
  if (refs_[NODE_REF_LAYER] != layer) ReplaceReference(NODE_REF_LAYER, layer);
}

// --- properties ------------------------------------------------------------------

void INode::EditProps(const Props& after, PropGroup group) {
  // An edit that leaves the block bitwise the same makes no record and no announcement.
  if (PropsEqual(after, props_)) return;
  Props before = props_;
  props_ = after;
  if (theHold.Holding()) theHold.Put(new NodePropsRestore(this, before, after, group));
  AnnounceProps(group);
}

void INode::RestoreProps(const Props& from, const Props& to, PropGroup group) {
  // Applies only the units that differ between from and to, and leaves other changes to props_
  // made since then in place.
  TakeChangedUnits(props_, from, to);
  AnnounceProps(group);
}

// A handler of the broadcast may delete the node: it stays in memory until
// the announcement is over, and nothing more is announced for a node that
// was deleted.
void INode::AnnounceProps(PropGroup group) {
  using host::NodeEventKind;
  host::PinScope pin(this);
  auto broadcast = [this](int code) {
    BroadcastNodeTab(code, this);
    // Answers whether the node is still alive after the broadcast's handlers ran; the cases that
    // use it queue their event only when it is.
    return host::RefGraph::IsAlive(this);
  };
  switch (group) {
    case kPropWire:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_WIRECOLOR_CHANGED);
      host::QueueNodeEvent(NodeEventKind::WireColorChanged, this);
      break;
    case kPropHide:
      NotifyDependents(FOREVER, PART_DISP_HIDE, REFMSG_NODE_DISPLAY_PROP_CHANGED);
      if (broadcast(NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED)) host::QueueNodeEvent(NodeEventKind::HideChanged, this);
      break;
    case kPropFreeze:
      NotifyDependents(FOREVER, PART_DISP_FREEZE, REFMSG_NODE_DISPLAY_PROP_CHANGED);
      if (!broadcast(NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED)) break;
      host::QueueNodeEvent(NodeEventKind::FreezeChanged, this);
      // The unfreeze broadcast goes out only when the node ends up unfrozen.
      if (!props_.frozen) BroadcastNotification(NOTIFY_NODE_UNFREEZE, this);
      break;
    case kPropDisplay:
      NotifyDependents(FOREVER, PART_DISP_OTHER, REFMSG_NODE_DISPLAY_PROP_CHANGED);
      if (broadcast(NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED))
        host::QueueNodeEvent(NodeEventKind::DisplayPropertiesChanged, this);
      break;
    case kPropByLayer:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
      host::QueueNodeEvent(NodeEventKind::DisplayPropertiesChanged, this);
      break;
    case kPropRender:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_RENDERING_PROP_CHANGED);
      if (broadcast(NOTIFY_NODE_RENDER_PROPERTIES_CHANGED))
        host::QueueNodeEvent(NodeEventKind::RenderPropertiesChanged, this);
      break;
    case kPropGI:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_GI_PROP_CHANGED);
      if (broadcast(NOTIFY_NODE_RENDER_PROPERTIES_CHANGED))
        host::QueueNodeEvent(NodeEventKind::RenderPropertiesChanged, this);
      break;
    case kPropUser:
      if (broadcast(NOTIFY_NODE_USER_PROPERTIES_CHANGED))
        host::QueueNodeEvent(NodeEventKind::UserPropertiesChanged, this);
      break;
    case kPropBone:
      // Bone edits are broadcast without a liveness check; nothing follows them here.
      BroadcastNodeTab(NOTIFY_NODE_BONE_PROPERTIES_CHANGED, this);
      break;
    case kPropGroup:
      host::QueueNodeEvent(NodeEventKind::GroupChanged, this);
      break;
    case kPropOffset:
      NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
      break;
    case kPropLocks:
    // Lock and skin-pose edits are stored and recorded, but announce nothing.
    case kPropSkin:
      break;
  }
}

void INode::SetWireColor(DWORD color) {
  Props p = props_;
  p.wireColor = color;
  EditProps(p, kPropWire);
}

void INode::Hide(BOOL onOff) {
  Props p = props_;
  p.hidden = onOff ? TRUE : FALSE;
  EditProps(p, kPropHide);
}

void INode::Freeze(BOOL onOff) {
  Props p = props_;
  p.frozen = onOff ? TRUE : FALSE;
  EditProps(p, kPropFreeze);
}

BOOL INode::GetDisplaySwitch(NodeDisplaySwitch which) const {
  return which >= 0 && which < NODE_NUM_DISP_SWITCHES ? props_.display[which] : FALSE;
}

void INode::SetDisplaySwitch(NodeDisplaySwitch which, BOOL on) {
  // While the node displays by layer, display switches and values are ignored.
  if (which < 0 || which >= NODE_NUM_DISP_SWITCHES || props_.displayByLayer) return;
  Props p = props_;
  p.display[which] = on ? TRUE : FALSE;
  EditProps(p, kPropDisplay);
}

int INode::GetDisplayValue(NodeDisplayValue which) const {
  return which >= 0 && which < NODE_NUM_DISP_VALUES ? props_.displayValue[which] : 0;
}

void INode::SetDisplayValue(NodeDisplayValue which, int value) {
  if (which < 0 || which >= NODE_NUM_DISP_VALUES || props_.displayByLayer) return;
  Props p = props_;
  p.displayValue[which] = value & 0xFF;
  EditProps(p, kPropDisplay);
}

BOOL INode::GetRenderSwitch(NodeRenderSwitch which, TimeValue t) {
  if (which < 0 || which >= NODE_NUM_RENDER_SWITCHES) return FALSE;
  // With a motion-blur controller, the switch is its value at t read above 0.5, rather than the
  // stored switch.
  if (which == NODE_RND_MOTION_BLUR_ON && SlotControl(NODE_REF_MOTION_BLUR))
    return ReadFloatTrack(NODE_REF_MOTION_BLUR, 0.0f, t) > 0.5f ? TRUE : FALSE;
  return props_.render[which];
}

void INode::SetRenderSwitch(NodeRenderSwitch which, BOOL on, TimeValue t) {
  if (which < 0 || which >= NODE_NUM_RENDER_SWITCHES) return;
  if (which == NODE_RND_MOTION_BLUR_ON) {
    // With a controller, a value the track already has at t is not written again.
    if (SlotControl(NODE_REF_MOTION_BLUR) && GetRenderSwitch(which, t) == (on ? TRUE : FALSE)) return;
    WriteFloatTrack(NODE_REF_MOTION_BLUR, on ? 1.0f : 0.0f, t);
    return;
  }
  Props p = props_;
  p.render[which] = on ? TRUE : FALSE;
  EditProps(p, kPropRender);
}

int INode::GetRenderInt(NodeRenderInt which) const {
  return which >= 0 && which < NODE_NUM_RENDER_INTS ? props_.renderInt[which] : 0;
}

void INode::SetRenderInt(NodeRenderInt which, int value) {
  if (which < 0 || which >= NODE_NUM_RENDER_INTS) return;
  Props p = props_;
  p.renderInt[which] = value;
  EditProps(p, kPropRender);
}

float INode::GetVisibility(TimeValue t) { return ReadFloatTrack(NODE_REF_VISIBILITY, props_.visibility, t); }
void INode::SetVisibility(TimeValue t, float v) {
  // Without a controller, an equal value still reaches EditProps, which drops it there; with one,
  // the controller is not set to a value it already has.
  if (SlotControl(NODE_REF_VISIBILITY) && GetVisibility(t) == v) return;
  WriteFloatTrack(NODE_REF_VISIBILITY, v, t);
}
float INode::GetImageBlurMultiplier(TimeValue t) {
  return ReadFloatTrack(NODE_REF_IMAGE_BLUR, props_.imageBlurMultiplier, t);
}
void INode::SetImageBlurMultiplier(TimeValue t, float v) {
  if (SlotControl(NODE_REF_IMAGE_BLUR) && GetImageBlurMultiplier(t) == v) return;
  WriteFloatTrack(NODE_REF_IMAGE_BLUR, v, t);
}

void INode::SetUserPropBuffer(const MSTR& buf) {
  Props p = props_;
  p.userProps = buf;
  EditProps(p, kPropUser);
}

void INode::SetBoneNodeOnOff(BOOL onOff, TimeValue) {
  Props p = props_;
  p.boneOn = onOff ? TRUE : FALSE;
  EditProps(p, kPropBone);
}

BOOL INode::GetBoneSwitch(NodeBoneSwitch which) const {
  return which >= 0 && which < NODE_NUM_BONE_SWITCHES ? props_.boneSwitch[which] : FALSE;
}

void INode::SetBoneSwitch(NodeBoneSwitch which, BOOL on) {
  if (which < 0 || which >= NODE_NUM_BONE_SWITCHES) return;
  Props p = props_;
  p.boneSwitch[which] = on ? TRUE : FALSE;
  EditProps(p, kPropBone);
}

void INode::SetBoneScaleType(int type) {
  Props p = props_;
  p.boneScaleType = type & 0xFF;
  EditProps(p, kPropBone);
}

void INode::SetBoneAxis(int axis) {
  Props p = props_;
  p.boneAxis = axis & 0xFF;
  EditProps(p, kPropBone);
}

BOOL INode::GetTransformLock(int type, int axis) const {
  if (type < 0 || type > 2 || axis < 0 || axis > 2) return FALSE;
  // Bit 3·type + axis. Example: type 1, axis 2 tests bit 5, which is 32.
  return (props_.tmLocks & (1u << (3 * type + axis))) ? TRUE : FALSE;
}

void INode::SetTransformLock(int type, int axis, BOOL onOff) {
  if (type < 0 || type > 2 || axis < 0 || axis > 2) return;
  Props p = props_;
  DWORD bit = 1u << (3 * type + axis);
  p.tmLocks = onOff ? (p.tmLocks | bit) : (p.tmLocks & ~bit);
  EditProps(p, kPropLocks);
}


void INode::SetGroupMember(BOOL b) {
  Props p = props_;
  // The four group setters each own one bit of groupFlags: member 1, head 2, member open 4, head
  // open 8.
  p.groupFlags = b ? (p.groupFlags | 1u) : (p.groupFlags & ~1u);
  EditProps(p, kPropGroup);
}
void INode::SetGroupHead(BOOL b) {
  Props p = props_;
  p.groupFlags = b ? (p.groupFlags | 2u) : (p.groupFlags & ~2u);
  EditProps(p, kPropGroup);
}
void INode::SetGroupMemberOpen(BOOL b) {
  Props p = props_;
  p.groupFlags = b ? (p.groupFlags | 4u) : (p.groupFlags & ~4u);
  EditProps(p, kPropGroup);
}
void INode::SetGroupHeadOpen(BOOL b) {
  Props p = props_;
  p.groupFlags = b ? (p.groupFlags | 8u) : (p.groupFlags & ~8u);
  EditProps(p, kPropGroup);
}

// --- XRef scene entries ---------------------------------------------------------

namespace {
host::XRefSceneLoader& XRefLoader() {
  static host::XRefSceneLoader loader;
  return loader;
}
}  // namespace

void host::SetXRefSceneLoader(XRefSceneLoader loader) { XRefLoader() = std::move(loader); }

int INode::AddNewXRefFile(const MCHAR* fileName, BOOL loadNow, BOOL hideInManagerUI) {
  // Only a root node keeps XRef entries; any other node answers -1.
  if (!isRoot_) return -1;
  INode* root = new INode();
  root->MakeRoot();
  root->SetNameRaw(WStr(L"XRef Scene Root"));
  const WStr file(fileName ? fileName : L"");
  xrefs_.push_back(XRefEntry{file, root, hideInManagerUI ? TRUE : FALSE});
  // A file that cannot be loaded leaves the entry unresolved: its tree
  // stays empty.
  if (loadNow && XRefLoader()) XRefLoader()(root, file);
  // The load's handlers may have added or removed entries meanwhile.
  for (int i = 0; i < GetXRefFileCount(); ++i)
    if (xrefs_[static_cast<size_t>(i)].root == root) return i;
  return -1;
}

WStr INode::GetXRefFile(int i) const {
  return i >= 0 && i < GetXRefFileCount() ? xrefs_[static_cast<size_t>(i)].file : WStr();
}

INode* INode::GetXRefTree(int i) const {
  return i >= 0 && i < GetXRefFileCount() ? xrefs_[static_cast<size_t>(i)].root : nullptr;
}

BOOL INode::GetXRefHidden(int i) const {
  return i >= 0 && i < GetXRefFileCount() ? xrefs_[static_cast<size_t>(i)].hidden : FALSE;
}

BOOL INode::DeleteXRefFile(int i) {
  if (i < 0 || i >= GetXRefFileCount()) return FALSE;
  INode* root = xrefs_[static_cast<size_t>(i)].root;
  // The entry is erased before the nodes are deleted, so any code that runs during the deletion no
  // longer sees it.
  xrefs_.erase(xrefs_.begin() + i);
  if (root) {
    // Every node of the tree, not only the root's children: deleting a node
    // links its children to its parent, so a grandchild would outlive the
    // entry, parentless, with its object still alive.
    INodeTab all;
    std::vector<INode*> pending{root};
    while (!pending.empty()) {
      INode* n = pending.back();
      pending.pop_back();
      // Every descendant is collected, but not the root itself. The root is deleted separately,
      // after its tree.
      for (int c = n->NumberOfChildren() - 1; c >= 0; --c) {
        all.Append(n->GetChildNode(c));
        pending.push_back(n->GetChildNode(c));
      }
    }
    GetCOREInterface()->DeleteNodes(all, false, false, false);
    root->DeleteMe();
  }
  return TRUE;
}

void INode::ClearXRefsRaw() {
  while (GetXRefFileCount() > 0) DeleteXRefFile(GetXRefFileCount() - 1);
}

// --- references and sub-anims ------------------------------------------------------

RefTargetHandle INode::GetReference(int i) { return i >= 0 && i < NODE_NUM_REFS ? refs_[i] : nullptr; }

namespace {
// Keeps rtarg as its own class T in typed when it is one (or null) and
// answers true; anything else leaves typed as it was and answers false.
template <class T>
bool KeepTyped(RefTargetHandle rtarg, T*& typed) {
  // Example: a material given for the object slot fails the cast and leaves object_ as it was. A
  // null rtarg clears it.
  T* as = dynamic_cast<T*>(rtarg);
  if (rtarg && !as) return false;
  typed = as;
  return true;
}
}  // namespace

// Each slot takes its own kind only (a file may name anything): the
// accessors above would answer null for any other kind, and a slot must
// hold only what GetReference answers.
void INode::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0 || i >= NODE_NUM_REFS) return;
  switch (i) {
    case NODE_REF_TM:
    case NODE_REF_VISIBILITY:
    case NODE_REF_IMAGE_BLUR:
    case NODE_REF_MOTION_BLUR: {
      const SClass_ID kind = i == NODE_REF_TM ? CTRL_MATRIX3_CLASS_ID : CTRL_FLOAT_CLASS_ID;
      auto* c = dynamic_cast<Control*>(rtarg);
      // Anything that is not a controller of the slot's superclass is dropped, and the slot keeps
      // its controller.
      if (rtarg && !(c && c->SuperClassID() == kind)) return;
      controls_[i] = c;
      break;
    }
    case NODE_REF_OBJECT:
      if (!KeepTyped(rtarg, object_)) return;
      break;
    case NODE_REF_MATERIAL:
      if (!KeepTyped(rtarg, mtl_)) return;
      break;
    case NODE_REF_LAYER:
      if (!KeepTyped(rtarg, layer_)) return;
      break;
    default:
      // Slots with no typed field take only null.
      if (rtarg) return;
      break;
  }
  // The generic slot is written only after the typed field accepted the target, so the two never
  // disagree.
  refs_[i] = rtarg;
}

Animatable* INode::SubAnim(int i) {
  switch (i) {
    case NODE_SUB_VISIBILITY: return refs_[NODE_REF_VISIBILITY];
    case NODE_SUB_OBJECT_OR_WSM: return refs_[NODE_REF_OBJECT];
    case NODE_SUB_TM: return refs_[NODE_REF_TM];
    // The base object, seen through any WSM derived object, unlike NODE_SUB_OBJECT_OR_WSM, which
    // is the slot itself.
    case NODE_SUB_OBJECT: return GetObjectRef();
    case NODE_SUB_IMAGE_BLUR: return refs_[NODE_REF_IMAGE_BLUR];
    case NODE_SUB_MOTION_BLUR: return refs_[NODE_REF_MOTION_BLUR];
    default: return nullptr;
  }
}

WStr INode::SubAnimName(int i, bool) {
  switch (i) {
    case NODE_SUB_VISIBILITY: return L"Visibility";
    case NODE_SUB_OBJECT_OR_WSM: {
      Object* o = GetObjOrWSMRef();
      // A derived object in the slot, of either kind, is named as the modified object.
      return o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID ? L"Modified Object" : L"Object";
    }
    case NODE_SUB_TM: return L"Transform";
    case NODE_SUB_OBJECT: return L"Object";
    case NODE_SUB_IMAGE_BLUR: return L"Image Motion Blur Multiplier";
    case NODE_SUB_MOTION_BLUR: return L"Object Motion Blur On/Off";
    default: return WStr();
  }
}

int INode::SubNumToRefNum(int subNum) {
  switch (subNum) {
    case NODE_SUB_VISIBILITY: return NODE_REF_VISIBILITY;
    case NODE_SUB_OBJECT_OR_WSM: return NODE_REF_OBJECT;
    case NODE_SUB_TM: return NODE_REF_TM;
    // When a WSM derived object wraps the object, the base object is not held in one of this
    // node's slots, so it has no reference number.
    case NODE_SUB_OBJECT: return GetWSMDerivedObject() ? -1 : NODE_REF_OBJECT;
    case NODE_SUB_IMAGE_BLUR: return NODE_REF_IMAGE_BLUR;
    case NODE_SUB_MOTION_BLUR: return NODE_REF_MOTION_BLUR;
    default: return -1;
  }
}

BOOL INode::CanAssignController(int subAnim) {
  return subAnim == NODE_SUB_VISIBILITY || subAnim == NODE_SUB_TM || subAnim == NODE_SUB_IMAGE_BLUR ||
                 subAnim == NODE_SUB_MOTION_BLUR
             ? TRUE
             : FALSE;
}

BOOL INode::AssignController(Animatable* control, int subAnim) {
  Control* c = dynamic_cast<Control*>(control);
  // Anything that is not a Control is refused. Null is passed on and clears the slot.
  if (control && !c) return FALSE;
  switch (subAnim) {
    case NODE_SUB_VISIBILITY: return SetSlotControl(NODE_REF_VISIBILITY, c, CTRL_FLOAT_CLASS_ID);
    case NODE_SUB_TM: return SetSlotControl(NODE_REF_TM, c, CTRL_MATRIX3_CLASS_ID);
    case NODE_SUB_IMAGE_BLUR: return SetSlotControl(NODE_REF_IMAGE_BLUR, c, CTRL_FLOAT_CLASS_ID);
    case NODE_SUB_MOTION_BLUR: return SetSlotControl(NODE_REF_MOTION_BLUR, c, CTRL_FLOAT_CLASS_ID);
    default: return FALSE;
  }
}

FPInterface* INode::GetInterface(Interface_ID id) {
  // Root nodes answer none of the node property interfaces.
  if (!isRoot_) {
    if (id == NODEDISPLAYPROPERTIES_INTERFACE) return &interfaces_->display;
    if (id == NODELAYERPROPERTIES_INTERFACE) return &interfaces_->layer;
    if (id == NODEGIPROPERTIES_INTERFACE) return &interfaces_->gi;
    if (id == SKINPOSE_INTERFACE) return &interfaces_->skin;
  }
  return ReferenceTarget::GetInterface(id);
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                  BOOL) {
  switch (message) {
    case REFMSG_TARGET_DELETED:
    case REFMSG_REF_ADDED:
    case REFMSG_REF_DELETED:
      return REF_STOP;
    case REFMSG_GET_NODE_HANDLE:
      // For this message, partID carries the address of a ULONG that receives the node's handle.
      if (partID) *reinterpret_cast<ULONG*>(partID) = nodeHandle_;
      return REF_STOP;
    default:
      break;
  }
  // A layer's messages stay with the layer.
  if (hTarget && hTarget == refs_[NODE_REF_LAYER]) return REF_STOP;
  return REF_SUCCEED;
}

BOOL INode::IsHeldByScene() {
  return isRoot_ || parent_ != nullptr || ReferenceTarget::IsHeldByScene() ? TRUE : FALSE;
}

RefTargetHandle INode::Clone(RemapDir& remap) {
  INode* n = new INode();
  // The mapping is recorded before the references are cloned, so a cycle that leads back to this
  // node finds the copy rather than cloning it again.
  remap.AddEntry(this, n);
  n->name_ = name_;
  n->props_ = props_;
  for (int i = 0; i < NODE_NUM_REFS; ++i) {
    ReferenceTarget* t = refs_[i];
    if (!t) continue;
    // The layer and the material are shared by the copy, never cloned.
    if (i == NODE_REF_LAYER || i == NODE_REF_MATERIAL) {
      n->ReplaceReference(i, t);  // shared, never copied
    } else if (IsRealDependency(t)) {
      n->ReplaceReference(i, remap.CloneRef(t));
    }
  }
  BaseClone(this, n, remap);
  return n;
}

// --- scene files ------------------------------------------------------------------

IOResult INode::Save(ISave* isave) {
  host::WriteStringChunk(isave, kChunkName, name_);
  PropsRecord r;
  ToRecord(props_, r);
  host::WriteValueChunk(isave, kChunkProps, r);
  // The user-property chunk is written only for a non-null string.
  if (!props_.userProps.isNull()) host::WriteStringChunk(isave, kChunkUserProps, props_.userProps);
  // The target is saved by the file's reference id; Load reconnects it through a backpatch.
  if (target_) host::WriteValueChunk(isave, kChunkTarget, isave->GetRefID(target_));
  return IO_OK;
}

IOResult INode::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
      case kChunkName: {
        WStr s;
        // Any failed read or close fails the whole load with IO_ERROR.
        if (iload->ReadWStringChunk(s) != IO_OK) return IO_ERROR;
        name_ = s;
        break;
      }
      case kChunkProps: {
        PropsRecord r;
        if (host::ReadValue(iload, r) != IO_OK) return IO_ERROR;
        FromRecord(r, props_);
        break;
      }
      case kChunkUserProps: {
        WStr s;
        if (iload->ReadWStringChunk(s) != IO_OK) return IO_ERROR;
        props_.userProps = s;
        break;
      }
      case kChunkTarget: {
        int id = -1;
        if (host::ReadValue(iload, id) != IO_OK) return IO_ERROR;
        // A negative id means no target: nothing is patched, and no callback is registered.
        if (id >= 0) {
          INodeInterfaces::PairTarget& cb = interfaces_->pairTarget;
          cb.target = nullptr;
          // The loader writes the target's pointer into cb.target, and the post-load callback then
          // pairs the node once every object exists.
          iload->RecordBackpatch(id, &cb.target);
          iload->RegisterPostLoadCallback(&cb);
        }
        break;
      }
      default:
        break;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // Only a normal end of chunks, IO_END, loads successfully.
  return res == IO_END ? IO_OK : IO_ERROR;
}

namespace host {

INode* FindNodeByHandle(ULONG handle) {
  // Handle 0, and the handle of a node already destroyed, both answer null.
  auto it = NodeHandles().find(handle);
  return it == NodeHandles().end() ? nullptr : it->second;
}

}  // namespace host
