#pragma once
#include "engine/behaviour/behaviour.h"

// Slides the object one unit along its own x and back, resting 0.1 s at each end.
class MoveSample : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(MoveSample)
};
