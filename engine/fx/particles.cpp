#include "engine/fx/particles.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/scene/world.h"

namespace eng {

void ParticleEmitter::play() {
  if (world) world->setParticlesTree(owner, true);
  else setEmitting(true);
}

void ParticleEmitter::stop() {
  if (world) world->setParticlesTree(owner, false);
  else setEmitting(false);
}

void ParticleEmitter::setEmitting(bool on) {
  if (on) {
    cycleTime_ = 0;
    emitCarry_ = 0;
    burstDone_ = false;
  }
  emitting_ = on;
}

void ParticleEmitter::simulate(float dt, Vec3 origin, Random& random) {
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!emitting_) return;

  int toSpawn = 0;
  if (!burstDone_) {
    toSpawn += burst;
    burstDone_ = true;
  }
  emitCarry_ += emissionRate * dt;
  int whole = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(whole);
  toSpawn += whole;
  for (int i = 0; i < toSpawn && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.position = origin + Vec3{(random.value() - 0.5f) * spawnArea.x, (random.value() - 0.5f) * spawnArea.y, 0};
    float a = (direction + (random.value() * 2 - 1) * spread) * kDegToRad;
    float s = speed * (1 + (random.value() * 2 - 1) * speedJitter);
    p.velocity = {std::cos(a) * s, std::sin(a) * s, 0};
    p.life = std::max(0.05f, lifetime * (1 + (random.value() * 2 - 1) * lifetimeJitter));
    p.spin = spinSpeed * (random.value() < 0.5f ? -1.0f : 1.0f);
    p.rotation = random.value() * 360;
    p.sizeScale = 0.75f + 0.5f * random.value();
    particles_.push_back(p);
  }
  cycleTime_ += dt;
  if (cycleTime_ >= duration) {
    if (looping) {
      cycleTime_ -= duration;
      burstDone_ = false;
    } else {
      emitting_ = false;
    }
  }
}

}  // namespace eng
