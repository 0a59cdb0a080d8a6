#include "game/workshop/EdgeCover.h"

#include "engine/scene/components.h"
#include "engine/world/world.h"

void EdgeCover::place() {
  eng::GameObject self = gameObject();
  const eng::Camera& cam = world().camera();
  const float side = outer < inner ? -1.0f : 1.0f;
  const float edge = cam.position.x + side * cam.halfWidth();
  const float halfW = self.sprite().size.x / 2;
  // Every frame, so a window that changes shape mid-repair is covered too; while the edge, the
  // sprite and the cover's own place are as they were, it already stands right.
  const bool root = !self.parent().alive();
  if (placed_ && root && edge == placedEdge_ && halfW == placedHalfW_ && self.localPosition() == placedAt_) return;
  const bool cuts = side * (edge - inner) > 0 && side * (outer - edge) > 0;
  const float innerSide = cuts ? inner : edge;
  eng::Vec3 p = self.position();
  self.setPosition({innerSide + side * halfW, p.y, p.z});
  placed_ = true;
  placedEdge_ = edge;
  placedHalfW_ = halfW;
  placedAt_ = self.localPosition();
}
