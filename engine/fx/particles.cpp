#include "engine/fx/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/scene/scene_graph.h"

namespace eng {

namespace {

// A unit vector within `spreadDeg` of `axis`, uniform over the cap.
Vec3 inCone(Vec3 axis, float spreadDeg, Random& random) {
  Vec3 a = normalized(axis);
  // Crossing with y would give almost nothing for a nearly vertical axis, so x is used there.
  Vec3 helper = std::abs(a.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 u = normalized(cross(helper, a)), v = cross(a, u);
  float cosMax = std::cos(std::clamp(spreadDeg, 0.0f, 180.0f) * kDegToRad);
  // Equal steps in the cosine cover equal areas of the sphere; with a 60 degree spread c runs from
  // 1 down to 0.5.
  float c = 1 - random.value() * (1 - cosMax);
  float s = std::sqrt(std::max(0.0f, 1 - c * c));
  float phi = random.value() * 2 * std::numbers::pi_v<float>;
  return a * c + u * (s * std::cos(phi)) + v * (s * std::sin(phi));
}

}  // namespace

void ParticleSystem::step(ParticleEmitter& e, float dt, Vec3 origin, Random& random, ParticleCollider* collider,
                          int most) {
  e.events_.clear();
  bool test = e.collides && collider;
  for (auto& p : e.particles_) {
    p.age += dt;
    p.velocity += e.gravity * dt;
    Vec3 from = p.position;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ParticleCollisionEvent hit;
    if (test && p.age < p.life && collider->sweep(from, p.position, hit)) {
      hit.velocity = p.velocity;
      e.events_.push_back(hit);
      if (e.dieOnCollision) {
        p.age = p.life;
      } else {
        // Reflect about the surface, keeping `bounce` of the speed into it; rest just off it.
        float into = dot(p.velocity, hit.normal);
        if (into < 0) p.velocity = p.velocity - hit.normal * ((1 + e.bounce) * into);
        p.position = hit.intersection + hit.normal * 0.01f;
      }
    }
  }
  std::erase_if(e.particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!e.emitting_) return;

  int toSpawn = 0;
  if (!e.burstDone_) {
    toSpawn += e.burst;
    e.burstDone_ = true;
  }
  // Counts set by code are bounded here as the scene loader bounds those of scene files; a rate
  // pushed under 0 emits nothing, and owes nothing.
  int room = std::max(0, std::min(most, e.maxParticles) - static_cast<int>(e.particles_.size()));
  if (e.emissionRate > 0 && dt > 0) e.emitCarry_ += e.emissionRate * dt;
  float whole = std::floor(e.emitCarry_);
  e.emitCarry_ -= whole;
  toSpawn = std::min(room, std::max(0, toSpawn) + static_cast<int>(std::min(whole, static_cast<float>(room))));
  for (int i = 0; i < toSpawn; ++i) {
    Particle p;
    p.position = origin + Vec3{(random.value() - 0.5f) * e.spawnArea.x, (random.value() - 0.5f) * e.spawnArea.y, 0};
    float a = (e.direction + (random.value() * 2 - 1) * e.spread) * kDegToRad;
    float s = e.speed * (1 + (random.value() * 2 - 1) * e.speedJitter);
    if (e.coneAxis == Vec3{}) p.velocity = {std::cos(a) * s, std::sin(a) * s, 0};
    else p.velocity = inCone(e.coneAxis, e.spread, random) * s;
    p.life = std::max(0.05f, e.lifetime * (1 + (random.value() * 2 - 1) * e.lifetimeJitter));
    p.spin = e.spinSpeed * (random.value() < 0.5f ? -1.0f : 1.0f);
    p.rotation = e.randomRotation ? random.value() * 360 : 0;
    p.sizeScale = 0.75f + 0.5f * random.value();
    e.particles_.push_back(p);
  }
  e.cycleTime_ += dt;
  if (e.cycleTime_ >= e.duration) {
    if (e.looping) {
      e.cycleTime_ -= e.duration;
      e.burstDone_ = false;
    } else {
      e.emitting_ = false;
    }
  }
}

const std::vector<ParticleHit>& ParticleSystem::stepAll(float dt, ParticleCollider* collider) {
  hits_.clear();
  // Counted before any dies, so the emitters still to step are never under what they hold.
  long long live = 0;
  for (SlotId id : graph_.carriers().particles)
    if (ObjectData* d = graph_.data(id); d && d->particles) live += static_cast<long long>(d->particles->live().size());
  for (SlotId id : graph_.carriers().particles) {
    ObjectData* d = graph_.data(id);
    if (!d || !d->particles) continue;
    // Only a new particle needs the origin, and most emitters are idle.
    Vec3 origin = d->particles->emitting() ? graph_.worldMatrix(id).translation() : Vec3{};
    live -= static_cast<long long>(d->particles->live().size());  // the others'
    int most = static_cast<int>(std::clamp<long long>(kMaxLiveParticles - live, 0, kMaxLiveParticles));
    step(*d->particles, dt, origin, random_, collider, most);
    live += static_cast<long long>(d->particles->live().size());
    size_t first = hits_.size();
    for (auto& e : d->particles->collisionEvents())
      if (e.object.alive() && std::none_of(hits_.begin() + first, hits_.end(), [&](const ParticleHit& h) { return h.other == e.object; }))
        hits_.push_back({id, e.object});
  }
  return hits_;
}

}  // namespace eng
