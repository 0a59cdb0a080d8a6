#pragma once
// The particle system: each frame it steps every emitter of the scene graph, moving its live
// particles (their paths tested against the 3D world's colliders) and spawning new ones, and
// hands back what struck; the emitter itself is scene data (engine/scene/particle_emitter.h).
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/particle_emitter.h"

namespace eng {

class Random;
class SceneGraph;

// An emitter's particles struck an object this step: once per object per emitter, in the order
// the particles struck, the emitters in the order they stepped.
struct ParticleHit {
  SlotId emitter;
  GameObject other;
};

class ParticleSystem {
 public:
  ParticleSystem(SceneGraph& graph, Random& random) : graph_(graph), random_(random) {}

  // The frame's particle step: every emitter of the scene graph, along the 3D colliders when
  // given them, never past the scene's kMaxLiveParticles however code has set their rates. What struck comes back, for the world to send as `particleHit(other)` after the
  // physics step; valid until the next step.
  const std::vector<ParticleHit>& stepAll(float dt, ParticleCollider* collider);

  // One step at the emitter's world position; with a collider, paths are tested when `collides`.
  // After it the emitter holds at most `most` particles, as well as at most its maxParticles.
  static void step(ParticleEmitter& emitter, float dt, Vec3 origin, Random& random,
                   ParticleCollider* collider = nullptr, int most = kMaxLiveParticles);

 private:
  SceneGraph& graph_;
  Random& random_;
  std::vector<ParticleHit> hits_;
};

}  // namespace eng
