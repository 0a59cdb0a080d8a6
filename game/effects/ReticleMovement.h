#pragma once
#include "engine/world/behaviour.h"

// Stands the marker 5 units over the ground point under the pointer, pressed or not.
class ReticleMovement : public eng::Behaviour {
 public:
  void frame() override;

  ENG_REFLECT(ReticleMovement)
};
