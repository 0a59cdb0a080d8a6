#include "engine/fx/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/scene/world.h"

namespace eng {

void ParticleEmitter::play() {
  if (World* w = World::withSerial(owner.world)) w->setParticlesTree(owner, true);
  else setEmitting(true);
}

void ParticleEmitter::stop() {
  if (World* w = World::withSerial(owner.world)) w->setParticlesTree(owner, false);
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

size_t ParticleEmitter::collisionEvents(GameObject with, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  for (auto& e : events_)
    if (e.object == with) out.push_back(e);
  return out.size();
}

namespace {

// A unit vector within `spreadDeg` of `axis`, uniform over the cap.
Vec3 inCone(Vec3 axis, float spreadDeg, Random& random) {
  Vec3 a = normalized(axis);
  Vec3 helper = std::abs(a.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 u = normalized(cross(helper, a)), v = cross(a, u);
  float cosMax = std::cos(std::clamp(spreadDeg, 0.0f, 180.0f) * kDegToRad);
  float c = 1 - random.value() * (1 - cosMax);
  float s = std::sqrt(std::max(0.0f, 1 - c * c));
  float phi = random.value() * 2 * std::numbers::pi_v<float>;
  return a * c + u * (s * std::cos(phi)) + v * (s * std::sin(phi));
}

}  // namespace

void ParticleEmitter::simulate(float dt, Vec3 origin, Random& random, ParticleCollider* collider) {
  events_.clear();
  bool test = collides && collider;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    Vec3 from = p.position;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ParticleCollisionEvent hit;
    if (test && p.age < p.life && collider->sweep(from, p.position, hit)) {
      hit.velocity = p.velocity;
      events_.push_back(hit);
      if (dieOnCollision) {
        p.age = p.life;
      } else {
        // Reflect about the surface, keeping `bounce` of the speed into it; rest just off it.
        float into = dot(p.velocity, hit.normal);
        if (into < 0) p.velocity = p.velocity - hit.normal * ((1 + bounce) * into);
        p.position = hit.intersection + hit.normal * 0.01f;
      }
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!emitting_) return;

  int toSpawn = 0;
  if (!burstDone_) {
    toSpawn += burst;
    burstDone_ = true;
  }
  // Counts set by code are bounded here as the scene loader bounds those of scene files; a rate
  // pushed under 0 emits nothing, and owes nothing.
  int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
  if (emissionRate > 0 && dt > 0) emitCarry_ += emissionRate * dt;
  float whole = std::floor(emitCarry_);
  emitCarry_ -= whole;
  toSpawn = std::min(room, std::max(0, toSpawn) + static_cast<int>(std::min(whole, static_cast<float>(room))));
  for (int i = 0; i < toSpawn; ++i) {
    Particle p;
    p.position = origin + Vec3{(random.value() - 0.5f) * spawnArea.x, (random.value() - 0.5f) * spawnArea.y, 0};
    float a = (direction + (random.value() * 2 - 1) * spread) * kDegToRad;
    float s = speed * (1 + (random.value() * 2 - 1) * speedJitter);
    if (coneAxis == Vec3{}) p.velocity = {std::cos(a) * s, std::sin(a) * s, 0};
    else p.velocity = inCone(coneAxis, spread, random) * s;
    p.life = std::max(0.05f, lifetime * (1 + (random.value() * 2 - 1) * lifetimeJitter));
    p.spin = spinSpeed * (random.value() < 0.5f ? -1.0f : 1.0f);
    p.rotation = randomRotation ? random.value() * 360 : 0;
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
