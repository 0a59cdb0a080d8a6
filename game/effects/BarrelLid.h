#pragma once
#include <vector>

#include "engine/world/behaviour.h"
#include "game/effects/Emitters.h"

// Droplets that land on the lid push it down where they land, so it rattles and tips.
class BarrelLid : public eng::Behaviour {
 public:
  float dropletForce = 0;
  eng::GameObject lid;  // carries the rigid body
  std::vector<eng::GameObject> sprinklers;
  effects::CollisionBuffers collisionEvents;

  void created() override;
  void started() override;
  void particleHit(eng::GameObject other) override;

  ENG_REFLECT(BarrelLid, ENG_FIELD(dropletForce), ENG_FIELD(lid))
};
