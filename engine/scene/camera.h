#pragma once
#include "engine/core/math.h"

namespace eng {

struct Ray {
  Vec3 origin;
  Vec3 direction;
};

// Orthographic main camera looking down +z. It keeps at least a 10 x 6.6 area round its centre
// in view on any screen shape: wider screens show more to the sides, narrower ones more above and
// below. Everything the screens move into view lies inside that area, wobbles and pulses included
// (the story's Next hops up to y 3.02; the workshop's Next and tools reach x 4.9 and y -3.4).
// Scenery covers the most any shape from 4:3 to 21:9 shows: 15.4 wide (21:9), 7.5 high (4:3).
// A rotation (Euler degrees, as objects have) turns it, for instance to look down at a floor in
// the x-z plane; the 2D screens leave it at zero and keep the plain mapping.
class Camera {
 public:
  Vec3 position{0, 0, -10};
  Vec3 rotation{};
  float orthoSize = 3.3f;  // half the least visible height
  float minVisibleWidth = 10.0f;

  bool turned() const { return !(rotation == Vec3{}); }
  Vec3 right() const { return Quat::fromEuler(rotation).rotate({1, 0, 0}); }
  Vec3 up() const { return Quat::fromEuler(rotation).rotate({0, 1, 0}); }
  Vec3 forward() const { return Quat::fromEuler(rotation).rotate({0, 0, 1}); }
  // Distance in front of the camera, along its view: larger is farther.
  float depth(Vec3 p) const { return dot(p - position, forward()); }

  void setScreen(int w, int h) {
    screenW_ = w > 0 ? w : 1;
    screenH_ = h > 0 ? h : 1;
  }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  float halfHeight() const {
    float aspect = static_cast<float>(screenW_) / static_cast<float>(screenH_);
    float h = orthoSize;
    if (aspect * h * 2 < minVisibleWidth) h = minVisibleWidth / (2 * aspect);
    return h;
  }
  float halfWidth() const { return halfHeight() * static_cast<float>(screenW_) / static_cast<float>(screenH_); }
  float pixelsPerUnit() const { return static_cast<float>(screenH_) / (2 * halfHeight()); }

  // Screen pixels (origin top left, y down) to the world point at depth 0 (where the pointer's
  // ray crosses z = 0).
  Vec3 screenToWorld(Vec2 px) const {
    float ppu = pixelsPerUnit();
    if (!turned())
      return {position.x + (px.x - screenW_ * 0.5f) / ppu, position.y - (px.y - screenH_ * 0.5f) / ppu, 0};
    Ray r = ray(px);
    if (std::abs(r.direction.z) < 1e-6f) return r.origin;
    return r.origin + r.direction * (-r.origin.z / r.direction.z);
  }
  // The same point `depth` units in front of the camera along its view axis (+z): depth 0 is the
  // camera's own plane, as a pointer's world point is taken for dragging.
  Vec3 screenToWorld(Vec2 px, float depth) const {
    if (turned()) {
      Ray r = ray(px);
      return r.origin + r.direction * depth;
    }
    Vec3 p = screenToWorld(px);
    return {p.x, p.y, position.z + depth};
  }
  Vec2 worldToScreen(Vec3 p) const {
    float ppu = pixelsPerUnit();
    if (!turned()) return {(p.x - position.x) * ppu + screenW_ * 0.5f, screenH_ * 0.5f - (p.y - position.y) * ppu};
    Vec3 d = p - position;
    return {dot(d, right()) * ppu + screenW_ * 0.5f, screenH_ * 0.5f - dot(d, up()) * ppu};
  }
  // From the camera's plane through the pixel, along the view.
  Ray ray(Vec2 px) const {
    if (!turned()) {
      Vec3 p = screenToWorld(px);
      return {{p.x, p.y, position.z}, {0, 0, 1}};
    }
    float ppu = pixelsPerUnit();
    float ox = (px.x - screenW_ * 0.5f) / ppu, oy = (screenH_ * 0.5f - px.y) / ppu;
    return {position + right() * ox + up() * oy, forward()};
  }

 private:
  int screenW_ = 1280, screenH_ = 720;
};

}  // namespace eng
