#include "engine/scene/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_graph.h"

namespace eng {

int ParticleEmitter::mostLive() const {
  // A particle lives at most its lifetime with all its jitter, and until the step after it ends
  // (a step is at most 0.1 s); a burst starts each cycle, and at most one cycle starts a step.
  double life = std::max(0.05, double(lifetime) * (1 + lifetimeJitter)) + 0.1;
  double emitting = looping ? life : std::min(life, double(duration));
  double bursts = looping ? std::floor(life / std::max(double(duration), 1e-3)) + 1 : 1;
  double most = std::max(0.0, double(emissionRate)) * emitting + 1 + std::max(0, burst) * bursts;
  return static_cast<int>(std::min(double(std::max(0, maxParticles)), std::ceil(most)));
}

float ParticleEmitter::largestArea() const {
  // Each particle is drawn up to a quarter larger than its size; the view is at most about
  // 15.4 x 7.5 units, and what lies outside it is not filled.
  float side = std::max(startSize, endSize) * 1.25f;
  return std::min(side, 15.4f) * std::min(side, 7.5f);
}

void ParticleEmitter::play() {
  if (SceneGraph* g = SceneGraph::withSerial(owner.world)) g->setParticlesTree(owner, true);
  else setEmitting(true);
}

void ParticleEmitter::stop() {
  if (SceneGraph* g = SceneGraph::withSerial(owner.world)) g->setParticlesTree(owner, false);
  else setEmitting(false);
}

void ParticleEmitter::setEmitting(bool on) {
  // Starting again restarts the cycle, so its burst can fire anew; stopping keeps the counters.
  if (on) {
    cycleTime_ = 0;
    emitCarry_ = 0;
    burstDone_ = false;
  }
  emitting_ = on;
}

size_t ParticleEmitter::collisionEvents(GameObject with, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  // Handles to destroyed objects compare equal, so a dead `with` matches every event whose object
  // is gone.
  for (auto& e : events_)
    if (e.object == with) out.push_back(e);
  return out.size();
}

}  // namespace eng
