#pragma once
#include "engine/world/behaviour.h"

// Turns a button that has stopped spinning back upright, by the shorter way, easing out over
// `time`. It waits while a rotate tween runs on the object (a spin that ends by itself, or one
// stopped by a tap), so the button always ends standing the right way up for a child to read.
// Then it goes.
class ComeToRest : public eng::Behaviour {
 public:
  float time = 0.35f;

  void frame() override;

  ENG_REFLECT(ComeToRest, ENG_FIELD(time))

 private:
  bool turning_ = false;
  float from_ = 0;  // degrees about z, -180..180, when the turn began
  double began_ = 0;
};
