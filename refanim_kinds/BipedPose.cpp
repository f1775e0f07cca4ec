#include "refanim_kinds/BipedPose.h"

#include "BipedControl.h"
#include "INode.h"

namespace {

Quat Conjugate(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// The Hamilton product a · b.
Quat Product(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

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
  bip->SetBipedPos(ParentTM(node).PointTransform(position), 0, node);
}

void SetBipedPartRotation(INode* node, const Quat& rotation) {
  IBipMaster* bip = GetNodeBipMaster(node);
  if (!bip || (bip->GetActiveModes() & BMODE_MIXER)) return;
  Quat q = rotation;
  int id = 0, link = 0;
  if (bip->GetIdLink(node, id, link)) q = Product(q, bip->GetBipedPartRot(id, link, 0));
  bip->SetBipedRot(q, 0, node);
}
