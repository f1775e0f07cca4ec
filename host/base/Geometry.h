// Geometry values of the host: Point3, Matrix3 (four rows of three floats
// and a flags word, row-vector convention), Box3, Interval and time.
#pragma once

#include <cmath>
#include <cstring>

#include "HostTypes.h"

struct Point3 {
  float x = 0, y = 0, z = 0;
  Point3() = default;
  Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  // Any index other than 0 or 1 selects z, so no index reads past the struct.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
  bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Point3& o) const { return !(*this == o); }
};

struct Point2 {
  float x = 0, y = 0;
  Point2() = default;
  Point2(float ax, float ay) : x(ax), y(ay) {}
  bool operator==(const Point2& o) const { return x == o.x && y == o.y; }
};

struct Point4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct Color {
  float r = 0, g = 0, b = 0;
};

// A scale: factors along three axes of a frame turned by q.
struct ScaleValue {
  // The defaults give unit scale along an unrotated frame, since Quat defaults to w = 1.
  Point3 s{1, 1, 1};
  Quat q;
  ScaleValue() = default;
  explicit ScaleValue(const Point3& as) : s(as) {}
  ScaleValue(const Point3& as, const Quat& aq) : s(as), q(aq) {}
};

// Identity-flag bits for translation, rotation and scale; MAT_IDENT sets all three.
constexpr DWORD POS_IDENT = 1;
constexpr DWORD ROT_IDENT = 2;
constexpr DWORD SCL_IDENT = 4;
constexpr DWORD MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT;

class Matrix3 {
 public:
  Matrix3() { IdentityMatrix(); }
  // The argument is ignored, and the result is the identity, as with the default constructor.
  explicit Matrix3(int /*init*/) { IdentityMatrix(); }
  Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3) {
    m_[0][0] = r0.x; m_[0][1] = r0.y; m_[0][2] = r0.z;
    m_[1][0] = r1.x; m_[1][1] = r1.y; m_[1][2] = r1.z;
    m_[2][0] = r2.x; m_[2][1] = r2.y; m_[2][2] = r2.z;
    m_[3][0] = r3.x; m_[3][1] = r3.y; m_[3][2] = r3.z;
    // The flags are cleared even when the given rows happen to form the identity.
    flags_ = 0;
  }

  void IdentityMatrix() {
    std::memset(m_, 0, sizeof m_);
    m_[0][0] = m_[1][1] = m_[2][2] = 1.0f;
    flags_ = MAT_IDENT;
  }
  // Compares values within 1e-6 and ignores the flags, unlike operator==.
  bool IsIdentity() const {
    Matrix3 id;
    return Equals(id);
  }
  Point3 GetRow(int i) const { return {m_[i][0], m_[i][1], m_[i][2]}; }
  // Writing any row clears every flag, so SetTrans on a pure rotation also drops ROT_IDENT.
  void SetRow(int i, const Point3& p) { m_[i][0] = p.x; m_[i][1] = p.y; m_[i][2] = p.z; flags_ = 0; }
  Point3 GetTrans() const { return GetRow(3); }
  void SetTrans(const Point3& p) { SetRow(3, p); }
  DWORD GetIdentFlags() const { return flags_; }
  void SetIdentFlags(DWORD f) { flags_ = f; }
  float* operator[](int i) { return m_[i]; }
  const float* operator[](int i) const { return m_[i]; }

  // Row-vector product: (this * o) applies this first, then o.
  Matrix3 operator*(const Matrix3& o) const {
    Matrix3 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0;
        for (int k = 0; k < 3; ++k) s += m_[i][k] * o.m_[k][j];
        // Row 3 is the translation: it is carried through o's 3x3 part, and then o's translation
        // is added. Example: if this translates by (1,0,0) and o scales by 2 and translates by
        // (0,5,0), the product translates by (2,5,0).
        if (i == 3) s += o.m_[3][j];
        r.m_[i][j] = s;
      }
    // A part counts as identity in the product only when it does in both factors.
    r.flags_ = flags_ & o.flags_;
    return r;
  }
  Matrix3& operator*=(const Matrix3& o) { *this = *this * o; return *this; }
  Point3 PointTransform(const Point3& p) const {
    Point3 r;
    // p is treated as a row vector with an implicit 1, so the translation row is always added.
    for (int j = 0; j < 3; ++j) r[j] = p.x * m_[0][j] + p.y * m_[1][j] + p.z * m_[2][j] + m_[3][j];
    return r;
  }
  // The tolerance is absolute for each element, so it does not scale with large values.
  bool Equals(const Matrix3& o, float eps = 1e-6f) const {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        if (std::fabs(m_[i][j] - o.m_[i][j]) > eps) return false;
    return true;
  }
  bool operator==(const Matrix3& o) const {
    // Compares bytes exactly and includes the flags: equal values with different flags differ, and
    // so do 0.0 and -0.0.
    return std::memcmp(m_, o.m_, sizeof m_) == 0 && flags_ == o.flags_;
  }

 private:
  float m_[4][3];
  DWORD flags_ = MAT_IDENT;
};

class Box3 {
 public:
  // The inverted default bounds make the first += set both corners to that point.
  Point3 pmin{1e30f, 1e30f, 1e30f};
  Point3 pmax{-1e30f, -1e30f, -1e30f};
  void Init() { *this = Box3(); }
  // Only x is checked, which is enough because any added point makes the box non-empty.
  bool IsEmpty() const { return pmin.x > pmax.x; }
  Box3& operator+=(const Point3& p) {
    for (int i = 0; i < 3; ++i) {
      if (p[i] < pmin[i]) pmin[i] = p[i];
      if (p[i] > pmax[i]) pmax[i] = p[i];
    }
    return *this;
  }
};

constexpr TimeValue TIME_NegInfinity = static_cast<TimeValue>(0x80000000);
constexpr TimeValue TIME_PosInfinity = 0x7fffffff;

class Interval {
 public:
  // A default Interval is empty, the same as NEVER.
  constexpr Interval() = default;
  constexpr Interval(TimeValue s, TimeValue e) : start_(s), end_(e) {}
  constexpr TimeValue Start() const { return start_; }
  constexpr TimeValue End() const { return end_; }
  void Set(TimeValue s, TimeValue e) { start_ = s; end_ = e; }
  void SetInfinite() { start_ = TIME_NegInfinity; end_ = TIME_PosInfinity; }
  void SetEmpty() { start_ = TIME_NegInfinity; end_ = TIME_NegInfinity; }
  // Only the exact pair of two TIME_NegInfinity ends counts as empty; other intervals whose start
  // lies after their end are not reported as empty.
  constexpr bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
  constexpr bool InInterval(TimeValue t) const { return t >= start_ && t <= end_; }
  constexpr bool operator==(const Interval& o) const { return start_ == o.start_ && end_ == o.end_; }
  Interval& operator&=(const Interval& o) {
    if (o.start_ > start_) start_ = o.start_;
    if (o.end_ < end_) end_ = o.end_;
    // Example: [0,100] &= [50,200] gives [50,100], while [0,10] &= [20,30] leaves start 20 after
    // end 10 and becomes empty. Intersecting with an empty interval also ends empty.
    if (start_ > end_) SetEmpty();
    return *this;
  }

 private:
  TimeValue start_ = TIME_NegInfinity;
  TimeValue end_ = TIME_NegInfinity;
};

constexpr Interval FOREVER(TIME_NegInfinity, TIME_PosInfinity);
constexpr Interval NEVER(TIME_NegInfinity, TIME_NegInfinity);
