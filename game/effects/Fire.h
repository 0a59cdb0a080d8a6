#pragma once
#include <vector>

#include "engine/world/behaviour.h"
#include "game/effects/ParticleHelper.h"

// A fire that grows back towards its limits every frame; water (Sprinkler) turns it down.
class Fire : public eng::Behaviour {
 public:
  std::vector<ParticleHelper> particles;

  void frame() override;
  // One step down of every record's varied quantities: the hit action of one collision slot.
  void turnDown();

  ENG_REFLECT(Fire, ENG_FIELD(particles))
};
