#pragma once
// What the sprinkler, the lid and the splash sounds share: their emitters and collision slots.
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/particle_emitter.h"

namespace effects {

using CollisionBuffers = std::vector<std::vector<eng::ParticleCollisionEvent>>;

// The active emitters on `root` and its descendants, in hierarchy order, root's own first.
std::vector<eng::GameObject> collectEmitters(eng::GameObject root);

// One empty buffer per emitter.
inline CollisionBuffers emptyBuffers(const std::vector<eng::GameObject>& emitters) {
  return CollisionBuffers(emitters.size());
}

// A report of struck particles: each emitter's buffer gets one slot per collision event of the
// step (with any object), then is filled with its events on `fillWith` (slots left over keep a
// zero point), then `hit(slot)` runs once for every slot of every emitter, in order.
template <class F>
void forEachCollisionSlot(const std::vector<eng::GameObject>& emitters, CollisionBuffers& buffers,
                          eng::GameObject fillWith, F&& hit) {
  buffers.resize(emitters.size());
  for (size_t i = 0; i < emitters.size(); ++i)
    buffers[i].assign(emitters[i].particles().collisionEvents().size(), eng::ParticleCollisionEvent{});
  std::vector<eng::ParticleCollisionEvent> with;
  for (size_t i = 0; i < emitters.size(); ++i) {
    emitters[i].particles().collisionEvents(fillWith, with);
    for (size_t k = 0; k < with.size() && k < buffers[i].size(); ++k) buffers[i][k] = with[k];
  }
  for (auto& buffer : buffers)
    for (const auto& slot : buffer) hit(slot);
}

}  // namespace effects
