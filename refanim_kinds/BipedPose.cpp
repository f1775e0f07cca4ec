#include "refanim_kinds/BipedPose.h"

#include <cmath>

#include "AnimateMode.h"
#include "BipedControl.h"
#include "INode.h"

namespace {

Quat Conjugate(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// The Hamilton product a · b.
Quat Product(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Below this agreement (the absolute four-component dot product) between
// the rotation set and the rotation the node then shows, the set rotation
// is corrected once.
constexpr float kRotationAgreement = 0.9999f;

float AbsDot(const Quat& a, const Quat& b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

// The rotation of a rigid transform (rows are the turned axes).
Quat RotationOfTM(const Matrix3& m) {
  Quat q;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = Quat{(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = Quat{0.25f * s, (m[1][0] + m[0][1]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = Quat{(m[1][0] + m[0][1]) / s, 0.25f * s, (m[2][1] + m[1][2]) / s, (m[2][0] - m[0][2]) / s};
  } else {
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = Quat{(m[2][0] + m[0][2]) / s, (m[2][1] + m[1][2]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
  }
  return q;
}

// Animate mode off for the lifetime of the scope when it was on: a pose
// put back is the pose itself, not a key at the current time.
class AnimateOffScope {
 public:
  AnimateOffScope() : wasOn_(Animating() != FALSE) {
    if (wasOn_) AnimateOff();
  }
  ~AnimateOffScope() {
    if (wasOn_) AnimateOn();
  }
  AnimateOffScope(const AnimateOffScope&) = delete;
  AnimateOffScope& operator=(const AnimateOffScope&) = delete;

 private:
  bool wasOn_;
};

// The inverse of a transform made of a rotation and a translation (the
// node transforms of a biped carry no scale).
Matrix3 RigidInverse(const Matrix3& m) {
  Matrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
  const Point3 t = m.GetTrans();
  Point3 inv;
  for (int j = 0; j < 3; ++j) inv[j] = -(t.x * r[0][j] + t.y * r[1][j] + t.z * r[2][j]);
  r.SetTrans(inv);
  return r;
}

// The parent transform the part's position is relative to; identity under
// the scene root.
Matrix3 ParentTM(INode* node) {
  INode* parent = node->GetParentNode();
  return parent && !parent->IsRootNode() ? parent->GetNodeTM(0) : Matrix3();
}

}  // namespace

IBipMaster* GetNodeBipMaster(INode* node) {
  Control* ctrl = node ? node->GetTMController() : nullptr;
  return ctrl ? static_cast<IBipMaster*>(ctrl->GetInterface(I_BIPMASTER)) : nullptr;
}

Point3 GetBipedPartPosition(INode* node) {
  IBipMaster* bip = GetNodeBipMaster(node);
  if (!bip) return Point3();
  return RigidInverse(ParentTM(node)).PointTransform(bip->GetBipedPos(0, node));
}

Quat GetBipedPartRotation(INode* node) {
  IBipMaster* bip = GetNodeBipMaster(node);
  if (!bip) return Quat();
  const Quat rot = bip->GetBipedRot(0, node);
  int id = 0, link = 0;
  if (!bip->GetIdLink(node, id, link)) return rot;
  return Product(rot, Conjugate(bip->GetBipedPartRot(id, link, 0)));
}

void SetBipedPartPosition(INode* node, const Point3& position) {
  IBipMaster* bip = GetNodeBipMaster(node);
  if (!bip || (bip->GetActiveModes() & BMODE_MIXER)) return;
  // Animate mode off here too: a position put back must not become a key
  // any more than a rotation.
  AnimateOffScope animateOff;
  bip->SetBipedPos(ParentTM(node).PointTransform(position), 0, node);
}

void SetBipedPartRotation(INode* node, const Quat& rotation) {
  IBipMaster* bip = GetNodeBipMaster(node);
  if (!bip || (bip->GetActiveModes() & BMODE_MIXER)) return;
  Quat q = rotation;
  int id = 0, link = 0;
  if (bip->GetIdLink(node, id, link)) q = Product(q, bip->GetBipedPartRot(id, link, 0));
  AnimateOffScope animateOff;
  bip->SetBipedRot(q, 0, node);
  // A biped may not show exactly the rotation it was given (a twisted part
  // turns its node further); set it once more so that the node shows q.
  const Quat shown = RotationOfTM(node->GetNodeTM(0));
  if (AbsDot(q, shown) < kRotationAgreement) bip->SetBipedRot(Product(Product(q, Conjugate(shown)), q), 0, node);
}
