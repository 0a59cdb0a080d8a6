#include "game/effects/BarrelLid.h"

#include "engine/physics/physics3d.h"
#include "engine/world/world.h"

void BarrelLid::created() { sprinklers = effects::collectEmitters(gameObject()); }
void BarrelLid::started() { collisionEvents = effects::emptyBuffers(sprinklers); }

void BarrelLid::particleHit(eng::GameObject other) {
  if (other.tag() != "Barrel") return;
  // The slots carry the points where droplets struck the lid; slots for droplets that landed
  // elsewhere keep the zero point and push there.
  effects::forEachCollisionSlot(sprinklers, collisionEvents, other, [&](const eng::ParticleCollisionEvent& slot) {
    world().physics3d().addForceAtPosition(lid, {0, -dropletForce, 0}, slot.intersection);
  });
}
