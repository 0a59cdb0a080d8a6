/*
 * Starts and stops emission for the owner's whole tree through its scene graph, or for this
 * emitter alone when no such world exists.
 */
#include "engine/scene/particle_emitter.h"

#include "engine/scene/scene_graph.h"

namespace eng {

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
