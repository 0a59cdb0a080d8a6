#include "game/workshop/EdgeCover.h"

#include "engine/scene/components.h"
#include "engine/scene/world.h"

void EdgeCover::place() {
  eng::GameObject self = gameObject();
  const eng::Camera& cam = world().camera();
  const float side = outer < inner ? -1.0f : 1.0f;
  const float edge = cam.position.x + side * cam.halfWidth();
  const float halfW = self.sprite().size.x / 2;
  // Every frame, so a window that changes shape mid-repair is covered too.
  const bool cuts = side * (edge - inner) > 0 && side * (outer - edge) > 0;
  const float innerSide = cuts ? inner : edge;
  eng::Vec3 p = self.position();
  self.setPosition({innerSide + side * halfW, p.y, p.z});
}
