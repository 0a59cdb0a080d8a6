#include "game/effects/Sprinkler.h"

#include "engine/physics/physics3d.h"
#include "engine/world/world.h"

void Sprinkler::created() {
  barrel = world().graph().findWithTag("FireBarrel");
  fire = barrel.behaviour<Fire>();  // none without a barrel: the spray then turns nothing down
  sprinklers = effects::collectEmitters(gameObject());
}

void Sprinkler::started() {
  heightAboveFloor = gameObject().position().y;
  collisionEvents = effects::emptyBuffers(sprinklers);
}

void Sprinkler::frame() {
  eng::World& w = world();
  if (w.pointer().held()) {
    // The last "ground" hit wins; with none the sprinkler stays, and sprays all the same.
    for (const eng::RayHit& hit : w.physics3d().raycastAll(w.camera().ray(w.pointer().screen())))
      if (hit.object.name() == "ground") gameObject().setPosition(hit.point + eng::Vec3{0, heightAboveFloor, 0});
    if (!sprinklers.empty() && !sprinklers.front().particles().isPlaying())
      for (auto& e : sprinklers) e.particles().play();
  } else if (!sprinklers.empty() && sprinklers.front().particles().isPlaying()) {
    for (auto& e : sprinklers) e.particles().stop();
  }
}

void Sprinkler::particleHit(eng::GameObject other) {
  if (other.tag() != "FireBarrel") return;
  effects::forEachCollisionSlot(sprinklers, collisionEvents, gameObject(), [&](const eng::ParticleCollisionEvent&) {
    if (Fire* f = fire.get()) f->turnDown();
  });
}
