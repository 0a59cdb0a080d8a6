/*
 * Rolls the dice once per collision slot to decide on a splash, using emitters gathered at
 * creation and buffers sized at start.
 */
#include "game/effects/DropletImpactAudio.h"

#include "engine/world/world.h"

void DropletImpactAudio::created() { sprinklers = effects::collectEmitters(gameObject()); }
void DropletImpactAudio::started() { collisionEvents = effects::emptyBuffers(sprinklers); }

void DropletImpactAudio::particleHit(eng::GameObject other) {
  if (other.tag() != "FireBarrel" && other.tag() != "Barrel") return;
  effects::forEachCollisionSlot(sprinklers, collisionEvents, gameObject(), [&](const eng::ParticleCollisionEvent&) {
    eng::World& w = world();
    // A whole number in [1, playOneIn - 1]; below 2 the range is empty and nothing sounds.
    int n = w.random().range(1, playOneIn);
    // With playOneIn at 5, n is 1 to 4 and only 4 sounds; at 2, n is always 1 and every slot
    // sounds.
    if (n != playOneIn - 1 || waterHits.empty()) return;
    const std::string& clip = waterHits[static_cast<size_t>(w.random().range(0, static_cast<int>(waterHits.size())))];
    w.audio().playOneShot(clip, gameObject().position(), 1);
  });
}
