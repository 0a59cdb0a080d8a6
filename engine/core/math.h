/*
 * Supplies plain value types for vectors, colours, rotations and affine transforms, whose defaults
 * are the zero vector, opaque white and the identity. Rotations are quaternions, and Mat4 combines
 * them with scale and translation. Quaternion and matrix products read right to left: in a * b, b
 * acts first.
 */
#pragma once
// Small vector maths for a 2D game with a 3D transform model (z is depth).
#include <cmath>
#include <numbers>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  // Component by component, as scaling needs; dot() and cross() are the other products.
  friend Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vec3, Vec3) = default;
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  // An index other than 0 or 1 gives z, with no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 normalized(Vec3 v) {
  float l = v.length();
  // A zero vector stays zero instead of dividing by 0, so callers can test the result's length.
  return l > 0 ? v * (1.0f / l) : Vec3{};
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// Angles read back in [0, 360), as the game compares them.
inline float wrapDegrees(double deg) {
  double w = std::fmod(deg, 360.0);
  // fmod() keeps the sign, so -30 stays -30 and becomes 330 here.
  if (w < 0) w += 360.0;
  // A tiny negative such as -1e-15 plus 360 rounds to exactly 360, which must read as 0.
  if (w >= 360.0) w = 0.0;
  return static_cast<float>(w);
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // The expanded form of q * v * conjugate(q), valid only for a unit quaternion.
  Vec3 rotate(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
  }
  static Quat axisAngle(Vec3 axis, float deg);
  // Euler angles in degrees, applied about z, then x, then y (world axes).
  static Quat fromEuler(Vec3 deg);
  Vec3 toEuler() const;  // each component in [0, 360)
  static Quat lookRotation(Vec3 forward, Vec3 up);
};

// Column-major affine 4x4 transform.
struct Mat4 {
  // Row r of column c is m[c * 4 + r], so the translation sits in 12 to 14.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
  Vec3 point(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Leaves the translation out, as directions and offsets have no position; inverseAffine() relies
  // on that.
  Vec3 vector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  Vec3 translation() const { return {m[12], m[13], m[14]}; }
  Mat4 inverseAffine() const;
};

}  // namespace eng
