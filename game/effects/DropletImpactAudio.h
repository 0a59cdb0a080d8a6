#pragma once
#include <vector>

#include "engine/world/behaviour.h"
#include "game/effects/Emitters.h"

// Now and then a splash when droplets hit the barrel or its lid: each collision slot sounds with
// a chance of one in (playOneIn - 1).
class DropletImpactAudio : public eng::Behaviour {
 public:
  eng::AssetList waterHits;  // splash clips to choose from
  int playOneIn = 5;
  std::vector<eng::GameObject> sprinklers;
  effects::CollisionBuffers collisionEvents;

  void created() override;
  void started() override;
  void particleHit(eng::GameObject other) override;

  ENG_REFLECT(DropletImpactAudio, ENG_FIELD(waterHits), ENG_FIELD(playOneIn))
};
