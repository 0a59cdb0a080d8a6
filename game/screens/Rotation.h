#pragma once
#include "engine/behaviour/behaviour.h"

// Spins a button clockwise for about forty turns, then leaves it standing.
class Rotation : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(Rotation)
};
