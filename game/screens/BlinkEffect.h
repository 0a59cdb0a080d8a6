#pragma once
#include "engine/world/behaviour.h"

// Blinks the sprite off and on at random intervals of up to a second each.
class BlinkEffect : public eng::Behaviour {
 public:
  void started() override;

 private:
  eng::Task blinkEffect();
  float time = 0;  // length of the current phase

  ENG_REFLECT(BlinkEffect)
};
