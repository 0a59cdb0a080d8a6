/*
 * Builds rotations and affine matrices and takes them apart again. Quat::fromEuler() and toEuler()
 * share one order, z then x then y, and must change together. Mat4::trs() composes scale, then
 * rotation, then translation for column vectors, operator* makes the right-hand matrix act first,
 * and inverseAffine() undoes such a matrix.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace eng {

Quat Quat::axisAngle(Vec3 axis, float deg) {
  Vec3 a = normalized(axis);
  // A quaternion holds half the turn: 90 degrees about z gives sin 45 and cos 45, about (0, 0,
  // 0.707, 0.707).
  float h = deg * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::fromEuler(Vec3 deg) {
  return axisAngle({0, 1, 0}, deg.y) * axisAngle({1, 0, 0}, deg.x) * axisAngle({0, 0, 1}, deg.z);
}

Vec3 Quat::toEuler() const {
  // Rows of the rotation matrix that the z-x-y order needs.
  float r02 = 2 * (x * z + w * y), r12 = 2 * (y * z - w * x), r22 = 1 - 2 * (x * x + y * y);
  float r10 = 2 * (x * y + w * z), r11 = 1 - 2 * (x * x + z * z);
  float r00 = 1 - 2 * (y * y + z * z), r20 = 2 * (x * z - w * y);
  // Rounding can push this sine slightly past 1, where asin() would return NaN.
  float sx = std::clamp(-r12, -1.0f, 1.0f);
  Vec3 e;
  e.x = std::asin(sx) * kRadToDeg;
  if (std::abs(sx) < 0.99999f) {
    e.y = std::atan2(r02, r22) * kRadToDeg;
    e.z = std::atan2(r10, r11) * kRadToDeg;
  } else {
    // With x at 90 or 270 degrees the y and z turns share an axis and only their combination can
    // be recovered, so it all goes to y: (90, 50, 20) reads back as about (90, 30, 0).
    e.y = std::atan2(-r20, r00) * kRadToDeg;
    e.z = 0;
  }
  return {wrapDegrees(e.x), wrapDegrees(e.y), wrapDegrees(e.z)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = normalized(forward);
  if (f.length() == 0) return {};
  Vec3 r = normalized(cross(up, f));
  // Forward is parallel to up, so the cross product gives no sideways direction and x stands in
  // for it.
  if (r.length() == 0) r = {1, 0, 0};
  Vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float trace = r.x + u.y + f.z;
  Quat q;
  // In each branch s is four times the component solved for first; choosing by the trace and the
  // largest diagonal entry keeps that divisor away from 0.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = 2 * (xy + wz) * s.x;
  r.m[2] = 2 * (xz - wy) * s.x;
  r.m[4] = 2 * (xy - wz) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = 2 * (yz + wx) * s.y;
  r.m[8] = 2 * (xz + wy) * s.z;
  r.m[9] = 2 * (yz - wx) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Mat4 Mat4::inverseAffine() const {
  // Inverse of the upper 3x3 by cofactors, then the translation.
  const float* a = m;
  float c00 = a[5] * a[10] - a[9] * a[6], c01 = a[8] * a[6] - a[4] * a[10], c02 = a[4] * a[9] - a[8] * a[5];
  float det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  Mat4 r;
  if (std::abs(det) < 1e-12f) {
    // A zero scale (hidden object) has no inverse; keep translation only.
    r.m[12] = -a[12];
    r.m[13] = -a[13];
    r.m[14] = -a[14];
    return r;
  }
  float id = 1.0f / det;
  r.m[0] = c00 * id;
  r.m[4] = c01 * id;
  r.m[8] = c02 * id;
  r.m[1] = (a[9] * a[2] - a[1] * a[10]) * id;
  r.m[5] = (a[0] * a[10] - a[8] * a[2]) * id;
  r.m[9] = (a[8] * a[1] - a[0] * a[9]) * id;
  r.m[2] = (a[1] * a[6] - a[5] * a[2]) * id;
  r.m[6] = (a[4] * a[2] - a[0] * a[6]) * id;
  r.m[10] = (a[0] * a[5] - a[4] * a[1]) * id;
  // The inverse translation is the old one passed through the inverted 3x3 and negated, so this
  // must follow the nine entries above.
  Vec3 t = r.vector({a[12], a[13], a[14]});
  r.m[12] = -t.x;
  r.m[13] = -t.y;
  r.m[14] = -t.z;
  return r;
}

}  // namespace eng
