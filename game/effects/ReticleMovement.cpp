#include "game/effects/ReticleMovement.h"

#include "engine/physics/physics3d.h"
#include "engine/world/world.h"

void ReticleMovement::frame() {
  eng::World& w = world();
  auto hits = w.physics3d().raycastAll(w.camera().ray(w.pointer().screen()));
  // The last "ground" hit wins; with none the marker stays.
  for (const eng::RayHit& hit : hits)
    if (hit.object.name() == "ground") gameObject().setPosition({hit.point.x, 5, hit.point.z});
}
