#pragma once
// The particle system: it steps an emitter's live particles (their paths tested against the 3D
// world's colliders) and spawns new ones; the emitter itself is scene data
// (engine/scene/particle_emitter.h).
#include "engine/core/math.h"
#include "engine/scene/particle_emitter.h"

namespace eng {

class Random;

class ParticleSystem {
 public:
  // One step at the emitter's world position; with a collider, paths are tested when `collides`.
  static void step(ParticleEmitter& emitter, float dt, Vec3 origin, Random& random,
                   ParticleCollider* collider = nullptr);
};

}  // namespace eng
