#pragma once
#include "engine/world/behaviour.h"

// Walks the object out by an offset and back, turning its sprite to face the way it goes.
class ToAndFro : public eng::Behaviour {
 public:
  float xAxis = 0;
  float yAxis = 0;
  float time = 0;  // seconds for one leg

  void started() override;
  // Hides the gem named "gm<i>".
  void onGems(int i);

 private:
  eng::Task toandfro();

  ENG_REFLECT(ToAndFro, ENG_FIELD(xAxis), ENG_FIELD(yAxis), ENG_FIELD(time))
};
