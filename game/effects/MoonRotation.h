#pragma once
#include "engine/world/behaviour.h"

// Turns the moon one degree clockwise every frame (so its speed follows the frame rate).
class MoonRotation : public eng::Behaviour {
 public:
  void started() override;
  void frame() override;

  ENG_REFLECT(MoonRotation)
};
