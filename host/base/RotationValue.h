// A rotation as a controller or a pose keeps it: either three Euler angles
// (radians, in one of six axis orders) or a quaternion, with a code that
// says which. Converting to XYZ Euler angles gives the same three numbers
// back for a value already in XYZ order.
#pragma once

#include <cmath>

#include "Geometry.h"

class RotationValue {
 public:
  enum EulerType : short { kXYZ = 0, kXZY, kYZX, kYXZ, kZXY, kZYX, kQuat = 8 };

  RotationValue() = default;
  // Euler angles in the given order (kXYZ .. kZYX).
  RotationValue(const Point3& angles, short order) : order_(order) {
    v_[0] = angles.x;
    v_[1] = angles.y;
    v_[2] = angles.z;
  }
  explicit RotationValue(const Quat& q) : order_(kQuat) {
    v_[0] = q.x;
    v_[1] = q.y;
    v_[2] = q.z;
    v_[3] = q.w;
  }

  short NativeType() const { return order_; }
  bool IsEuler() const { return order_ >= kXYZ && order_ <= kZYX; }
  bool IsQuat() const { return order_ == kQuat; }
  float operator[](int i) const { return v_[i & 3]; }
  // The four stored numbers (angles and 0, or the quaternion x, y, z, w).
  const float* Values() const { return v_; }

  // The rotation as a quaternion.
  Quat ToQuat() const;
  // The rotation as XYZ Euler angles (radians): the stored numbers when it
  // is already XYZ.
  Point3 ToXYZEuler() const;

 private:
  float v_[4] = {0, 0, 0, 1};
  short order_ = kQuat;
};

inline Quat RotationValue::ToQuat() const {
  if (IsQuat()) return Quat{v_[0], v_[1], v_[2], v_[3]};
  // Axis rotations applied in the stored order (row vectors: first axis first).
  static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
  Quat r;  // identity
  for (int k = 0; k < 3; ++k) {
    int axis = kAxes[order_][k];
    float half = v_[axis] * 0.5f;
    Quat a;
    a.w = std::cos(half);
    a.x = axis == 0 ? std::sin(half) : 0.0f;
    a.y = axis == 1 ? std::sin(half) : 0.0f;
    a.z = axis == 2 ? std::sin(half) : 0.0f;
    // r = a applied after r: quaternion product a * r.
    Quat p;
    p.w = a.w * r.w - a.x * r.x - a.y * r.y - a.z * r.z;
    p.x = a.w * r.x + a.x * r.w + a.y * r.z - a.z * r.y;
    p.y = a.w * r.y - a.x * r.z + a.y * r.w + a.z * r.x;
    p.z = a.w * r.z + a.x * r.y - a.y * r.x + a.z * r.w;
    r = p;
  }
  return r;
}

inline Point3 RotationValue::ToXYZEuler() const {
  if (order_ == kXYZ) return {v_[0], v_[1], v_[2]};
  Quat q = ToQuat();
  // Rotation matrix of q, then angles of X, then Y, then Z applied in turn.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m02 = 2 * (xz - wy);
  float m12 = 2 * (yz + wx);
  float m22 = 1 - 2 * (xx + yy);
  float m01 = 2 * (xy + wz);
  float m00 = 1 - 2 * (yy + zz);
  float sy = -m02;
  if (sy > 1) sy = 1;
  if (sy < -1) sy = -1;
  return {std::atan2(m12, m22), std::asin(sy), std::atan2(m01, m00)};
}
