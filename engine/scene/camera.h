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
class Camera {
 public:
  Vec3 position{0, 0, -10};
  float orthoSize = 3.3f;  // half the least visible height
  float minVisibleWidth = 10.0f;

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

  // Screen pixels (origin top left, y down) to the world point at depth 0.
  Vec3 screenToWorld(Vec2 px) const {
    float ppu = pixelsPerUnit();
    return {position.x + (px.x - screenW_ * 0.5f) / ppu, position.y - (px.y - screenH_ * 0.5f) / ppu, 0};
  }
  // The same point `depth` units in front of the camera along its view axis (+z): depth 0 is the
  // camera's own plane, as a pointer's world point is taken for dragging.
  Vec3 screenToWorld(Vec2 px, float depth) const {
    Vec3 p = screenToWorld(px);
    return {p.x, p.y, position.z + depth};
  }
  Vec2 worldToScreen(Vec3 p) const {
    float ppu = pixelsPerUnit();
    return {(p.x - position.x) * ppu + screenW_ * 0.5f, screenH_ * 0.5f - (p.y - position.y) * ppu};
  }
  Ray ray(Vec2 px) const {
    Vec3 p = screenToWorld(px);
    return {{p.x, p.y, position.z}, {0, 0, 1}};
  }

 private:
  int screenW_ = 1280, screenH_ = 720;
};

}  // namespace eng
