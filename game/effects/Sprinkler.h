#pragma once
#include <vector>

#include "engine/world/behaviour.h"
#include "game/effects/Emitters.h"
#include "game/effects/Fire.h"

// Follows the pointer over the ground while it is held, spraying; water on the burning barrel
// turns its fire down once per collision slot.
class Sprinkler : public eng::Behaviour {
 public:
  eng::GameObject barrel;
  eng::BehaviourRef<Fire> fire;
  std::vector<eng::GameObject> sprinklers;
  float heightAboveFloor = 0;
  effects::CollisionBuffers collisionEvents;

  void created() override;
  void started() override;
  void frame() override;
  void particleHit(eng::GameObject other) override;

  ENG_REFLECT(Sprinkler)
};
